// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What the system's file dialog records of a choice in the user's registry:
// its lists of recently visited folders and opened files. They are read when
// this is made and put back as they were when it goes, so that a choice made
// in the dialog leaves no history behind. (Recent items are kept out by the
// dialog's own flag.)
class DialogHistory {
 public:
  DialogHistory();
  DialogHistory(const DialogHistory&) = delete;
  DialogHistory& operator=(const DialogHistory&) = delete;
  ~DialogHistory();

 private:
  struct Value {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  struct Key {
    std::wstring path;  // under HKEY_CURRENT_USER
    bool existed = false;
    std::vector<Value> values;
  };

  static Key Read(const std::wstring& path);
  static void PutBack(const Key& key);

  std::vector<Key> keys_;
};
