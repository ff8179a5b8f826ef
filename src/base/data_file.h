#pragma once
// One open file stream that is closed when its holder goes: the readers and writers
// of whole files make one per call, so no way out of them leaves a file open.

#include <cstdio>
#include <string_view>

class CDataFile {
 public:
  CDataFile() = default;
  // Opens the path with a C mode ("rb", "r+b"); IsOpen tells whether it worked.
  CDataFile(std::u16string_view path, const char* mode);
  // Takes over a stream that is already open (or null).
  explicit CDataFile(std::FILE* stream) : stream_(stream) {}
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;
  virtual ~CDataFile();

  bool IsOpen() const { return stream_ != nullptr; }
  std::FILE* Stream() const { return stream_; }

  // Closes the stream now; false when the stream was not open or buffered data
  // could not be written, which writers must not take for success.
  bool Close();

 private:
  std::FILE* stream_ = nullptr;
};
