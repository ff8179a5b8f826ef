#pragma once
// Debug dumps: while the host has switched debugging on, the steps write
// intermediate images and profiles into the dump folder for inspection outside the
// library. The folder is "Pellwick\Orvanta\Debug\" below the platform's folder for
// application data (Windows: the machine's common application-data folder; Linux:
// the user's own data folder, created private to the user). The writers never throw
// and never report: a dump that cannot be made is simply missing. While the switch
// is off they return after testing it, and nothing is created.
//
// The image writers are in imaging/debug_image_dump.h.

#include <cstdint>
#include <string>
#include <string_view>

// The process-wide switch, false when the library is loaded.
bool& DebugDumpEnabled();

// The dump folder (ending in '\') followed by the base name of name (folder and
// extension dropped) and ".fd3". Creates the folder with its parents while the
// switch is on. "" when the platform names no folder for application data: then
// nothing is dumped.
std::string GetDebugFileName(std::string_view name);

// Writes values as text to the file of that name (folder dropped, extension kept) in
// the dump folder, replacing an earlier one: line i holds i and values[i], each
// formatted as "%12.6f" in the C conventions and followed by a tab. Nothing while
// the switch is off, for an empty name or null values.
void WriteDebugLine(std::string_view name, const double* values, int32_t count) noexcept;
