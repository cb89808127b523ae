#pragma once
// What every program does before its own work, and how it ends.

#include <functional>
#include <string>

#include "context/context.h"
#include "platform/installation_locks.h"
#include "frame/command_uses.h"  // what each program's main answers to --help
#include "records/hand_over.h"
#include "records/stations.h"

namespace qor {

struct ProgramIdentity {
  const char* name;             // "QPRICE"
  const char* executable_file;  // the program file released at start
  int company_fields;           // how many company fields the start-up reads
  bool prints;                  // sets up the station's printer
  bool common_start_up = true;  // the file set-up program has its own
  bool hands_back = true;       // ends by starting the menu program
  // What Esc on the first screen starts: the menu program, or nothing for
  // the menu program itself, which then ends.
  const char* leaves_to = "QMENU";
};

inline constexpr ProgramIdentity kUtilitiesProgram{"QUTIL", "QUTIL.EXE", 15, true};
inline constexpr ProgramIdentity kMonthEndProgram{"QMONTH", "QMONTH.Exe", 8, true};
inline constexpr ProgramIdentity kPriceListProgram{"QPRICE", "QPRICE.EXE", 8, true};
inline constexpr ProgramIdentity kCompanyProgram{"QCOMPANY", "QCOMPANY.Exe", 15, false};
inline constexpr ProgramIdentity kFileSetupProgram{"QFILES", "QFILES.Exe", 0, false, false};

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

// The part of RunProgram that runs on the services it built: the start-up,
// the body and the common ending. A stop on a name the network layer finds
// no file name (FileNameStop) clears the screen and shows its message at
// the cursor before it ends the program.
void RunProgramOn(Context& ctx, const ProgramIdentity& program, platform::InstallationHold& hold,
                  const std::function<void(Context&)>& body);

}  // namespace qor
