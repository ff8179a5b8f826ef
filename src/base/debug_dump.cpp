#include "base/debug_dump.h"

#include <cstdio>

#include "base/data_file.h"
#include "base/file_helpers.h"
#include "base/number_text.h"
#include "base/path_helpers.h"
#include "base/text_convert.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"

namespace {

constexpr std::string_view kDumpSubfolder = "Pellwick\\Orvanta\\Debug\\";

// The dump folder, ending in '\'; "" when the platform names no base folder (a
// relative dump folder would land wherever the host's current folder is).
std::string DebugFolder() {
  const std::u16string base = platform::CommonAppDataFolder();
  if (base.empty()) return std::string();
  std::string folder = WideToAnsi(base);
  if (folder.back() != '\\') folder += '\\';
  folder += kDumpSubfolder;
  if (DebugDumpEnabled()) {
    const std::u16string wide = AnsiToWide(folder);
    if (!DirectoryExists(wide)) ForceDirectory(wide);  // a failure shows when the file is opened
  }
  return folder;
}

// "%12.6f" in the C conventions: six decimals, right-aligned in 12 characters.
std::string Fixed12(double value) {
  constexpr size_t kWidth = 12;
  std::string text = FloatToStr(value, FloatFormat::Fixed);
  if (text.size() < kWidth) text.insert(0, kWidth - text.size(), ' ');
  return text;
}

void WriteLines(std::FILE* stream, const double* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const std::string line = Fixed12(static_cast<double>(i)) + '\t' + Fixed12(values[i]) + "\t\n";
    if (std::fputs(line.c_str(), stream) == EOF) return;
  }
}

}  // namespace

std::string GetDebugFileName(std::string_view name) {
  std::string folder = DebugFolder();
  if (folder.empty()) return folder;
  return folder + WideToAnsi(ExtractFileBaseName(AnsiToWide(name))) + ".fd3";
}

void WriteDebugLine(std::string_view name, const double* values, int32_t count) noexcept {
  if (!DebugDumpEnabled() || name.empty() || values == nullptr) return;
  try {
    // A name without a file part ("x\" or "..") would name the folder itself.
    const std::u16string file = ExtractFileName(AnsiToWide(name));
    if (file.empty()) return;
    const std::string folder = DebugFolder();
    if (folder.empty()) return;
    CDataFile out(platform::OpenFileForWriting(AnsiToWide(folder) + file, platform::WriteMode::Text,
                                               platform::ExistingFile::Replace));
    if (out.IsOpen()) WriteLines(out.Stream(), values, count);
  } catch (...) {
    // A dump that cannot be made is left out; the caller goes on.
  }
}
