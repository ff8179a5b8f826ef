#pragma once
// Splitting and building paths. Both '\' and '/' separate folders on every target,
// and a path whose second character is ':' starts with a drive.

#include <string>
#include <string_view>

// Longest folder, name or extension that a path may hold.
inline constexpr size_t kMaxPathComponent = 255;

// Splits a path into drive ("C:"), folder (up to and with the last separator), name
// and extension (from the last '.' of the file part on). Every output given is
// emptied first; false, with the outputs empty, when the folder, the name or the
// extension is longer than kMaxPathComponent. Null outputs are skipped.
bool SplitPath(std::u16string_view path, std::u16string* drive, std::u16string* folder, std::u16string* name,
               std::u16string* extension);

// Drive and folder, ending in a separator ('\' appended when needed) unless empty;
// "" when the path cannot be split.
std::u16string ExtractFilePath(std::u16string_view path);

// Name and extension; "" when the path cannot be split or the rest is "." or ".."
// (which name folders), so that a name taken from outside never reaches a folder.
std::u16string ExtractFileName(std::u16string_view path);

// The name alone, without folder and extension; "" when the path cannot be split.
std::u16string ExtractFileBaseName(std::u16string_view path);

// Drive, folder and name followed by the given extension (which brings its own
// '.'); the path unchanged when it cannot be split.
std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view extension);
