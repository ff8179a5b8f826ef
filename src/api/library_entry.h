#pragma once
// The library's loader notifications: everything is set up when the library is
// attached to a process and torn down when it is detached.

// Clears the module flags and initialises the engine module. Nothing escapes: when
// the initialisation fails, the library stays loaded with an uninitialised module
// whose functions answer -21.
void ProcessAttach() noexcept;
// Marks the module uninitialised; nothing is saved.
void ProcessDetach() noexcept;
