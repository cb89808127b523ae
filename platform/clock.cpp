/*
 * Formats the local time, read afresh from the system on each call.
 */
#include "platform/clock.h"

#include <ctime>

namespace qor::platform {

namespace {
std::string Now(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The longest result, MM-DD-YYYY, takes 11 bytes with its NUL.
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}
}  // namespace

std::string SystemClock::Date() { return Now("%m-%d-%Y"); }
std::string SystemClock::Time() { return Now("%H:%M:%S"); }

}  // namespace qor::platform
