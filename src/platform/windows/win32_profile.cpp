// Windows backend of the profile functions: the system's own. A pass reads the file
// through them; its first write copies the file into a temporary file beside it,
// which takes every write of the pass and replaces the file at the commit, so the
// system's functions never write into the file itself.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/profile_document.h"
#include "platform/profile_portable.h"
#include "platform/windows/win32_files.h"
#include "platform/windows/windows_path.h"

namespace platform {
namespace {

// The text as the system's C strings see it: up to its first NUL.
std::wstring CText(std::u16string_view text) {
  const std::u16string_view used = profile::UpToNul(text);
  return std::wstring(used.begin(), used.end());
}

// Names the system cannot answer as profile.h says: an empty section or key name,
// which it would take for the keys above the first section, or for a line "=value".
bool NamesGiven(std::u16string_view section, std::u16string_view key) {
  return !profile::RequestName(section).empty() && !profile::RequestName(key).empty();
}

class TSystemProfileFile final : public TProfileFile {
 public:
  explicit TSystemProfileFile(std::u16string_view path) {
    const std::optional<std::wstring> target = ToWindowsPath(AbsolutePath(path));
    if (!target || target->empty()) return;
    target_ = *target;
    TFileRead read = ReadRegularFile(FromWindowsText(target_.data(), target_.size()));
    if (read.status == FileReadStatus::Missing) status_ = ProfileFileStatus::Missing;
    if (read.status == FileReadStatus::Read) status_ = ProfileFileStatus::Read;
    original_ = std::move(read.bytes);
  }
  ~TSystemProfileFile() override { DropTemporary(); }

  ProfileFileStatus Status() const override { return status_; }

  uint32_t ReadText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                    char16_t* buffer, uint32_t size) override {
    if (buffer == nullptr || size == 0) return 0;
    if (!HasText() || !NamesGiven(section, key)) return portable::ReadFallback(fallback, buffer, size);
    return ::GetPrivateProfileStringW(CText(section).c_str(), CText(key).c_str(), CText(fallback).c_str(),
                                      reinterpret_cast<wchar_t*>(buffer), size, ReadPath().c_str());
  }

  int32_t ReadInt(std::u16string_view section, std::u16string_view key, int32_t fallback) override {
    if (!HasText() || !NamesGiven(section, key)) return fallback;
    return static_cast<int32_t>(
        ::GetPrivateProfileIntW(CText(section).c_str(), CText(key).c_str(), fallback, ReadPath().c_str()));
  }

  bool WriteText(std::u16string_view section, std::u16string_view key, std::u16string_view value) override {
    if (status_ == ProfileFileStatus::Refused || !NamesGiven(section, key)) return false;
    if (!temporary_) temporary_ = win32::WriteTemporaryBeside(target_, original_.data(), original_.size());
    const bool written = temporary_ && ::WritePrivateProfileStringW(CText(section).c_str(), CText(key).c_str(),
                                                                    CText(value).c_str(), temporary_->c_str());
    writeFailed_ = writeFailed_ || !written;
    return written;
  }

  std::optional<std::string> Content() const override {
    if (temporary_) {
      TFileRead read = ReadRegularFile(FromWindowsText(temporary_->data(), temporary_->size()));
      if (read.status != FileReadStatus::Read) return std::nullopt;
      return std::move(read.bytes);
    }
    if (status_ == ProfileFileStatus::Read) return original_;
    return std::nullopt;
  }

  bool SetContent(std::string_view bytes) override {
    if (status_ == ProfileFileStatus::Refused) return false;
    DropTemporary();
    temporary_ = win32::WriteTemporaryBeside(target_, bytes.data(), bytes.size());
    writeFailed_ = writeFailed_ || !temporary_;
    return temporary_.has_value();
  }

  bool Commit() override {
    if (status_ == ProfileFileStatus::Refused || writeFailed_) return false;
    if (!temporary_) return true;
    const std::optional<std::string> written = Content();
    if (!written) return false;
    const bool unchanged = status_ == ProfileFileStatus::Read ? *written == original_ : written->empty();
    if (unchanged) {
      DropTemporary();
      return true;
    }
    const bool moved = win32::MoveTemporaryOver(*temporary_, target_);  // removes the temporary file on failure
    temporary_.reset();
    if (!moved) return false;
    original_ = *written;
    status_ = ProfileFileStatus::Read;
    return true;
  }

 private:
  // Whether there is a text to ask the system about: the file that was read, or the
  // copy that takes the writes. A missing file, and a link that leaves its folder,
  // which the system would follow, are never asked.
  bool HasText() const { return temporary_ || status_ == ProfileFileStatus::Read; }
  // The writes of the pass are in the temporary file once there is one.
  const std::wstring& ReadPath() const { return temporary_ ? *temporary_ : target_; }

  void DropTemporary() {
    if (temporary_) ::DeleteFileW(temporary_->c_str());
    temporary_.reset();
  }

  std::wstring target_;
  ProfileFileStatus status_ = ProfileFileStatus::Refused;
  std::string original_;                   // the file's bytes when the pass opened it
  std::optional<std::wstring> temporary_;  // the copy that takes the writes
  bool writeFailed_ = false;               // a write found no copy to go to: the commit fails
};

}  // namespace

std::unique_ptr<TProfileFile> OpenProfile(std::u16string_view path) {
  return std::make_unique<TSystemProfileFile>(path);
}

}  // namespace platform
