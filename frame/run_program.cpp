#include <cstdio>
#include <memory>

#include "frame/startup.h"
#include "network/shared_files.h"
#include "platform/console.h"
#include "platform/faulty_files.h"
#include "platform/memory_info.h"
#include "screen/screen.h"

namespace qor {

int RunProgram(const ProgramIdentity& program, const std::function<void(Context&)>& body) {
  // First of all: what the program before held in the installation (the
  // working directory, the current drive) is taken into this one's keeping.
  platform::InstallationUse use(".");
  // Until the console is open there is no screen to show a stop on: the
  // reason goes to standard error alone.
  platform::Settings settings;
  std::unique_ptr<platform::Console> console;
  try {
    settings = platform::Settings::FromEnvironment();
    console = platform::OpenConsole(settings);
  } catch (const std::exception& cannot_start) {
    std::fprintf(stderr, "%s: %s\n", program.name, LineForTerminal(cannot_start.what()).c_str());
    return 1;
  }
  platform::SystemClock clock;
  platform::DiskFileSystem disk(settings.current_drive, settings.drives);
  // The kill tests' hook; a shop runs on the disk files directly.
  platform::FaultyFileSystem killing(disk);
  if (settings.kill_at_file_call > 0)
    killing.KillAtAnyCall(settings.kill_at_file_call, platform::KillByOf(settings.kill_signal));
  platform::FileSystem& files = settings.kill_at_file_call > 0 ? static_cast<platform::FileSystem&>(killing) : disk;
  platform::DiskRecordLocks locks(disk);
  platform::ExecStarter starter(*console, &use);
  platform::SystemPrinter printer(settings.printer);
  platform::DeviceSerialPorts serial(settings.com_ports);
  Context ctx(Services{*console, *console, clock, files, locks, starter, printer, serial, settings});
  ctx.grid.free_memory = platform::AvailableMemoryBytes;
  return platform::RunGuarded(*console, [&] { RunProgramOn(ctx, program, use, body); });
}

void RunProgramOn(Context& ctx, const ProgramIdentity& program, platform::InstallationHold& hold,
                  const std::function<void(Context&)>& body) {
  try {
    StartUp(ctx, program, hold);
    body(ctx);
  } catch (const platform::LeaveRequested&) {
    // Esc on the notice of a window too small to have shown anything.
    if (program.leaves_to) CommonEnding(ctx, program.leaves_to);
    return;
  } catch (const FileNameStop& stop) {
    ClearFrom(ctx, 1, 1);
    PrintAt(ctx, ctx.screen.cursor_row, ctx.screen.cursor_column, stop.what());
    ctx.services.terminal.Present(ctx.screen);
    throw;
  }
  if (program.hands_back) CommonEnding(ctx);
}

int RunProgram(int argc, const char* const* argv, const ProgramIdentity& program,
               const std::function<void(Context&)>& body) {
  if (const auto status = AnswerStandardOptions(argc, argv, UseOf(program))) return *status;
  return RunProgram(program, body);
}

}  // namespace qor
