// Writes the seed corpora of the INI file fuzz targets, the files written by the
// library itself: measurement programs into <folder>/program (the groups at their
// start values and fully set, into new files, into UTF-16 files of both byte
// orders, a UTF-8 marked file and a file with keys of its own; and one written by
// hand, with texts in quotes), fixed-parameter
// files into <folder>/fixed (the defaults, and a file written after reading one),
// and all of them, with a file of the profile functions' odd corners, into
// <folder>/profile.

#include <filesystem>
#include <string>
#include <string_view>

#include "api/fixed_parameters.h"
#include "api/meas_program_file.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "support/program_groups.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Lines of every kind the profile functions read: comments, blanks, quotes, keys
// without value, repeated sections and keys, text after a header, other line ends.
constexpr std::string_view kOddCorners =
    "; comment\r\ntop=0\r\n[Main]\r\nKey=Value\r\n  Spaced  =  a b  \r\nDouble=\"  q  \"\r\nSingle='s'\r\n"
    "Empty=\r\nNoEquals\r\nEquals=a=b\r\nKey=second\r\n\r\n[ Other ]\n k=1\r[MAIN]\r\nHidden=1\r\n"
    "[Trail]ignored=1\r\n[Open\r\nLast=2";

void SaveProgram(const fs::path& folder, const char* name, const ProgramGroups& values, std::string_view start = {}) {
  if (!start.empty()) WriteBytes(folder / (std::string(name) + ".mpr"), start);
  ProgramGroups groups = values;
  CSarvelsMeasProgram program;
  program.SetFolder(folder.string());
  program.Groups = groups.Refs();
  program.Save(name);
}

// Texts that only come back from a save when they are written in quotes.
constexpr std::string_view kQuotedTexts =
    "[Info]\r\nUser=\"  padded  \"\r\nRemarks=\"'quoted'\"\r\n[Meas]\r\nMeasTypeName=' x'\r\n";

void WritePrograms(const fs::path& folder) {
  WriteBytes(folder / "quoted_texts.mpr", kQuotedTexts);
  SaveProgram(folder, "defaults", ProgramGroups());
  SaveProgram(folder, "full", FullProgramGroups());
  SaveProgram(folder, "utf16le", FullProgramGroups(), "\xFF\xFE");
  SaveProgram(folder, "utf16be", FullProgramGroups(), "\xFE\xFF");
  SaveProgram(folder, "utf8_marked", FullProgramGroups(), "\xEF\xBB\xBF");
  SaveProgram(folder, "foreign", FullProgramGroups(), "; tool 17\r\n[Info]\r\nForeign=kept\r\n[Custom]\r\nA=1\r\n");
}

void WriteFixedParameters(const fs::path& folder) {
  TSarvelsFixedParameter fixed;
  fixed.WriteDefaultFile((folder / "defaults.ini").string());
  WriteBytes(folder / "changed.ini", "[COMMON]\r\nLoadMode=1\r\nZRangeLow=-1,5\r\n");
  fixed.ReadFile((folder / "defaults.ini").string());
  fixed.Items[7].Value = "5";
  PreFilterSettings().LoadMode = 1;
  fixed.WriteFile((folder / "changed.ini").string());
  PreFilterSettings() = TPreFilterSettings();
  WriteBytes(folder / "utf16le.ini", "\xFF\xFE");
  fixed.WriteDefaultFile((folder / "utf16le.ini").string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path folder(argv[1]);
  for (const char* kind : {"program", "fixed", "profile"}) fs::create_directories(folder / kind);
  // The fixed parameters take their types and limits from the engine.
  if (!ModuleFlags().Initialised) InitializeModule();
  WritePrograms(folder / "program");
  WriteFixedParameters(folder / "fixed");
  for (const char* kind : {"program", "fixed"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / kind)) {
      fs::copy_file(entry.path(), folder / "profile" / (std::string(kind) + "_" + entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
    }
  }
  WriteBytes(folder / "profile" / "odd_corners.ini", kOddCorners);
  return 0;
}
