#pragma once
// The library's loader notifications: everything is set up when the library is
// attached to a process and torn down when it is detached.

// Clears the module flags and creates the main object, whose construction
// initialises the engine module. Nothing escapes: when the main object cannot be
// made, the library stays loaded without it, and every Sarvel_ function answers its
// "no main object" result.
void ProcessAttach() noexcept;
// Marks the module uninitialised and deletes the main object; nothing is saved.
void ProcessDetach() noexcept;
