#pragma once
// The example host's report of one calculation: every result the library says is
// available, as a readable table or as JSON.

#include <cstdint>
#include <ostream>

// The host's meaning of a return code of Sarvel_Calculate.
const char* CalculateCodeMeaning(int32_t code);

// The results after a calculation that returned `code`, read through the Sarvel_
// interface.
void PrintTable(std::ostream& out, int32_t code);
void PrintJson(std::ostream& out, int32_t code);
