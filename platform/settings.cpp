/*
 * Builds a Settings value from environment variables, starting from the struct's defaults and
 * replacing a field only where its variable is set and not empty. The current drive, the station
 * and the two test hooks are checked, and a bad value throws an Error quoting it; directories,
 * printer and devices are taken as written.
 */
#include "platform/settings.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "base/errors.h"
#include "base/text.h"

namespace qor::platform {

namespace {

const char* Get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // An empty variable counts as unset, so callers may read the first character.
  return value && *value ? value : nullptr;
}

std::string WithoutBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // For " 2 " both searches find index 1, which gives a length of 1.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// " 2" and "2 " are station 2, as "2" is.
int StationFrom(const char* text) {
  const std::string digits = WithoutBlanks(text);
  // The order matters: stoi runs only on one to three digits, so it can neither fail nor overflow.
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(digits) < 1 || std::stoi(digits) > 250)
    throw Error(std::string("QOR_STATION must be a station number from 1 to 250, not \"") + text + "\"");
  return std::stoi(digits);
}

}  // namespace

Settings Settings::FromEnvironment() {
  Settings settings;
  if (const char* drive = Get("QOR_CURRENT_DRIVE")) {
    // isalpha is undefined for negative values, which a plain char can hold.
    if (std::string(drive).size() != 1 || !std::isalpha(static_cast<unsigned char>(*drive)))
      throw Error(std::string("QOR_CURRENT_DRIVE must be one drive letter, not \"") + drive + "\"");
    settings.current_drive = UpperCase(*drive);
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const char* dir = Get(std::string("QOR_DRIVE_") + letter)) settings.drives[letter] = dir;
  }
  // Blanks alone are no setting, as an empty one is not.
  if (const char* station = Get("QOR_STATION"); station && !WithoutBlanks(station).empty())
    settings.station = StationFrom(station);
  if (const char* printer = Get("QOR_PRINTER")) settings.printer = printer;
  for (int port = 1; port <= 4; ++port) {
    if (const char* device = Get("QOR_COM" + std::to_string(port))) settings.com_ports[port - 1] = device;
  }
  if (const char* mono = Get("QOR_MONO")) settings.monochrome = std::string(mono) == "1";
  if (const char* kill = Get("QOR_TEST_KILL_AT_WRITE")) {
    char* end = nullptr;
    long call = std::strtol(kill, &end, 10);
    // "12x" stops at the x and is refused. A number too large for long comes back as the largest
    // or smallest long, which the range refuses.
    if (*end != '\0' || call < 1 || call > 1000000)
      throw Error(std::string("QOR_TEST_KILL_AT_WRITE must be a call number from 1, not \"") + kill + "\"");
    settings.kill_at_file_call = static_cast<int>(call);
  }
  if (const char* signal = Get("QOR_TEST_KILL_SIGNAL")) {
    const std::string name = signal;
    // KILL is accepted and leaves the default in place.
    if (name == "HUP") settings.kill_signal = Settings::TestSignal::kHangUp;
    else if (name == "TERM") settings.kill_signal = Settings::TestSignal::kTerminate;
    else if (name != "KILL") throw Error("QOR_TEST_KILL_SIGNAL must be HUP, TERM or KILL, not \"" + name + "\"");
  }
  return settings;
}

}  // namespace qor::platform
