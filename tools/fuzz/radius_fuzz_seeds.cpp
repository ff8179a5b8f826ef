// Writes the seed corpora of the radius table fuzz targets: small valid tables in
// the file layout into <folder>/load, and the same images behind a keep byte into
// <folder>/buffer.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

struct TSeed {
  const char* name;
  TRadiusTableData table;
};

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path folder(argv[1]);
  fs::create_directories(folder / "load");
  fs::create_directories(folder / "buffer");
  const TSeed seeds[] = {
      {"table_a", fuzz::TableA},
      {"table_b", fuzz::TableB},
      {"unsorted", {{0.3, 0.1, 0.2}, {0.002, 0.001}, {0.32, 0.31, 0.12, 0.11, 0.22, 0.21}}},
      {"references_only", {{0.2, 0.1}, {}, {}}},
      {"resolutions_only", {{}, {0.001}, {}}},
      {"empty", {}},
  };
  for (const TSeed& seed : seeds) {
    std::vector<uint8_t> image = fuzz::ImageOf(seed.table);
    WriteFile(folder / "load" / seed.name, image);
    image.insert(image.begin(), uint8_t{1});
    WriteFile(folder / "buffer" / seed.name, image);
  }
  return 0;
}
