// Registry values copied whole and one key of the current user opened for
// them. Windows only; nothing of the program it installs.
#include "registry_value.h"

#include <cstring>

namespace corvane {

RegistryValue RegistryValue::String(const std::wstring& text) {
    RegistryValue value;
    value.type = REG_SZ;
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return value;
}

std::optional<std::wstring> RegistryValue::Text() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

RegistryKey::RegistryKey(HKEY root, const wchar_t* path, bool create) : root_(root), path_(path), create_(create) {}

RegistryKey::~RegistryKey() {
    if (key_) RegCloseKey(key_);
}

bool RegistryKey::Open() {
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE;
    const LONG status = create_ ? RegCreateKeyExW(root_, path_, 0, nullptr, 0, access, nullptr, &key_, nullptr)
                                : RegOpenKeyExW(root_, path_, 0, access, &key_);
    if (status != ERROR_SUCCESS) key_ = nullptr;
    return key_ != nullptr;
}

std::optional<RegistryValue> RegistryKey::Read(const wchar_t* name) const {
    RegistryValue value;
    DWORD size = 0;
    if (!key_ || RegQueryValueExW(key_, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // A value that grows between the two reads is read again.
    for (;;) {
        value.data.resize(size);
        const LONG status = RegQueryValueExW(key_, name, nullptr, &value.type, value.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.data.resize(size);
            return value;
        }
        if (status != ERROR_MORE_DATA) return std::nullopt;
    }
}

bool RegistryKey::Write(const wchar_t* name, const RegistryValue& value) {
    return key_ && RegSetValueExW(key_, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())) ==
                       ERROR_SUCCESS;
}

bool RegistryKey::Remove(const wchar_t* name) {
    if (!key_) return false;
    const LONG status = RegDeleteValueW(key_, name);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace corvane
