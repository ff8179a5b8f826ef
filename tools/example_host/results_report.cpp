/*
 * Prints the outcome of a calculation as a text table or as JSON, from values fetched through the
 * Sarvel_ functions at the moment of printing. Both printers build the same list of known results,
 * keep the rows whose mean can be read, and add the cut-line count and the state of the
 * calculation. The rows that were read point into the list of known results, so that list has to
 * outlive them.
 */
#include "results_report.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api/sarvel_api.h"

namespace {

// One result with the identifiers of its mean, minimum, maximum and standard
// deviation over the cut lines (0 where the library has none).
struct TResultRow {
  // Group and Name own their text because some names are joined at run time; Unit points to a
  // literal.
  std::string Group;
  std::string Name;
  const char* Unit;
  // The position is the statistic: the same index selects the table column and the JSON key.
  int32_t Ids[4];
};

constexpr const char* kElementNames[] = {"outer flank 0", "inner flank 0", "chamfer or top", "inner flank 1",
                                         "outer flank 1"};

std::vector<TResultRow> ResultRows() {
  std::vector<TResultRow> rows = {
      {"radius", "edge radius", "mm", {11, 12, 13, 14}},
      {"radius", "edge radius, second set", "mm", {181, 182, 183, 184}},
      {"form deviation", "lower flank", "mm", {81, 82, 83, 84}},
      {"form deviation", "arc", "mm", {85, 86, 87, 88}},
      {"form deviation", "upper flank", "mm", {89, 90, 91, 92}},
      {"form deviation", "whole contour", "mm", {93, 94, 95, 96}},
      {"K-factor", "K-factor", "", {21, 22, 23, 24}},
      {"K-factor", "radius", "mm", {31, 32, 33, 34}},
      {"K-factor", "length A", "mm", {41, 42, 43, 44}},
      {"K-factor", "length B", "mm", {51, 52, 53, 54}},
      {"chipping", "chipping", "mm", {71, 0, 72, 0}},
  };
  for (int32_t k = 0; k < 5; ++k) {
    // Each element takes four consecutive identifiers: k = 0 gives 101 to 104, k = 4 gives 117 to
    // 120.
    const int32_t a = 101 + 4 * k;
    rows.push_back({"contour elements", std::string("absolute angle, ") + kElementNames[k], "deg", {a, a + 1, a + 2, a + 3}});
  }
  for (int32_t k = 0; k < 5; ++k) {
    // The contour angles start at 126, not directly after 120, and end at 145 for k = 4.
    const int32_t a = 126 + 4 * k;
    rows.push_back({"contour elements", std::string("contour angle, ") + kElementNames[k], "deg", {a, a + 1, a + 2, a + 3}});
  }
  // Only the three middle elements have a length, so k starts at 1 to pick the right name while
  // the identifiers start at 151; k = 3 gives 159 to 162.
  for (int32_t k = 1; k <= 3; ++k) {
    const int32_t a = 151 + 4 * (k - 1);
    rows.push_back({"contour elements", std::string("length, ") + kElementNames[k], "mm", {a, a + 1, a + 2, a + 3}});
  }
  return rows;
}

struct TReadRow {
  // Borrowed from the vector given to AvailableResults; adding rows to that vector or destroying
  // it would leave this pointer dangling.
  const TResultRow* Row;
  double Values[4];
  // A value counts only where its flag is set; otherwise it may be just the initial 0.
  bool Has[4];
};

// The rows whose mean the library reports as available, with their values.
std::vector<TReadRow> AvailableResults(const std::vector<TResultRow>& rows) {
  std::vector<TReadRow> read;
  for (const TResultRow& row : rows) {
    if (!Sarvel_ResultAvailable(row.Ids[0])) continue;
    TReadRow r{&row, {}, {}};
    // The test for 0 comes first, so the library is not asked for a statistic that has no
    // identifier, such as the minimum of chipping.
    for (int i = 0; i < 4; ++i) r.Has[i] = row.Ids[i] != 0 && Sarvel_GetResult(row.Ids[i], &r.Values[i]) == 0;
    // Without a mean the whole row is dropped, even if another of its statistics was read.
    if (r.Has[0]) read.push_back(r);
  }
  return read;
}

// The evaluation that stopped, from Sarvel_GetLastError; "" when none did.
std::string StoppedEvaluation() {
  constexpr const char* kGroups[] = {"geometry", "radius", "form deviation", "K-factor",
                                     "chamfer", "chipping", "contour elements"};
  const int32_t last = Sarvel_GetLastError();
  if (last <= 0) return {};
  // The ten-thousands select the evaluation and the remainder is the state: 50012 gives "chipping
  // stopped at state 12", and a value below 10000 belongs to "geometry".
  const int32_t group = last / 10000;
  // kGroups has seven entries, so 6 is the last valid index.
  if (group > 6) return {};
  return std::string(kGroups[group]) + " stopped at state " + std::to_string(last % 10000);
}

std::string Number(double v) {
  char text[32];
  // Six significant digits: 0.0123456789 becomes 0.0123457. Even with a sign and a three-digit
  // exponent the text fits the buffer.
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Quotes and backslashes are the only characters escaped. That is enough for the literals of
    // this file, which hold no control characters; other text would need more.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// JSON has no notation for NaN or infinity, so these become null.
std::string JsonNumber(double v) { return std::isfinite(v) ? Number(v) : "null"; }

}  // namespace

// Returns a string literal, known code or not, so the result is never null and the caller need not
// free it.
const char* CalculateCodeMeaning(int32_t code) {
  struct TMeaning {
    int32_t Code;
    const char* Text;
  };
  static const TMeaning kMeanings[] = {
      {0, "the calculation ran"},
      {-10102, "an internal object is missing, or no memory for the contour-element statistics"},
      {-12502, "unusable arguments: no height data, a side below 2 or above 32767, or a scale below 1e-20"},
      {-11571, "the form-type parameters could not be sent to the engine"},
      {-11572, "the centre-line and pre-processing parameters could not be sent to the engine"},
      {-11574, "the radius parameters could not be sent to the engine"},
      {-11576, "the leveling and cut-line parameters could not be sent to the engine"},
      {-11577, "the K-factor parameters could not be sent to the engine"},
      {-11578, "the contour-element parameters could not be sent to the engine"},
      {-11579, "the form-deviation parameters could not be sent to the engine"},
      {-11583, "the pre-processing failed: leveling or cut lines could not be found in the image"},
      {-12501, "contour-element statistics impossible: no cut-line count, or fewer than two values"},
      {-10001, "the engine module is not initialised"},
      {-10103, "an unexpected failure inside the library"},
      {-11580, "the calculation failed (for example the engine is busy in another thread)"},
  };
  for (const TMeaning& m : kMeanings) {
    if (m.Code == code) return m.Text;
  }
  return "an unknown code";
}

void PrintTable(std::ostream& out, int32_t code) {
  // The list needs a name of its own: passing ResultRows() straight into AvailableResults would
  // destroy the rows while the result still points to them.
  const std::vector<TResultRow> rows = ResultRows();
  const std::vector<TReadRow> read = AvailableResults(rows);
  char line[256];
  // The heading uses the same column widths as the rows below, so a change to one format must be
  // made in the other too.
  std::snprintf(line, sizeof line, "%-17s %-32s %12s %12s %12s %12s  %s\n", "group", "result", "mean", "min", "max",
                "std dev", "unit");
  out << line;
  for (const TReadRow& r : read) {
    std::string cells[4];
    // A dash marks a statistic that is missing, which keeps the later columns in place.
    for (int i = 0; i < 4; ++i) cells[i] = r.Has[i] ? Number(r.Values[i]) : "-";
    std::snprintf(line, sizeof line, "%-17s %-32s %12s %12s %12s %12s  %s\n", r.Row->Group.c_str(),
                  r.Row->Name.c_str(), cells[0].c_str(), cells[1].c_str(), cells[2].c_str(), cells[3].c_str(),
                  r.Row->Unit);
    out << line;
  }
  if (read.empty()) out << "(no result available)\n";
  out << "cut lines: " << Sarvel_GetNumCutLines() << "\n";
  if (const std::string stopped = StoppedEvaluation(); !stopped.empty()) out << "note: " << stopped << "\n";
  if (code != 0) out << "code " << code << ": " << CalculateCodeMeaning(code) << "\n";
}

void PrintJson(std::ostream& out, int32_t code) {
  const std::vector<TResultRow> rows = ResultRows();
  const std::vector<TReadRow> read = AvailableResults(rows);
  constexpr const char* kKeys[] = {"mean", "min", "max", "stdDev"};
  out << "{\n  \"code\": " << code << ",\n  \"meaning\": " << JsonText(CalculateCodeMeaning(code))
      << ",\n  \"lastError\": " << Sarvel_GetLastError() << ",\n  \"cutLines\": " << Sarvel_GetNumCutLines()
      << ",\n  \"results\": [";
  for (size_t n = 0; n < read.size(); ++n) {
    const TReadRow& r = read[n];
    // The comma is written before each row except the first, so none is left after the last.
    out << (n == 0 ? "\n" : ",\n") << "    {\"group\": " << JsonText(r.Row->Group) << ", \"name\": "
        << JsonText(r.Row->Name) << ", \"unit\": " << JsonText(r.Row->Unit);
    for (int i = 0; i < 4; ++i) {
      // A missing statistic leaves its key out, whereas a value that was read but is not finite
      // keeps the key with null.
      if (r.Has[i]) out << ", \"" << kKeys[i] << "\": " << JsonNumber(r.Values[i]);
    }
    out << "}";
  }
  // With no rows the array closes on the same line as "[]"; otherwise the bracket gets its own
  // line.
  out << (read.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
