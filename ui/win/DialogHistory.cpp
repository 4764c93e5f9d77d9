// SPDX-License-Identifier: MIT
#include "DialogHistory.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kDialogKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32";
// The lists the dialog adds to (by program and folder, and by file type),
// and the keys that hold them, each after the keys below it: a key the
// dialog made goes once what it made below it has gone.
constexpr const wchar_t* kLists[] = {
    L"\\LastVisitedMRU",     L"\\LastVisitedPidlMRU", L"\\OpenSavePidlMRU\\cil",
    L"\\OpenSavePidlMRU\\*", L"\\OpenSavePidlMRU",    L"\\OpenSaveMRU\\cil",
    L"\\OpenSaveMRU\\*",     L"\\OpenSaveMRU",        L""};

// Closes a registry key when it goes.
struct OpenKey {
  HKEY handle = nullptr;
  OpenKey(const std::wstring& path, REGSAM access) {
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &handle) != ERROR_SUCCESS) {
      handle = nullptr;
    }
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (handle != nullptr) {
      ::RegCloseKey(handle);
    }
  }
};

}  // namespace

DialogHistory::DialogHistory() {
  for (const wchar_t* list : kLists) {
    keys_.push_back(Read(std::wstring(kDialogKey) + list));
  }
}

DialogHistory::~DialogHistory() {
  for (const Key& key : keys_) {
    PutBack(key);
  }
}

DialogHistory::Key DialogHistory::Read(const std::wstring& path) {
  Key key{path, false, {}};
  const OpenKey open(path, KEY_READ);
  if (open.handle == nullptr) {
    return key;
  }
  key.existed = true;
  DWORD count = 0;
  DWORD longestName = 0;
  DWORD longestData = 0;
  if (::RegQueryInfoKeyW(open.handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    return key;
  }
  for (DWORD index = 0; index < count; ++index) {
    std::wstring name(longestName + 1, L'\0');
    DWORD nameLength = longestName + 1;
    Value value;
    value.data.resize(longestData);
    DWORD dataLength = longestData;
    if (::RegEnumValueW(open.handle, index, name.data(), &nameLength, nullptr, &value.type,
                        value.data.data(), &dataLength) != ERROR_SUCCESS) {
      continue;
    }
    name.resize(nameLength);
    value.name = std::move(name);
    value.data.resize(dataLength);
    key.values.push_back(std::move(value));
  }
  return key;
}

void DialogHistory::PutBack(const Key& before) {
  const Key now = Read(before.path);
  if (!now.existed) {
    return;
  }
  if (!before.existed) {
    // Made by the dialog: it goes, if nothing has been put below it.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, before.path.c_str());
    return;
  }
  const OpenKey open(before.path, KEY_SET_VALUE);
  if (open.handle == nullptr) {
    return;
  }
  for (const Value& value : now.values) {
    const bool kept = std::any_of(before.values.begin(), before.values.end(),
                                  [&](const Value& old) { return old.name == value.name; });
    if (!kept) {
      ::RegDeleteValueW(open.handle, value.name.c_str());
    }
  }
  for (const Value& value : before.values) {
    ::RegSetValueExW(open.handle, value.name.c_str(), 0, value.type, value.data.data(),
                     static_cast<DWORD>(value.data.size()));
  }
}
