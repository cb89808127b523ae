#pragma once
// What every program does before its own work, and how it ends.

#include <functional>
#include <string>

#include "context/context.h"
#include "frame/programs.h"
#include "platform/installation_locks.h"
#include "records/hand_over.h"
#include "records/stations.h"

namespace qor {

// The common start-up: date check, file table, station, devices, company,
// printer, key tables. Fills ctx.system and ctx.file_table or throws
// FatalStop after showing the reason. The file set-up program
// only takes the date and the key tables here. Before any file is read
// the program holds its installation (`hold`), and its station once it
// knows it: it stops while a restore writes there, or while another
// program runs as the same station.
void StartUp(Context& ctx, const ProgramIdentity& program, platform::InstallationHold& hold);
// The same in an installation no other program uses.
void StartUp(Context& ctx, const ProgramIdentity& program);

// The check of the start-up files: "File <name> Not Found" and stop.
void RequireFile(Context& ctx, const char* name);

// The station's device codes as system text 8 keeps them: each of the six
// items of its record in two digits ("9" is "09", "" is "00"), in order.
std::string StationDeviceCodes(const StationDevicesRecord& record);

// Menu and option that the menu program left for this station. A missing
// hand-over file names no job.
HandOver ReadHandOver(Context& ctx);

// "Please Stand By..." and the menu program takes over.
void CommonEnding(Context& ctx, const char* next_program = "QMENU");

// main() of a program: the real services of this machine, the start-up,
// the body, the common ending (unless the program does not hand back); the
// exit status.
int RunProgram(const ProgramIdentity& program, const std::function<void(Context&)>& body);
// The same after the answer to the standard options (--help, --version),
// which comes first: a program's main is this call alone.
int RunProgram(int argc, const char* const* argv, const ProgramIdentity& program,
               const std::function<void(Context&)>& body);

// The part of RunProgram that runs on the services it built: the start-up,
// the body and the common ending. A stop on a name the network layer finds
// no file name (FileNameStop) clears the screen and shows its message at
// the cursor before it ends the program.
void RunProgramOn(Context& ctx, const ProgramIdentity& program, platform::InstallationHold& hold,
                  const std::function<void(Context&)>& body);

}  // namespace qor
