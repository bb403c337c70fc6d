// The current user's registry keys of the choice, the program file compared
// by its file identity, the products that hold the program as Windows
// Installer lists them, and the notice of a changed screen saver.
// Windows only; nothing of the program the package installs.
#include "windows_choice.h"

#include <utility>

namespace corvane::choice {
namespace {

const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
const wchar_t kVendorKey[] = L"Software\\Corvane";
const wchar_t kOurKey[] = L"Software\\Corvane\\Corvane XE";
const wchar_t kUndoKey[] = L"Software\\Corvane\\Corvane XE\\Undo";

const wchar_t* KeyOf(Place place) {
    switch (place) {
        case Place::Desktop: return kDesktopKey;
        case Place::Ours: return kOurKey;
        case Place::Undo: return kUndoKey;
    }
    return kOurKey;
}

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// One key of the current user, closed with the object.
class Key {
public:
    Key(const wchar_t* path, bool create) {
        const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE;
        const LONG status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key_, nullptr)
                                   : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key_);
        if (status != ERROR_SUCCESS) key_ = nullptr;
    }
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Removes a key of the current user that has neither values nor subkeys.
bool RemoveIfEmpty(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return true;
    DWORD subkeys = 1, values = 1;
    const bool empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subkeys == 0 && values == 0;
    RegCloseKey(key);
    if (!empty) return true;
    const LONG status = RegDeleteKeyW(HKEY_CURRENT_USER, path);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// A path with its environment variables expanded (REG_EXPAND_SZ).
std::wstring Expanded(const std::wstring& text) {
    const DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (n == 0) return text;
    std::wstring out(n, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
    if (written == 0 || written > n) return text;
    out.resize(written - 1);
    return out;
}

// The full path (relative parts resolved, '/' made '\'), or the text itself.
std::wstring FullPath(const std::wstring& path) {
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    if (written == 0 || written >= n) return path;
    out.resize(written);
    return out;
}

// The path as GetShortPathNameW or GetLongPathNameW gives it; the path itself when it cannot.
std::wstring Converted(DWORD(WINAPI* convert)(LPCWSTR, LPWSTR, DWORD), const std::wstring& path) {
    const DWORD n = convert(path.c_str(), nullptr, 0);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD written = convert(path.c_str(), out.data(), n);
    if (written == 0 || written >= n) return path;
    out.resize(written);
    return out;
}

struct FileId {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileId& o) const { return volume == o.volume && high == o.high && low == o.low; }
};

// The identity of an existing file (volume and file index); false when it cannot be opened.
bool IdentityOf(const std::wstring& path, FileId& id) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (ok) id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return ok;
}

bool SamePathText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

std::optional<RegistryValue> RegistryStore::Read(Place place, const std::u16string& name) const {
    const Key key(KeyOf(place), false);
    if (!key.get()) return std::nullopt;
    const std::wstring wname = Wide(name);
    RegistryValue value;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    // A value that grows between the two reads is read again.
    for (;;) {
        value.data.resize(size);
        const LONG status = RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, value.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.data.resize(size);
            value.type = type;
            return value;
        }
        if (status != ERROR_MORE_DATA) return std::nullopt;
    }
}

bool RegistryStore::Write(Place place, const std::u16string& name, const RegistryValue& value) {
    const Key key(KeyOf(place), true);
    return key.get() && RegSetValueExW(key.get(), Wide(name).c_str(), 0, value.type, value.data.data(),
                                       static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

bool RegistryStore::Remove(Place place, const std::u16string& name) {
    const Key key(KeyOf(place), false);
    if (!key.get()) return true;
    const LONG status = RegDeleteValueW(key.get(), Wide(name).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool RegistryStore::DiscardUndo() {
    const LONG status = RegDeleteKeyW(HKEY_CURRENT_USER, kUndoKey);
    const bool ok = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    return RemoveIfEmpty(kOurKey) && RemoveIfEmpty(kVendorKey) && ok;
}

WindowsSystem::WindowsSystem(std::wstring program, std::wstring product, std::wstring component)
    : program_(std::move(program)), product_(std::move(product)), component_(std::move(component)) {}

bool WindowsSystem::NamesOurProgram(const RegistryValue& saver) const {
    const auto text = saver.Text();
    if (!text || text->empty()) return false;
    std::wstring named = Wide(*text);
    if (saver.type == kRegExpandString) named = Expanded(named);
    named = FullPath(named);
    FileId a, b;
    if (IdentityOf(named, a) && IdentityOf(program_, b)) return a == b;
    // Where either cannot be opened: the same path, in full and long form, without regard to case.
    return SamePathText(Converted(GetLongPathNameW, named), Converted(GetLongPathNameW, FullPath(program_)));
}

// The short (8.3) path, without blanks, so that the command the system forms
// from it and " /s" cannot split; the full path where the volume has none.
RegistryValue WindowsSystem::OurProgram() const {
    const std::wstring path = Converted(GetShortPathNameW, FullPath(program_));
    return RegistryValue::String(std::u16string(path.begin(), path.end()));
}

bool WindowsSystem::HeldByAnotherProduct() const {
    if (component_.empty()) return false;
    // msi.dll from System32 only (the DLL search is restricted at start).
    const HMODULE msi = LoadLibraryExW(L"msi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!msi) return false;
    using EnumClients = UINT(WINAPI*)(LPCWSTR component, DWORD index, LPWSTR product);
    const auto enumClients = reinterpret_cast<EnumClients>(reinterpret_cast<void*>(GetProcAddress(msi, "MsiEnumClientsW")));
    bool held = false;
    for (DWORD i = 0; enumClients && !held; ++i) {
        wchar_t product[39] = {};
        if (enumClients(component_.c_str(), i, product) != ERROR_SUCCESS) break;
        held = !SamePathText(product, product_);
    }
    FreeLibrary(msi);
    return held;
}

// Tells the running system as the Screen Saver Settings page does, after the
// values are written: the active flag set without writing ScreenSaveActive
// again (that would replace the value just put back), then a settings-changed
// notice to every top-level window.
void WindowsSystem::Announce(bool active) {
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, 0);
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETSCREENSAVEACTIVE, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
}

}  // namespace corvane::choice
