// The Windows side of the screen-saver choice's interfaces: the current
// user's registry, the program file compared as a file, the installed
// products of Windows Installer and the running system's notice.
// Windows only; nothing of the program the package installs.
#pragma once

#include <windows.h>

#include <string>

#include "saver_choice.h"

namespace corvane::choice {

class RegistryStore : public Store {
public:
    std::optional<RegistryValue> Read(Place place, const std::u16string& name) const override;
    bool Write(Place place, const std::u16string& name, const RegistryValue& value) override;
    bool Remove(Place place, const std::u16string& name) override;
    bool DiscardUndo() override;
};

class WindowsSystem : public System {
public:
    // program: the package's Corvane.scr; product: the package's product code;
    // component: the code of the component that holds the program.
    WindowsSystem(std::wstring program, std::wstring product, std::wstring component);
    bool NamesOurProgram(const RegistryValue& saver) const override;
    RegistryValue OurProgram() const override;
    bool HeldByAnotherProduct() const override;
    void Announce(bool active) override;

private:
    std::wstring program_, product_, component_;
};

}  // namespace corvane::choice
