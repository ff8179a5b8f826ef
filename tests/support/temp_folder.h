#pragma once
// A fresh folder below the system's temporary folder for one test, removed with
// everything in it when the test ends; plus plain file access through the standard
// library, independent of the library's own file functions.

#include <filesystem>
#include <string>
#include <string_view>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder in the library's form, without a final separator.
  const std::u16string& Path() const { return path_; }
  // Path() + '\' + name.
  std::u16string Child(std::u16string_view name) const { return path_ + u'\\' + std::u16string(name); }
  // The same for the standard library.
  std::filesystem::path Native(std::u16string_view name = {}) const { return name.empty() ? root_ : root_ / name; }

 private:
  std::filesystem::path root_;
  std::u16string path_;
};

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

// The text as the bytes of a UTF-16 file: the mark of its byte order, then the
// characters.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian);
