/*
 * Closes a stream at most once: Close clears the pointer even when fclose fails, so the
 * destructor's call then does nothing.
 */
#include "base/data_file.h"

#include "platform/file_system.h"

CDataFile::CDataFile(std::u16string_view path, const char* mode) : stream_(platform::OpenFile(path, mode)) {}

CDataFile::~CDataFile() { Close(); }

bool CDataFile::Close() {
  if (stream_ == nullptr) return false;
  const bool ok = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return ok;
}
