/*
 * Reads /proc/meminfo as triples of key, number and unit until MemAvailable, whose kilobytes
 * become bytes.
 */
#include "platform/memory_info.h"

#include <fstream>
#include <string>

namespace qor::platform {

long long AvailableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  return 0;
}

}  // namespace qor::platform
