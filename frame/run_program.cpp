#include <cstdio>
#include <memory>

#include "frame/startup.h"
#include "platform/console.h"
#include "platform/memory_info.h"

namespace qor {

int RunProgram(const ProgramIdentity& program, const std::function<void(Context&)>& body) {
  platform::Settings settings;
  try {
    settings = platform::Settings::FromEnvironment();
  } catch (const std::exception& bad_setting) {
    std::fprintf(stderr, "%s: %s\n", program.name, bad_setting.what());
    return 1;
  }
  std::unique_ptr<platform::Console> console = platform::OpenConsole(settings);
  platform::SystemClock clock;
  platform::DiskFileSystem files(settings.current_drive, settings.drives);
  platform::DiskRecordLocks locks(files);
  platform::ExecStarter starter(*console);
  platform::SystemPrinter printer(settings.printer);
  Context ctx(Services{*console, *console, clock, files, locks, starter, printer, settings});
  ctx.grid.free_memory = platform::AvailableMemoryBytes;
  return platform::RunGuarded(*console, [&] {
    StartUp(ctx, program);
    body(ctx);
    if (program.hands_back) CommonEnding(ctx);
  });
}

}  // namespace qor
