/*
 * Switches the debug dumps for a scope and, off Windows, gives their folder in two spellings, one
 * with backslashes and one for native file access.
 */
#include "support/debug_dump_sandbox.h"

#include "base/debug_dump.h"

ScopedDebugSwitch::ScopedDebugSwitch(bool on) : old_(DebugDumpEnabled()) { DebugDumpEnabled() = on; }
ScopedDebugSwitch::~ScopedDebugSwitch() { DebugDumpEnabled() = old_; }

#ifndef _WIN32
// Members are built in declaration order, so the folder exists before the variable takes its path.
DebugDumpSandbox::DebugDumpSandbox(bool on)
    : variable_("XDG_DATA_HOME", data_.Native().c_str()), switch_(on) {}

std::string DebugDumpSandbox::Folder() const {
  std::string folder = data_.Native().string();  // the library writes Linux's '/' as '\'
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  return folder + "\\Pellwick\\Orvanta\\Debug\\";
}

std::filesystem::path DebugDumpSandbox::Native(std::u16string_view name) const {
  const std::filesystem::path folder = data_.Native() / "Pellwick" / "Orvanta" / "Debug";
  return name.empty() ? folder : folder / name;
}
#endif
