#include "frame/startup.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "devices/device_codes.h"
#include "devices/printer_types.h"
#include "filetable/file_table.h"
#include "network/record_journal.h"
#include "network/shared_files.h"
#include "records/company.h"
#include "records/stations.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace qor {

namespace {

// Shorter text comes back whole; without the test, size() - count would wrap round, being
// unsigned.
std::string LastChars(const std::string& text, std::size_t count) {
  return text.size() > count ? text.substr(text.size() - count) : text;
}

// MM/DD/YY from the PC's MM-DD-YYYY; the four-digit year for the check.
int TakeStartDate(Context& ctx) {
  std::string date = ctx.services.clock.Date();
  // "01-15-2026" is kept as "01/15/26", while 2026 is what the method returns.
  ctx.system.start_date = date.substr(0, 2) + "/" + date.substr(3, 2) + "/" + LastChars(date, 2);
  return std::atoi(LastChars(date, 4).c_str());
}

// Years from 1986 on pass whatever their century.
void CheckStartDate(Context& ctx, int year) {
  if (year >= 1986) return;
  ClearFrom(ctx, 1, 1);
  SetColour(ctx, 2);
  PrintAt(ctx, 10, 28, " Invalid System Date " + ctx.system.start_date);
  PrintAt(ctx, 18, 1, " Reenter The Date ");
  SetColour(ctx, 1);
  throw FatalStop("Invalid System Date " + ctx.system.start_date + ": Reenter The Date");
}

void LoadFileTable(Context& ctx) {
  RequireFile(ctx, kFileTableName);
  ctx.file_table = ParseFileTable(ctx.services.files.ReadText(kFileTableName, kLargestFileTable), false);
  // The table's data files are not looked up here: releasing a file the
  // station holds nothing of does nothing, and a lookup of each would
  // cost a listing of the directory for every file the shop does not use.
  ClearSharedFile(ctx, kFileTableName);
}

void ReadStationCount(Context& ctx) {
  RequireFile(ctx, kStationFileName);
  const StationCountRecord count = PeripheralFile(ctx.services.files, platform::Access::kRead).ReadCount();
  ctx.system.text[6] = count.stations;
  ctx.system.text[10] = count.manager_password;
  ctx.system.text[11] = count.comptroller_password;
  ctx.system.station = StationNumber{1};
}

std::string MoreStationsAdvice(const std::string& stations, StationNumber station) {
  const int count = std::atoi(stations.c_str());
  const std::string allow_more = "allow more with qor-setup --stations N DIR (DIR: this installation's directory)";
  // An emptied or damaged file, not a shop that allows no station.
  const std::string digits = Trimmed(stations);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::string("record 1 of ") + kStationFileName + " holds no number of stations: " + allow_more;
  if (count < 1) return "this installation allows no station: " + allow_more;
  if (station.number > kHighestNetworkStation)
    return "stations are numbered 1 to " + std::to_string(kHighestNetworkStation) + ": give each station a QOR_STATION from 1 to " +
           std::to_string(std::min(count, kHighestNetworkStation));
  return "this installation has " + std::to_string(count) + (count == 1 ? " station" : " stations") +
         ": give each station a QOR_STATION from 1 to " + std::to_string(count) + ", or " + allow_more;
}

// No network, and a stand-alone station, stay station 1. A number past
// the installation's count, or past 20, stops the program.
void TakeStationNumber(Context& ctx) {
  if (ctx.services.files.Exists(kStandAloneMarker)) return;
  const std::optional<StationNumber> station = GetStationNumber(ctx);
  if (!station) return;
  ctx.system.station = *station;
  const std::string& stations = ctx.system.text[6];
  if (const std::optional<std::string> stop = StationNotCounted(*station, stations))
    throw FatalStop(*stop, MoreStationsAdvice(stations, *station));
}

// The screen shows the message where the start-up shows a missing file.
[[noreturn]] void StopAtStart(Context& ctx, const std::string& message, const std::string& advice) {
  ClearFrom(ctx, 1, 1);
  PrintAt(ctx, 10, 10, message);
  throw FatalStop(message, advice);
}

void EnterInstallation(Context& ctx, platform::InstallationHold& hold) {
  if (!hold.Enter())
    StopAtStart(ctx, "A restore is replacing the files of this installation",
                "start the program again when qor-backup --restore has ended");
}

// Two programs as one station would share its hand-over file and journal.
void HoldStation(Context& ctx, platform::InstallationHold& hold) {
  const StationNumber station = ThisStation(ctx.system);
  if (hold.HoldStation(station)) return;
  const std::string number = std::to_string(station.number);
  StopAtStart(ctx, "Station " + number + " is in use: another program runs as station " + number,
              "one program at a time per station: leave that program first, or give this terminal a QOR_STATION of "
              "its own");
}

void ReadStationDevices(Context& ctx) {
  const StationDevicesRecord record =
      PeripheralFile(ctx.services.files, platform::Access::kRead).ReadDevices(ThisStation(ctx.system));
  ctx.system.text[8] = StationDeviceCodes(record);
  ClearSharedFile(ctx, kStationFileName);
}

// Five characters or fewer come back as read, blanks included; "123456789" becomes "12345-6789".
std::string FormattedZip(const std::string& zip) {
  std::string trimmed = Trimmed(zip);
  return trimmed.size() > 5 ? trimmed.substr(0, 5) + "-" + trimmed.substr(5) : zip;
}

void ReadCompany(Context& ctx, const ProgramIdentity& program) {
  RequireFile(ctx, kCompanyFileName);
  const CompanyFields company = ReadCompanyFile(ctx.services.files);
  auto& text = ctx.system.text;
  text[4] = company.field[1];
  text[1] = company.field[2];
  text[2] = company.field[3];
  text[3] = company.field[4];
  text[0] = Trimmed(company.field[8]);
  // A program that reads 8 fields leaves texts 13 to 15 as they were.
  if (program.company_fields >= 15)
    for (int conveyor = 13; conveyor <= 15; ++conveyor) text[conveyor] = company.field[conveyor];
  // The separators stay even when all three fields are empty, so text 5 is then six blanks.
  text[5] = Trimmed(company.field[5]) + "  " + company.field[6] + "    " + FormattedZip(company.field[7]);
  ClearSharedFile(ctx, kCompanyFileName);
}

// The replay's message on the message bar until Esc; nothing when there
// was no journal. Needs the key tables.
void ShowJournalReplay(Context& ctx, const JournalReplay& replay) {
  if (!replay.found) return;
  if (!replay.fault.empty()) {
    ShowFileError(ctx, Error(replay.fault));
    ShowNotice(ctx, "");
  } else {
    ShowMessage(ctx, replay.Message());
    WaitForEsc(ctx);
  }
  ShowMessage(ctx, "");
}

}  // namespace

constexpr const char* kNotAnInstallation =
    "the current directory is not an installation: cd into one, or make one with qor-setup DIR";

void RequireFile(Context& ctx, const char* name) {
  if (ctx.services.files.Exists(name)) return;
  const std::string message = std::string("File ") + name + " Not Found";
  ClearFrom(ctx, 1, 1);
  PrintAt(ctx, 10, 10, message);
  // Without a file table the directory is no installation at all.
  const bool installation = ctx.services.files.Exists(kFileTableName);
  throw FatalStop(message, installation ? "" : kNotAnInstallation);
}

std::string StationDeviceCodes(const StationDevicesRecord& record) {
  std::string codes;
  // An empty item still takes its two places, so item n starts at offset 2 * (n - 1).
  for (const std::string& item : record.item) codes += TwoDigitDeviceCode(item);
  return codes;
}

void StartUp(Context& ctx, const ProgramIdentity& program) {
  platform::FreeInstallation alone;
  StartUp(ctx, program, alone);
}

void StartUp(Context& ctx, const ProgramIdentity& program, platform::InstallationHold& hold) {
  const int year = TakeStartDate(ctx);
  JournalReplay unfinished_save;
  if (program.common_start_up) {
    CheckStartDate(ctx, year);
    // A directory that is no installation is left as it is.
    RequireFile(ctx, kFileTableName);
    EnterInstallation(ctx, hold);
    LoadFileTable(ctx);
    ReadStationCount(ctx);
    TakeStationNumber(ctx);
    HoldStation(ctx, hold);
    // A save this station did not finish is completed before any data file is read.
    unfinished_save = ReplayRecordJournal(ctx.services.files, ctx.services.locks, ThisStation(ctx.system));
    ReadStationDevices(ctx);
    ReadCompany(ctx, program);
    if (program.prints) SetUpPrinter(ctx, StationPrinterType(ctx));
  }
  if (!program.common_start_up) EnterInstallation(ctx, hold);
  ClearSharedFile(ctx, program.executable_file);
  RequireFile(ctx, kKeyTablesFileName);
  LoadKeyTables(ctx, kKeyTablesFileName);
  // The key loader sits below the network layer, so the release is made here.
  ClearSharedFile(ctx, kKeyTablesFileName);
  ShowJournalReplay(ctx, unfinished_save);
}

HandOver ReadHandOver(Context& ctx) {
  const std::string name = HandOverFileName(ThisStation(ctx.system));
  const HandOver hand_over = ReadHandOverFile(ctx.services.files, name);
  ClearSharedFile(ctx, name);
  return hand_over;
}

void CommonEnding(Context& ctx, const char* next_program) {
  ShowMessage(ctx, "Please Stand By...");
  // ShowMessage only changes ctx.screen; Present puts it on the terminal, which must happen before
  // the next program starts.
  ctx.services.terminal.Present(ctx.screen);
  ctx.services.starter.Start(next_program);
}

}  // namespace qor
