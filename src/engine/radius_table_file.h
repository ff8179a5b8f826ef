#pragma once
// File access of the radius correction table: the one place where the table reaches
// the file system. Names are narrow byte strings; "\" and "/" both separate folders.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// Reads a table file from its start. The file is opened for reading and writing, so
// a file without write access cannot be loaded. Reads never go past the length the
// file had when opened, so a device or pipe in place of the file cannot block.
class TRadiusFileReader {
 public:
  explicit TRadiusFileReader(const std::string& name);

  bool IsOpen() const { return isOpen_; }
  // Length of the file in bytes; -1 when it cannot be told.
  int64_t Size() const { return size_; }
  // Reads the next `count` bytes; false when fewer are left.
  bool Read(uint8_t* target, std::size_t count);

 private:
  std::fstream stream_;
  bool isOpen_ = false;
  int64_t size_ = -1;
  int64_t remaining_ = 0;
};

enum class TFileWriteResult { Written, CannotCreate, ShortWrite };

// Replaces the file `name` by `size` bytes. They go to a new file beside it that is
// renamed over it only when complete, so a failed or short write leaves the old file
// as it was. An existing file without write access is not replaced.
TFileWriteResult ReplaceFile(const std::string& name, const uint8_t* data, std::size_t size);
