// wand_transmission_seeds DIR: seed transmissions for the wand target, in
// both formats, made by the device simulator's transmission builder: bins
// and tickets, tickets alone, an odd last bin, a record longer than the
// receiver keeps, and each of them cut off half-way.

#include <fstream>
#include <string>
#include <vector>

#include "tools/device_sim/wand_transmission.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using qor::device_sim::WandFormat;
  const std::vector<std::pair<const char*, std::vector<std::string>>> uploads = {
      {"bins", {"12", "4711A", "9999", "88b", "0", "X"}},
      {"tickets", {"4711A", "4712B", "4713c"}},
      {"odd", {"17", "100A", "18"}},
      {"long", {std::string(40, '7') + "Z"}},
  };
  for (const auto& [name, records] : uploads)
    for (WandFormat format : {WandFormat::kOne, WandFormat::kTwo}) {
      const std::string bytes = qor::device_sim::WandTransmission(format, records);
      const std::string file =
          std::string(argv[1]) + "/" + name + ".format" + std::to_string(static_cast<int>(format));
      std::ofstream(file, std::ios::binary) << bytes;
      std::ofstream(file + ".cut", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
  return 0;
}
