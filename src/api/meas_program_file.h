#pragma once
// A measurement program: the INI file "<name>.mpr" in the program folder that holds
// every field of the eleven program groups (layout in meas_program_keys.h).
// CSarvelsMeasProgram reads such a file into the main object's groups and writes
// the groups into one. Codes are returned, never thrown.

#include <cstdint>
#include <string>
#include <string_view>

#include "api/meas_program_keys.h"

class CIniFile;

class CSarvelsMeasProgram {
 public:
  // Written first into "Info" by every save; never read.
  static constexpr int32_t kSetUpVersion = 20;
  // Longest texts a read keeps: the rest of a longer "User" or "Remarks" is cut.
  static constexpr size_t kUserLength = 30;
  static constexpr size_t kRemarksLength = 120;

  // The program folder starts as the host executable's folder + "Data\MPr\".
  CSarvelsMeasProgram();
  CSarvelsMeasProgram(const CSarvelsMeasProgram&) = default;
  CSarvelsMeasProgram& operator=(const CSarvelsMeasProgram&) = default;
  virtual ~CSarvelsMeasProgram() = default;

  // Reads the program of that name into the groups, parsing the file once: 0; -106
  // (nothing changed) when the name holds no file name or no readable regular file
  // has it (missing, a folder, a FIFO, a device, a link out of the folder); -103 when
  // a group is not bound; -2 when memory runs out (the groups may then be partly
  // read).
  int32_t Load(std::string_view name) noexcept;
  // Reads every key of the open file into the groups, each missing key taking its
  // read default, then brings the values into their rules (texts cut, one of the
  // stripe and pattern IDs positive at most, the form type checked, the area at 4
  // decimals with its minimum corner below the maximum). 0; -103 for a null file or
  // unbound groups.
  int32_t Read(CIniFile* ini);
  // Writes "SetUpVersion", then every key of the groups, into the program of that
  // name, creating the file when needed; keys of the file that are no program keys
  // stay. LastChangeDateTime is set to 0 first. The file is replaced once, with the
  // whole program, or not at all. 0; -103 when a group is not bound; -106 when the
  // name holds no file name; -107 when the file cannot be written (a missing
  // folder, a read-only file, a full disk, anything but a regular file at the path),
  // which leaves the old file as it was; -2 when memory runs out.
  int32_t Save(std::string_view name) noexcept;

  // The program folder; a "\" is appended to a folder that is not empty and does
  // not end in one.
  void SetFolder(std::string_view folder);
  std::string GetFolder() const { return folder_; }

  // The file that a program name selects: the program folder, the name's file
  // name without its folders and extension, and ".mpr". A name from outside thus
  // never reaches another folder: "..\x.txt", "C:x" and "D:\y\x" all select x.mpr.
  // "" when no file name is left ("", "..", "sub\", ".mpr"). The name ends at its
  // first NUL, as the C text it stands for.
  std::u16string ProgramPath(std::string_view name) const;

  TProgramGroupRefs Groups;

 private:
  std::string folder_;
};
