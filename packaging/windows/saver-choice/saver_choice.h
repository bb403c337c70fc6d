// The rules by which the MSI's action makes Corvane the user's screen saver,
// keeps the user's earlier choice, gives it back and undoes its own step,
// over the registry and the system behind two small interfaces.
// Portable C++ only: no operating-system header (windows_choice.* is the
// Windows side of the interfaces, the unit test an in-memory one).
#pragma once

#include <optional>
#include <string>

#include "registry_value.h"

namespace corvane::choice {

// Where a value lives: the user's desktop settings (Control Panel\Desktop),
// Corvane's own key, and the copy of both that a step takes before it
// changes anything, for its rollback.
enum class Place { Desktop, Ours, Undo };

class Store {
public:
    virtual ~Store() = default;
    // The value, or none when it (or its key) does not exist.
    virtual std::optional<RegistryValue> Read(Place place, const std::u16string& name) const = 0;
    virtual bool Write(Place place, const std::u16string& name, const RegistryValue& value) = 0;
    // True also when there was no such value.
    virtual bool Remove(Place place, const std::u16string& name) = 0;
    // Removes the Undo place, then Corvane's own key where it holds nothing more.
    virtual bool DiscardUndo() = 0;
};

class System {
public:
    virtual ~System() = default;
    // Whether a SCRNSAVE.EXE value names the program file of the package:
    // the same file, however the value spells it.
    virtual bool NamesOurProgram(const RegistryValue& saver) const = 0;
    // The SCRNSAVE.EXE value that names the program file of the package.
    virtual RegistryValue OurProgram() const = 0;
    // Whether another product (an upgrade's, or the other architecture's
    // package) still holds the program file of the package.
    virtual bool HeldByAnotherProduct() const = 0;
    // Tells the running system that the screen saver changed, and whether one is active.
    virtual void Announce(bool active) = 0;
};

// first: the first install keeps the user's choice and makes Corvane the
//   screen saver. (An upgrade, a repair or a run of an installed package
//   has no step: it changes nothing of the user's choice.)
// give-back: the uninstall puts back the kept choice while Corvane is still
//   the screen saver, and otherwise touches nothing of the user's; nothing
//   at all while another product holds the program.
// rollback: what first or give-back changed, put back as it was.
// commit: the rollback's copy forgotten.
enum class Step { First, GiveBack, Rollback, Commit };

std::optional<Step> ParseStep(const std::u16string& word);

// Runs a step; false when a value could not be written.
bool Run(Step step, Store& store, System& system);

}  // namespace corvane::choice
