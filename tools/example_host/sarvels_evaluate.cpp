// sarvels_evaluate: evaluates one height image through the library's Sarvel_
// interface, as a measuring application does, and prints every available result.
//
//   sarvels_evaluate [--help] [--json] [--module FOLDER] [--program FILE.mpr] [--set ID=VALUE]... [IMAGE.fd3]
//
// Without an image file it evaluates a built-in synthetic edge. Exit status 0 when
// the calculation ran, 1 when it failed (the code and its meaning are printed), 2
// for unusable arguments.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "api/sarvel_api.h"
#include "height_file.h"
#include "results_report.h"

namespace {

constexpr const char* kUsage =
    "usage: sarvels_evaluate [--help] [--json] [--module FOLDER] [--program FILE.mpr] [--set ID=VALUE]... [IMAGE.fd3]";

struct TOptions {
  bool Help = false;
  bool Json = false;
  std::string Module;
  std::string Program;
  std::vector<std::string> Settings;  // "ID=VALUE"
  std::string Image;
};

bool ParseArguments(int argc, char** argv, TOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help") {
      options->Help = true;
    } else if (arg == "--json") {
      options->Json = true;
    } else if (arg == "--module" && hasValue) {
      options->Module = argv[++i];
    } else if (arg == "--program" && hasValue) {
      options->Program = argv[++i];
    } else if (arg == "--set" && hasValue) {
      options->Settings.push_back(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && options->Image.empty()) {
      options->Image = arg;
    } else {
      return false;
    }
  }
  return true;
}

// "ID=VALUE": true/false for a flag, a number with a point or exponent for a
// double, an integer for an int (or, when the identifier takes none, a double or a
// flag). False when the text is no setting or the library refuses every form.
bool ApplySetting(const std::string& setting) {
  const size_t equals = setting.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == setting.size()) return false;
  char* end = nullptr;
  const long long id = std::strtoll(setting.c_str(), &end, 10);
  if (end != setting.c_str() + equals || id < INT32_MIN || id > INT32_MAX) return false;
  const std::string value = setting.substr(equals + 1);
  const auto identifier = static_cast<int32_t>(id);
  if (value == "true" || value == "false") return Sarvel_SetParameterBool(identifier, value == "true") == 0;
  const double number = std::strtod(value.c_str(), &end);
  if (*end != '\0') return false;
  // An integer outside int32 is no int setting (and never converted as one).
  const bool integral = value.find_first_of(".eE") == std::string::npos && number >= INT32_MIN && number <= INT32_MAX;
  if (integral && Sarvel_SetParameterInt(identifier, static_cast<int32_t>(number)) == 0) return true;
  if (Sarvel_SetParameterFloat(identifier, number) == 0) return true;
  return integral && Sarvel_SetParameterBool(identifier, number != 0) == 0;
}

// The program file's folder and name, as the library takes them.
bool LoadProgram(const std::string& file) {
  const size_t slash = file.find_last_of("/\\");
  Sarvel_SetMeasProgramPath(slash == std::string::npos ? "." : file.substr(0, slash).c_str());
  return Sarvel_LoadMeasProgram(file.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
}

int Fail(const std::string& message, int status) {
  std::cerr << message << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArguments(argc, argv, &options)) return Fail(kUsage, 2);
  if (options.Help) {
    std::cout << kUsage << "\n";
    return 0;
  }
  if (!options.Module.empty()) Sarvel_SetModulePath(options.Module.c_str());
  if (!options.Program.empty() && !LoadProgram(options.Program)) {
    return Fail("cannot load the measurement program " + options.Program, 2);
  }
  for (const std::string& setting : options.Settings) {
    if (!ApplySetting(setting)) return Fail("the library refuses the setting " + setting + "\n" + kUsage, 2);
  }
  THeightImage image;
  if (options.Image.empty()) {
    image = BuiltInEdge();
  } else if (std::string error; !ReadHeightFile(options.Image, &image, &error)) {
    return Fail(error, 2);
  }
  const int32_t code = Sarvel_Calculate(image.Digits.data(), nullptr, image.SizeX, image.SizeY, image.ScaleX,
                                        image.ScaleY, image.ScaleZ);
  if (options.Json) {
    PrintJson(std::cout, code);
  } else {
    PrintTable(std::cout, code);
  }
  if (code != 0) {
    std::cerr << "calculation failed: " << code << " (" << CalculateCodeMeaning(code) << ")\n";
    return 1;
  }
  return 0;
}
