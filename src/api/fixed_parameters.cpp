#include "api/fixed_parameters.h"

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "api/ini_file.h"
#include "base/file_helpers.h"
#include "base/number_text.h"
#include "base/text_convert.h"
#include "engine/module.h"
#include "engine/param.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"

namespace {

constexpr std::u16string_view kLoadModeKey = u"LoadMode";
constexpr std::u16string_view kZRangeLowKey = u"ZRangeLow";
constexpr std::u16string_view kZRangeHighKey = u"ZRangeHigh";
constexpr char kFieldSeparator = '|';

// The type IDs an item may declare: 1001 to 1009.
bool IsItemType(int32_t typeID) { return typeID >= ParamType::Bool && typeID <= ParamType::Int64; }

// The body's result; false when it throws, so that no file operation throws to
// its caller.
template <class Body>
bool Succeeds(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

// Runs the body on an access object for the file that path() names; false when
// the object cannot be made.
template <class Path, class Body>
bool OnFile(Path&& path, Body&& body) noexcept {
  return Succeeds([&] {
    CIniFile file(path());
    return body(&file);
  });
}

// ---- The element types with a text form: type IDs 1001 to 1008 --------------------

// The arithmetic type behind an element type: the 32-bit long types are enums.
template <class T> struct TArithmetic { using type = T; };
template <> struct TArithmetic<Long32> { using type = int32_t; };
template <> struct TArithmetic<ULong32> { using type = uint32_t; };
template <class T> using ArithmeticOf = typename TArithmetic<T>::type;

// The type IDs whose values have a text form: 1001 to 1008.
using TextTypeIDs = std::integer_sequence<int32_t, ParamType::Bool, ParamType::Char, ParamType::Short, ParamType::Int,
                                          ParamType::Long, ParamType::Double, ParamType::UShort, ParamType::ULong>;

template <class Body, int32_t... Ids>
bool VisitTextType(int32_t typeID, Body& body, std::integer_sequence<int32_t, Ids...>) {
  return ((typeID == Ids && (body(std::type_identity<typename TParamElement<Ids>::type>{}), true)) || ...);
}

// Calls body(std::type_identity<T>{}) with the element type T of a type ID with a
// text form; false, calling nothing, for any other type ID.
template <class Body>
bool VisitTextType(int32_t typeID, Body&& body) {
  return VisitTextType(typeID, body, TextTypeIDs{});
}

// A number as T: bool not 0; an integer type toward zero and held within its range
// (never converted out of range); double unchanged.
template <class T>
T NumberAs(double number) {
  using N = ArithmeticOf<T>;
  if constexpr (std::is_same_v<T, bool>) {
    return number != 0;
  } else if constexpr (std::is_floating_point_v<N>) {
    return number;
  } else {
    constexpr double kLow = std::numeric_limits<N>::min();
    constexpr double kHigh = std::numeric_limits<N>::max();
    const double whole = std::trunc(number);
    const double held = whole >= kHigh ? kHigh : whole > kLow ? whole : kLow;  // NaN goes low
    return static_cast<T>(static_cast<N>(held));
  }
}

// A value text read as the declared type D: bool, char and the integer types as a
// whole integer narrowed to D (char: else the code of its first character), bool
// as 1 when not 0, double as a whole number ("," may be the decimal point). Every
// such value is exact as a double.
template <class D>
std::optional<double> ParseDeclared(const std::string& text) {
  if constexpr (std::is_same_v<D, double>) {
    double value = 0;
    if (!StrToFloat(text, &value)) return std::nullopt;
    return value;
  } else {
    int32_t value = 0;
    if (!StrToInt(text, &value)) {
      if (!std::is_same_v<D, signed char> || text.empty()) return std::nullopt;
      value = text.front();
    }
    if constexpr (std::is_same_v<D, bool>) {
      return value != 0 ? 1.0 : 0.0;
    } else {
      return static_cast<double>(static_cast<ArithmeticOf<D>>(value));
    }
  }
}

// The item's value converted by its declared type, then to T. Nothing for a text
// that does not convert, and for the declared type 1009, which has no conversion:
// such an item is not sent.
template <class T>
std::optional<T> DeclaredValueAs(const TFixedParameterItem& item) {
  std::optional<double> number;
  VisitTextType(item.TypeID, [&]<class D>(std::type_identity<D>) { number = ParseDeclared<D>(item.Value); });
  if (!number) return std::nullopt;
  return NumberAs<T>(*number);
}

// A built-in default's value text ("%d" or "%g") as T.
template <class T>
std::optional<T> DefaultValueAs(const std::string& text) {
  double number = 0;
  if (!StrToFloat(text, &number)) return std::nullopt;
  return NumberAs<T>(number);
}

template <class T>
std::string ValueText(T value) {
  using N = ArithmeticOf<T>;
  if constexpr (std::is_same_v<T, bool>) {
    return IntToStr(value ? 1 : 0);
  } else if constexpr (std::is_same_v<T, signed char>) {
    return std::string(1, static_cast<char>(value));
  } else if constexpr (std::is_floating_point_v<N>) {
    return FloatToStr(value, FloatFormat::General);
  } else if constexpr (std::is_signed_v<N>) {
    return IntToStr(static_cast<N>(value));
  } else {
    return UIntToStr(static_cast<N>(value));
  }
}

// Rewrites the item as a parameter of type T with these flags and limits, its value
// raised to the minimum and then lowered to the maximum where the flags say so. A
// bool has neither flags nor limits.
template <class T>
void AssignTyped(TFixedParameterItem& item, int32_t typeID, T value, bool hasMin, bool hasMax, T min, T max) {
  item.TypeID = typeID;
  if constexpr (std::is_same_v<T, bool>) {
    item.HasMin = item.HasMax = false;
    item.MinText.clear();
    item.MaxText.clear();
  } else {
    using N = ArithmeticOf<T>;
    N limited = static_cast<N>(value);
    if (hasMin && limited < static_cast<N>(min)) limited = static_cast<N>(min);
    if (hasMax && limited > static_cast<N>(max)) limited = static_cast<N>(max);
    value = static_cast<T>(limited);
    item.HasMin = hasMin;
    item.HasMax = hasMax;
    item.MinText = ValueText(min);
    item.MaxText = ValueText(max);
  }
  item.Value = ValueText(value);
}

// A default row rebuilt from its registry parameter: the registry's type, check
// flags and limits, the value converted to that type and limited. The row stays as
// it is for a registry type without text form or a value that does not convert,
// and when an engine call throws.
void TypeFromRegistry(TFixedParameterItem& row) {
  const int32_t typeID = vrk_PB_GetValueTypeID(row.ParamID);
  VisitTextType(typeID, [&]<class T>(std::type_identity<T>) {
    TParam<T> registry(typeID);
    vrk_PB_GetValue(row.ParamID, 0, registry);
    const std::optional<T> value =
        row.TypeID == TFixedParameterItem::kUnsetType ? DefaultValueAs<T>(row.Value) : DeclaredValueAs<T>(row);
    if (!value) return;
    TFixedParameterItem typed = row;
    AssignTyped(typed, typeID, *value, registry.CheckLow, registry.CheckHigh, registry.GetMin(), registry.GetMax());
    row = std::move(typed);
  });
}

// Sends the item's value into its registry parameter, converted to the parameter's
// type. False when the parameter is missing or the value does not convert; a
// registry type without text form is passed over.
bool ApplyItem(const TFixedParameterItem& item) {
  if (!vrk_PB_ValueExists(item.ParamID)) return false;
  CheckModuleInitialised();
  const int32_t typeID = vrk_PB_GetValueTypeID(item.ParamID);
  bool sent = true;
  VisitTextType(typeID, [&]<class T>(std::type_identity<T>) {
    const std::optional<T> value = DeclaredValueAs<T>(item);
    if (!value) {
      sent = false;
      return;
    }
    TParam<T> source(typeID);
    source.SetValue(*value);
    vrk_PB_SetValue(item.ParamID, 0, source);
  });
  return sent;
}

// ---- The six fields of an item's value ----------------------------------------------

// Splits a text at "|" from the left.
class TFieldReader {
 public:
  explicit TFieldReader(std::string_view text) : rest_(text) {}

  // The text up to the next "|", which is passed over; nothing when none is left.
  std::optional<std::string_view> Next() {
    const size_t separator = rest_.find(kFieldSeparator);
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest_.substr(0, separator);
    rest_.remove_prefix(separator + 1);
    return field;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// A type or flag field: present, not empty and wholly an integer.
std::optional<int32_t> IntegerField(std::optional<std::string_view> field) {
  int32_t value = 0;
  if (!field || !StrToInt(*field, &value)) return std::nullopt;
  return value;
}

// Stores a text field; false when it is missing, or empty although required.
bool TextField(std::optional<std::string_view> field, bool required, std::string* out) {
  if (!field) return false;
  *out = *field;
  return !required || !out->empty();
}

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

// True when all three writes were taken.
bool WriteCommonSettings(CIniFile& file, const TPreFilterSettings& settings) {
  const bool loadMode = file.WriteInteger(kCommonSection, kLoadModeKey, settings.LoadMode);
  const bool low = file.WriteFloat(kCommonSection, kZRangeLowKey, settings.ZRangeLow);
  const bool high = file.WriteFloat(kCommonSection, kZRangeHighKey, settings.ZRangeHigh);
  return loadMode && low && high;
}

}  // namespace

TFixedParameterItem::TFixedParameterItem(std::string name, int32_t paramID, int32_t secondID, int32_t value)
    : Name(std::move(name)), ParamID(paramID), SecondID(secondID), Value(IntToStr(value)) {}

TFixedParameterItem::TFixedParameterItem(std::string name, int32_t paramID, int32_t secondID, double value)
    : Name(std::move(name)), ParamID(paramID), SecondID(secondID), Value(FloatToStr(value, FloatFormat::General)) {}

bool TFixedParameterItem::Read(CIniFile* file) {
  if (file == nullptr) return false;
  const std::string text = WideToAnsi(file->ReadString(kFixedParameterSection, AnsiToWide(Name), u""));
  TFieldReader fields(text);

  const std::optional<int32_t> type = IntegerField(fields.Next());
  if (!type) return false;
  TypeID = *type;
  if (!IsItemType(TypeID)) return false;

  for (bool* flag : {&HasMin, &HasMax}) {
    const std::optional<int32_t> value = IntegerField(fields.Next());
    if (!value) return false;
    *flag = *value != 0;
  }
  return TextField(fields.Next(), true, &Value) && TextField(fields.Next(), HasMin, &MinText) &&
         TextField(fields.Rest(), HasMax, &MaxText);
}

bool TFixedParameterItem::Write(CIniFile* file) const {
  if (file == nullptr || !IsItemType(TypeID)) return false;
  const std::string text = IntToStr(TypeID) + kFieldSeparator + FlagText(HasMin) + kFieldSeparator +
                           FlagText(HasMax) + kFieldSeparator + Value + kFieldSeparator +
                           (HasMin ? MinText : std::string()) + kFieldSeparator + (HasMax ? MaxText : std::string());
  return file->WriteString(kFixedParameterSection, AnsiToWide(Name), AnsiToWide(text));
}

TFixedParameterTable MakeFixedParameterDefaults() {
#define FIXED_PARAMETER_ROW(name, param, second, value) TFixedParameterItem(name, VRK_PID_##param, second, value),
  return TFixedParameterTable{
#include "api/fixed_parameter_rows.inc"
  };
#undef FIXED_PARAMETER_ROW
}

std::u16string FixedParameterFilePath(std::string_view moduleFolder) {
  if (moduleFolder.empty()) return GetApplicationPath() + std::u16string(kFixedParameterFileName);
  std::u16string path = AnsiToWide(moduleFolder);
  if (path.back() != u'\\' && path.back() != u'/') path += u'\\';
  return path + std::u16string(kFixedParameterFileName);
}

TSarvelsFixedParameter::TSarvelsFixedParameter()
    : Items(FixedParameterDefaults().begin(), FixedParameterDefaults().end()) {}

bool TSarvelsFixedParameter::Load(CIniFile* file) noexcept {
  return Succeeds([&] {
    const TFixedParameterTable& defaults = FixedParameterDefaults();
    Items.assign(defaults.begin(), defaults.end());
    if (file == nullptr) return false;
    TPreFilterSettings& settings = PreFilterSettings();
    settings.LoadMode = file->ReadInteger(kCommonSection, kLoadModeKey, TPreFilterSettings::kDefaultLoadMode);
    settings.ZRangeLow = file->ReadFloat(kCommonSection, kZRangeLowKey, TPreFilterSettings::kDefaultZRangeLow);
    settings.ZRangeHigh = file->ReadFloat(kCommonSection, kZRangeHighKey, TPreFilterSettings::kDefaultZRangeHigh);
    for (TFixedParameterItem& item : Items) {
      if (!item.Read(file)) return false;
    }
    return true;
  });
}

bool TSarvelsFixedParameter::Save(CIniFile* file) const noexcept {
  return Succeeds([&] {
    if (file == nullptr) return false;
    const bool common = WriteCommonSettings(*file, PreFilterSettings());
    return SaveItems(*file) && common;
  });
}

bool TSarvelsFixedParameter::WriteDefault(CIniFile* file) noexcept {
  const bool prepared = file != nullptr && Succeeds([&] {
    const bool common = WriteCommonSettings(*file, TPreFilterSettings());
    return file->EraseSection(kFixedParameterSection) && common;
  });
  Items.clear();
  for (TFixedParameterItem& row : FixedParameterDefaults()) {
    Succeeds([&] {
      if (vrk_PB_ValueExists(row.ParamID)) TypeFromRegistry(row);
      Items.push_back(row);
      return true;
    });
  }
  // The items only: the "COMMON" settings written above are the defaults, not the
  // process-wide settings that Save would write.
  return prepared && Succeeds([&] { return SaveItems(*file); });
}

bool TSarvelsFixedParameter::SaveItems(CIniFile& file) const {
  for (const TFixedParameterItem& item : Items) {
    if (!item.Write(&file)) return false;
  }
  return true;
}

bool TSarvelsFixedParameter::Apply() const noexcept {
  bool applied = true;
  for (const TFixedParameterItem& item : Items) {
    if (!Succeeds([&] { return ApplyItem(item); })) applied = false;
  }
  return applied;
}

bool TSarvelsFixedParameter::ReadFile(std::string_view path) noexcept {
  return OnFile([&] { return AnsiToWide(path); }, [&](CIniFile* file) { return Load(file); });
}

// What was written reaches the file also when the writing stopped at an item that
// cannot be written; the file is replaced once either way.
bool TSarvelsFixedParameter::WriteFile(std::string_view path) const noexcept {
  return OnFile([&] { return AnsiToWide(path); }, [&](CIniFile* file) {
    const bool saved = Save(file);
    return file->UpdateFile() && saved;
  });
}

bool TSarvelsFixedParameter::WriteDefaultFile(std::string_view path) noexcept {
  return OnFile([&] { return AnsiToWide(path); }, [&](CIniFile* file) {
    const bool written = WriteDefault(file);
    return file->UpdateFile() && written;
  });
}

void TSarvelsFixedParameter::LoadFixedParameterFile(std::string_view moduleFolder) noexcept {
  WriteDefault(nullptr);
  OnFile([&] { return FixedParameterFilePath(moduleFolder); },
         [&](CIniFile* file) { return Load(file) && Apply(); });
}
