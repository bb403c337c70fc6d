// Registry values copied whole (type and bytes) and one key of the current
// user opened for them: what corvane-saver-choice keeps and puts back.
// Windows only; nothing of the program it installs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct RegistryValue {
    DWORD type = REG_SZ;
    std::vector<BYTE> data;

    static RegistryValue String(const std::wstring& text);
    // The text of a string value without its terminating null; none for other types.
    std::optional<std::wstring> Text() const;
};

class RegistryKey {
public:
    // create: made when missing (on Open); otherwise Open fails when it is missing.
    RegistryKey(HKEY root, const wchar_t* path, bool create);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool Open();
    std::optional<RegistryValue> Read(const wchar_t* name) const;
    bool Write(const wchar_t* name, const RegistryValue& value);
    // True also when there was no such value.
    bool Remove(const wchar_t* name);

private:
    HKEY root_;
    const wchar_t* path_;
    bool create_;
    HKEY key_ = nullptr;
};

}  // namespace corvane
