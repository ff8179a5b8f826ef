#pragma once
// The fixed-parameter file "Sarvels.ini": forty tuning parameters of the engine that
// are no part of a measurement program, kept as text items in the section
// "FIXED PARAMETER", and the three pre-filter settings of the section "COMMON".
//
// An item's value is six fields separated by "|": type ID, has-minimum flag,
// has-maximum flag, value, minimum, maximum ("1006|1|1|0.05|0.01|1",
// "1004|0|0|3||"); a limit text is written only when its flag is set.
//
// The items reach the engine's parameter registry only through Apply, and only a
// file whose forty items were all read is applied. No operation throws.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CIniFile;

inline constexpr int32_t kFixedParameterCount = 40;
inline constexpr std::u16string_view kFixedParameterFileName = u"Sarvels.ini";
inline constexpr std::u16string_view kCommonSection = u"COMMON";
inline constexpr std::u16string_view kFixedParameterSection = u"FIXED PARAMETER";

// The pre-filter settings of the evaluation driver, process-wide. Only Load and
// Save of TSarvelsFixedParameter read or write them from or to a file.
struct TPreFilterSettings {
  static constexpr int32_t kDefaultLoadMode = 3;
  static constexpr double kDefaultZRangeLow = -2;
  static constexpr double kDefaultZRangeHigh = 2;

  int32_t LoadMode = kDefaultLoadMode;
  double ZRangeLow = kDefaultZRangeLow;
  double ZRangeHigh = kDefaultZRangeHigh;
};

TPreFilterSettings& PreFilterSettings();

// One fixed parameter as the file holds it.
class TFixedParameterItem {
 public:
  static constexpr int32_t kUnsetType = -1;

  TFixedParameterItem() = default;
  // A built-in default: the value "%d" or "%g", type unset, no limits.
  TFixedParameterItem(std::string name, int32_t paramID, int32_t secondID, int32_t value);
  TFixedParameterItem(std::string name, int32_t paramID, int32_t secondID, double value);

  // Parses the value of the key Name in "FIXED PARAMETER". False when the key is
  // missing or its text is no six-field value: a field missing, a type or flag that
  // is not wholly an integer, a type outside 1001 to 1009, an empty value, or an
  // empty limit text whose flag is set. The fields parsed before a failure stay.
  bool Read(CIniFile* file);
  // Writes the six-field value under the key Name; false, writing nothing, for a
  // null file or a type outside 1001 to 1009, and false when the file did not take
  // the write.
  bool Write(CIniFile* file) const;

  bool operator==(const TFixedParameterItem&) const = default;

  std::string Name;    // the key in "FIXED PARAMETER"
  int32_t ParamID = 0;   // the engine parameter
  int32_t SecondID = 0;  // carried along, read by nothing
  int32_t TypeID = kUnsetType;
  bool HasMin = false;
  bool HasMax = false;
  std::string Value;
  std::string MinText;
  std::string MaxText;
};

using TFixedParameterTable = std::array<TFixedParameterItem, kFixedParameterCount>;

// The built-in rows, as they are before the registry has typed them.
TFixedParameterTable MakeFixedParameterDefaults();
// The process-wide defaults. WriteDefault rewrites their rows in place with the
// registry's types, check flags and limits.
TFixedParameterTable& FixedParameterDefaults();

// The path of "Sarvels.ini" in the module folder (a separator is put between when
// the folder lacks one, so the file never lands beside the folder), or in the host
// executable's folder while no module folder is set.
std::u16string FixedParameterFilePath(std::string_view moduleFolder);

class TSarvelsFixedParameter {
 public:
  // Copies of the process-wide defaults.
  TSarvelsFixedParameter();
  virtual ~TSarvelsFixedParameter() = default;

  // Items := the defaults; with a file, the "COMMON" settings are read (a missing
  // key gives its default, not the value held before), then the items in order up
  // to the first that fails (the rest keep their defaults). True only with a file
  // and all items read.
  bool Load(CIniFile* file) noexcept;
  // With a file, writes the "COMMON" settings and the items in order up to the
  // first that cannot be written. True only with a file and every write taken.
  bool Save(CIniFile* file) const noexcept;
  // Rebuilds the items from the defaults, typed, flagged and limited as the
  // registry's parameters are (a row whose engine calls fail is left out). With a
  // file, writes the default "COMMON" settings (the process-wide ones stay as they
  // are), removes the section "FIXED PARAMETER" and writes the rebuilt items. True
  // only with a file and every write taken.
  bool WriteDefault(CIniFile* file) noexcept;
  // Sends every item's value into its registry parameter, converted to the
  // parameter's type, without limiting it. False when a parameter is missing, a
  // value does not convert by its declared type or an engine call fails; the other
  // items are still sent.
  bool Apply() const noexcept;

  // Load, Save and WriteDefault on the file at the path (narrow text, widened byte
  // by byte; a relative path is taken against the current folder). Nothing is
  // applied. The two writers replace the file once, with everything they wrote,
  // and are true only when every write was taken and the file was replaced (or
  // already held it); a file that cannot be replaced stays as it was. False when
  // the access object cannot be made.
  bool ReadFile(std::string_view path) noexcept;
  bool WriteFile(std::string_view path) const noexcept;
  bool WriteDefaultFile(std::string_view path) noexcept;

  // The road at start-up and at every new module folder: the items are rebuilt from
  // the registry, "Sarvels.ini" (FixedParameterFilePath) is loaded, and applied only
  // when it was read completely. The "COMMON" settings read stay in force either way.
  void LoadFixedParameterFile(std::string_view moduleFolder) noexcept;

  std::vector<TFixedParameterItem> Items;

 private:
  bool SaveItems(CIniFile& file) const;
};
