#pragma once
// Fixtures for the debug dumps: the switch set for one test, and (on Linux) the
// dump folder moved below a fresh temporary folder through $XDG_DATA_HOME. On
// Windows the folder is the machine's common application-data folder, which tests
// must not write to, so only the switch exists there.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/scoped_variable.h"
#include "support/temp_folder.h"

// Sets the debug switch and puts the old value back.
class ScopedDebugSwitch {
 public:
  explicit ScopedDebugSwitch(bool on);
  ~ScopedDebugSwitch();
  ScopedDebugSwitch(const ScopedDebugSwitch&) = delete;
  ScopedDebugSwitch& operator=(const ScopedDebugSwitch&) = delete;

 private:
  bool old_;
};

#ifndef _WIN32
class DebugDumpSandbox {
 public:
  explicit DebugDumpSandbox(bool on);

  // The dump folder in the library's narrow form, with its final '\'.
  std::string Folder() const;
  // The data folder that holds everything the dumps may create.
  const TempFolder& Data() const { return data_; }
  // The dump folder, or a file in it, for the standard library.
  std::filesystem::path Native(std::u16string_view name = {}) const;

 private:
  TempFolder data_;
  ScopedVariable variable_;
  ScopedDebugSwitch switch_;
};
#endif
