#pragma once
// Folder and file helpers on the library's wide paths. Every test is literal: a
// path is never matched as a pattern.

#include <cstdint>
#include <string>
#include <string_view>

// The folder of the host's executable, ending in a separator; "" when the system
// cannot name it completely.
std::u16string GetApplicationPath();

// False for an empty path; one trailing separator is ignored; true when the path
// names a folder.
bool DirectoryExists(std::u16string_view path);

// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDirectory(std::u16string_view path);

// False for an empty path; true when the path names an existing entry (a folder
// counts).
bool FileExists(std::u16string_view path);

// Length in bytes of a file that can be opened for reading and writing; -1 when it
// does not exist, cannot be opened so, or is 2 GiB or longer.
int32_t GetFileLength(std::u16string_view path);

// Reads up to len bytes of the file into buffer; the number read, or -1 when the
// file does not exist or cannot be opened, buffer is null or len <= 0.
int32_t ReadFileData(std::u16string_view path, char* buffer, int32_t len);

// Replaces the file's content with len bytes; len when every byte was written, -1
// otherwise (data null, len <= 0, or a failed write, which keeps the old file).
int32_t WriteFileData(std::u16string_view path, const char* data, int32_t len);
