// The rules of the screen-saver choice: which values each step of the MSI's
// action keeps, writes, puts back and forgets, and what it tells the system.
// Portable C++ only: the registry and the system come through the interfaces.
#include "saver_choice.h"

namespace corvane::choice {
namespace {

// The user's screen saver in Control Panel\Desktop.
const std::u16string kSaver = u"SCRNSAVE.EXE";
const std::u16string kActive = u"ScreenSaveActive";
// Under Corvane's key: the user's values from before the first install, and
// the mark that they were kept (an absent value: there was none).
const std::u16string kKeptSaver = u"PreviousSCRNSAVE.EXE";
const std::u16string kKeptActive = u"PreviousScreenSaveActive";
const std::u16string kKept = u"PreviousChoiceKept";
// In the Undo place: the mark that the copy is complete.
const std::u16string kCopied = u"Copied";

struct Slot {
    Place place;
    const std::u16string& name;
};
// Every value a step may change (the names do not repeat across places).
const Slot kSlots[] = {{Place::Desktop, kSaver},    {Place::Desktop, kActive}, {Place::Ours, kKeptSaver},
                       {Place::Ours, kKeptActive}, {Place::Ours, kKept}};

// Sets a value to what `value` holds: written, or removed when there is none.
bool Put(Store& store, Place place, const std::u16string& name, const std::optional<RegistryValue>& value) {
    return value ? store.Write(place, name, *value) : store.Remove(place, name);
}

// Whether a ScreenSaveActive value says active: a string as the system reads
// a number from it, a number not zero, other data with a byte not zero.
bool SaysActive(const RegistryValue& value) {
    if (const auto text = value.Text()) {
        std::size_t i = 0;
        while (i < text->size() && ((*text)[i] == u' ' || (*text)[i] == u'\t')) ++i;
        if (i < text->size() && ((*text)[i] == u'-' || (*text)[i] == u'+')) ++i;
        for (; i < text->size() && (*text)[i] >= u'0' && (*text)[i] <= u'9'; ++i)
            if ((*text)[i] != u'0') return true;
        return false;
    }
    for (std::uint8_t byte : value.data)
        if (byte != 0) return true;
    return false;
}

// Whether the desktop's values choose an active screen saver: one named, and
// ScreenSaveActive absent or saying active.
bool ChoiceIsActive(const Store& store) {
    const auto saver = store.Read(Place::Desktop, kSaver);
    const auto text = saver ? saver->Text() : std::nullopt;
    if (!text || text->empty()) return false;
    const auto active = store.Read(Place::Desktop, kActive);
    return !active || SaysActive(*active);
}

// The copy of every value a step may change, replacing any older copy.
bool CopyForUndo(Store& store) {
    bool ok = store.Remove(Place::Undo, kCopied);
    for (const Slot& slot : kSlots) ok = Put(store, Place::Undo, slot.name, store.Read(slot.place, slot.name)) && ok;
    return ok && store.Write(Place::Undo, kCopied, RegistryValue::String(u"1"));
}

bool First(Store& store, System& system) {
    if (!CopyForUndo(store)) return false;
    // Kept afresh, over any kept values an earlier uninstall left behind. A
    // saver that already names this program (chosen by hand) is no earlier
    // choice to give back.
    auto saver = store.Read(Place::Desktop, kSaver);
    if (saver && system.NamesOurProgram(*saver)) saver.reset();
    const bool ok = Put(store, Place::Ours, kKeptSaver, saver) &&
                    Put(store, Place::Ours, kKeptActive, store.Read(Place::Desktop, kActive)) &&
                    store.Write(Place::Ours, kKept, RegistryValue::String(u"1")) &&
                    store.Write(Place::Desktop, kSaver, system.OurProgram()) &&
                    store.Write(Place::Desktop, kActive, RegistryValue::String(u"1"));
    if (ok) system.Announce(true);
    return ok;
}

bool GiveBack(Store& store, System& system) {
    if (!CopyForUndo(store)) return false;
    // The other product keeps the program, the choice and what was kept for it.
    if (system.HeldByAnotherProduct()) return true;
    bool ok = true;
    const auto saver = store.Read(Place::Desktop, kSaver);
    if (saver && system.NamesOurProgram(*saver)) {
        if (store.Read(Place::Ours, kKept)) {
            ok = Put(store, Place::Desktop, kSaver, store.Read(Place::Ours, kKeptSaver)) &&
                 Put(store, Place::Desktop, kActive, store.Read(Place::Ours, kKeptActive));
        } else {
            // Nothing kept: the saver goes with its file, the rest is the user's.
            ok = store.Remove(Place::Desktop, kSaver);
        }
        system.Announce(ChoiceIsActive(store));
    }
    for (const std::u16string* name : {&kKeptSaver, &kKeptActive, &kKept})
        ok = store.Remove(Place::Ours, *name) && ok;
    return ok;
}

bool Rollback(Store& store, System& system) {
    if (!store.Read(Place::Undo, kCopied)) return true;
    bool ok = true, desktopChanged = false;
    for (const Slot& slot : kSlots) {
        const auto was = store.Read(Place::Undo, slot.name);
        if (slot.place == Place::Desktop && was != store.Read(slot.place, slot.name)) desktopChanged = true;
        ok = Put(store, slot.place, slot.name, was) && ok;
    }
    if (desktopChanged) system.Announce(ChoiceIsActive(store));
    return store.DiscardUndo() && ok;
}

}  // namespace

std::optional<Step> ParseStep(const std::u16string& word) {
    if (word == u"first") return Step::First;
    if (word == u"give-back") return Step::GiveBack;
    if (word == u"rollback") return Step::Rollback;
    if (word == u"commit") return Step::Commit;
    return std::nullopt;
}

bool Run(Step step, Store& store, System& system) {
    switch (step) {
        case Step::First: return First(store, system);
        case Step::GiveBack: return GiveBack(store, system);
        case Step::Rollback: return Rollback(store, system);
        case Step::Commit: return store.DiscardUndo();
    }
    return false;
}

}  // namespace corvane::choice
