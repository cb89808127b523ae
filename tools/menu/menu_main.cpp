// QMENU: the installation's menu. Unlike the programs it starts, it does
// not hand back to a menu when it ends: Esc on its main menu ends the
// session, and an entry's program replaces it.

#include <cstdio>
#include <memory>

#include "frame/startup.h"
#include "platform/console.h"
#include "platform/record_locks.h"
#include "tools/menu/menu_screens.h"

int main() {
  using namespace qor;
  platform::Settings settings;
  try {
    settings = platform::Settings::FromEnvironment();
  } catch (const std::exception& bad_setting) {
    std::fprintf(stderr, "%s: %s\n", kMenuProgram.name, bad_setting.what());
    return 1;
  }
  std::unique_ptr<platform::Console> console = platform::OpenConsole(settings);
  platform::SystemClock clock;
  platform::DiskFileSystem files(settings.current_drive, settings.drives);
  platform::DiskRecordLocks locks(files);
  platform::ExecStarter starter(*console);
  platform::SystemPrinter printer(settings.printer);
  Context ctx(Services{*console, *console, clock, files, locks, starter, printer, settings});
  return platform::RunGuarded(*console, [&] {
    StartUp(ctx, kMenuProgram);
    RunMenu(ctx);
  });
}
