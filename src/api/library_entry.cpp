#include "api/library_entry.h"

#include <new>

#include "api/sarvels_main.h"
#include "engine/module.h"
#include "engine/module_init.h"

void ProcessAttach() noexcept {
  TModuleFlags& flags = ModuleFlags();
  flags.Initialised = false;
  flags.Busy = false;
  flags.UserBreak = false;
  try {
    MainObject() = new (std::nothrow) TSarvelsMain(InitializeModule);
  } catch (...) {
    // The main object stays missing; the library must load all the same.
    MainObject() = nullptr;
  }
}

void ProcessDetach() noexcept {
  ModuleFlags().Initialised = false;
  delete MainObject();
  MainObject() = nullptr;
}

#if defined(_WIN32)
#include <windows.h>

// The run time has constructed the process-wide objects before this runs and
// destroys them after the detach notification.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ProcessAttach();
  if (reason == DLL_PROCESS_DETACH) ProcessDetach();
  return TRUE;
}
#endif
