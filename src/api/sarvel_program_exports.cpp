// Sarvel_ exports: module and folders, measurement programs, parameters.

#include "api/export_frame.h"
#include "api/meas_group_parameters.h"
#include "api/parameter_ids.h"
#include "api/sarvel_api.h"

namespace {

// The text into its return string; null for empty text.
const char* TextResult(std::string& result, std::string_view text) {
  // The returned pointer refers to `result` itself, so `result` must outlive the call: pass one of
  // the long-lived return strings, not a local. Since empty text becomes null, a host cannot tell
  // an empty text from a failed call.
  result.assign(text);
  return result.empty() ? nullptr : result.c_str();
}

}  // namespace

extern "C" {

void Sarvel_SetModulePath(const char* folder) {
  WithMain([&](TSarvelsMain& main) { main.SetModulePath(TextArg(folder)); });
}

void Sarvel_SetMeasProgramPath(const char* folder) {
  WithMain([&](TSarvelsMain& main) { main.SetMeasProgramPath(TextArg(folder)); });
}

bool Sarvel_LoadMeasProgram(const char* name) {
  return WithMain(false, false, [&](TSarvelsMain& main) { return main.LoadMeasProgram(TextArg(name)); });
}

void Sarvel_SaveMeasProgram(const char* name) {
  WithMain([&](TSarvelsMain& main) { main.SaveMeasProgram(TextArg(name)); });
}

void Sarvel_ListMeasurementPrograms(void) {
  WithMain([](TSarvelsMain& main) { main.ListMeasurementPrograms(); });
}

int32_t Sarvel_GetNumAvailableMeasProg(void) {
  // This counts the names gathered by the last Sarvel_ListMeasurementPrograms; the folder is not
  // scanned here. Without the main object the answer is -1, so 0 means an empty list.
  return WithMain(-1, -1, [](TSarvelsMain& main) { return static_cast<int32_t>(main.ProgramNames.size()); });
}

const char* Sarvel_GetMeasProgramName(int32_t index) {
  std::string& result = MeasProgramNameResult();
  // Clearing comes before the lookup so that a failing call leaves no old name behind. It also
  // ends the life of the text returned by the previous call.
  result.clear();
  return WithMain<const char*>(nullptr, nullptr, [&](TSarvelsMain& main) {
    // GetMeasProgramName returns a temporary string. TextResult copies it into the return string
    // before the temporary dies, so the host's pointer stays valid. An index outside the list
    // gives empty text and therefore null.
    return TextResult(result, main.GetMeasProgramName(index));
  });
}

// Without the main object nothing is set; the setters then report that there is no
// parameter set.
int32_t Sarvel_SetParameterBool(int32_t id, bool value) {
  return WithMain(ParameterCode::NoParameterSet, ParameterCode::NoParameterSet,
                  [&](TSarvelsMain& main) { return main.ParameterAdmin.SetBool(id, value); });
}

int32_t Sarvel_SetParameterInt(int32_t id, int32_t value) {
  // Unlike the bool and float setters, this one goes through the main object, which tries the Meas
  // group before the parameter admin.
  return WithMain(ParameterCode::NoParameterSet, ParameterCode::NoParameterSet,
                  [&](TSarvelsMain& main) { return main.SetParameterInt(id, value); });
}

int32_t Sarvel_SetParameterFloat(int32_t id, double value) {
  return WithMain(ParameterCode::NoParameterSet, ParameterCode::NoParameterSet,
                  [&](TSarvelsMain& main) { return main.ParameterAdmin.SetFloat(id, value); });
}

void Sarvel_SetParameterString(int32_t id, const char* text) {
  // Texts are kept in the Meas group, not in the parameter admin. The host gets no code back and
  // can check the effect only with Sarvel_GetParameterString.
  WithMain([&](TSarvelsMain& main) { SetMeasGroupText(main.Groups.Meas, id, TextArg(text)); });
}

bool Sarvel_GetParameterBool(int32_t id) {
  return WithMain(false, false, [&](TSarvelsMain& main) {
    bool value = false;
    // `value` counts only after Done. An identifier that is not served therefore reads as false,
    // just like a stored false.
    return main.ParameterAdmin.GetBool(id, &value) == ParameterCode::Done && value;
  });
}

int32_t Sarvel_GetParameterInt(int32_t id) {
  return WithMain(0, 0, [&](TSarvelsMain& main) {
    int32_t value = 0;
    // The admin is asked first here, while TSarvelsMain::SetParameterInt tries the Meas group
    // first. The two must not serve the same identifier, or a value would be written in one place
    // and read from the other.
    const int32_t code = main.ParameterAdmin.GetInt(id, &value);
    if (code == ParameterCode::Done) return value;
    // Identifiers the admin does not serve may name an int of the Meas group.
    if (code == ParameterCode::Refused && GetMeasGroupInt(main.Groups.Meas, id, &value) == ParameterCode::Done) {
      return value;
    }
    return 0;
  });
}

double Sarvel_GetParameterFloat(int32_t id) {
  return WithMain(0.0, 0.0, [&](TSarvelsMain& main) {
    double value = 0;
    return main.ParameterAdmin.GetFloat(id, &value) == ParameterCode::Done ? value : 0.0;
  });
}

const char* Sarvel_GetParameterString(int32_t id) {
  std::string& result = ParameterStringResult();
  result.clear();
  return WithMain<const char*>(nullptr, nullptr, [&](TSarvelsMain& main) {
    const std::string* text = MeasGroupText(main.Groups.Meas, id);
    // An identifier without a text gives a null pointer, which becomes an empty view here and null
    // for the host.
    return TextResult(result, text != nullptr ? std::string_view(*text) : std::string_view());
  });
}

}  // extern "C"
