#include "tools/print_preview/installed_printer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/record.h"

namespace qor::preview {

namespace {

constexpr const char* kStationFile = "Qd2.Mas";
constexpr int kStationRecordLength = 64;

// As the start-up reads it: blanks at both ends removed, "00" in front,
// the last two characters; then their value.
int DeviceCode(const std::string& item) {
  std::size_t first = item.find_first_not_of(' '), last = item.find_last_not_of(' ');
  std::string two = "00" + (first == std::string::npos ? "" : item.substr(first, last - first + 1));
  two = two.substr(two.size() - 2);
  int code = 0;
  for (std::size_t i = two.find_first_not_of(' '); i < two.size() && std::isdigit(static_cast<unsigned char>(two[i])); ++i)
    code = code * 10 + (two[i] - '0');
  return code;
}

}  // namespace

int InstalledPrinterType(platform::FileSystem& files, int connection_number) {
  if (!files.Exists(kStationFile))
    throw platform::Error(std::string("File ") + kStationFile +
                          " Not Found: run this in an installation's directory or give --printer CODE");
  const bool networked = !files.Exists("Qd5.Mas") && connection_number >= 1 && connection_number <= 20;
  const int station = networked ? connection_number : 1;
  auto file = files.OpenRandom(kStationFile, kStationRecordLength, platform::Access::kRead);
  if (networked) {
    // The programs stop on a station the installation does not count.
    const std::string count = RecordReader(file->Read(1), kStationFile, 1).Text();
    if (station > std::atoi(count.c_str())) {
      char number[8];
      std::snprintf(number, sizeof number, "%2d", station);
      throw platform::Error(std::string("ERROR STATION #") + number + " > " + count +
                            ": this station is not one of the installation's; give --printer CODE");
    }
  }
  RecordReader record(file->Read(station + 1), kStationFile, station + 1);
  return DeviceCode(record.Text());
}

}  // namespace qor::preview
