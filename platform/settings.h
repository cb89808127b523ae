#pragma once
// The installation's settings, read once from the environment.

#include <array>
#include <map>
#include <string>

namespace qor::platform {

struct Settings {
  char current_drive = 'C';                 // QOR_CURRENT_DRIVE: the working directory
  std::map<char, std::string> drives;       // QOR_DRIVE_<L>: directory of drive L
  int station = 0;                          // QOR_STATION 1..250; 0 = no network
  std::string printer;                      // QOR_PRINTER: path, |command, or empty
  std::array<std::string, 4> com_ports = {  // QOR_COM1..QOR_COM4
      "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  bool monochrome = false;                  // QOR_MONO=1
  // QOR_TEST_KILL_AT_WRITE=n, a hook for the kill tests, never set in a
  // shop: the program kills itself with SIGKILL at its n-th write, flush,
  // rewrite or removal of a file. 0 = never.
  int kill_at_file_call = 0;
  // QOR_TEST_KILL_SIGNAL=HUP or TERM, with the hook above: that call sends
  // the program a hang-up or a request to end instead, and goes through.
  enum class TestSignal { kKill, kHangUp, kTerminate };
  TestSignal kill_signal = TestSignal::kKill;

  // Bad values (a station outside 1..250, a drive that is not a letter)
  // throw SettingsError naming the setting.
  static Settings FromEnvironment();
};

}  // namespace qor::platform
