/*
 * Brings freely spelled file names into one fixed form and hands lock, attribute and flush
 * requests to the services held in the Context. Names for release or attributes pass through
 * NormalisedFileName and are then rebuilt as DOS names, while names for locks go straight to
 * platform::ParseDosName. The list of logged locks lives in ctx.services.locks, so log, lock and
 * clear calls work together only on the same Context.
 */
#include "network/shared_files.h"

#include "base/text.h"
#include "network/lock_names.h"

namespace qor {

namespace {

std::string Fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// "F:QD2     .MAS" back to the DOS name "F:QD2.MAS"; Error when the file
// system would refuse it.
std::string DosNameOf(const std::string& normalised, char current_drive) {
  // Fixed offsets of the 14-character form: name part at 2 to 9, dot at 10, extension at 11 to 13.
  std::string base = Trimmed(normalised.substr(2, 8));
  std::string extension = Trimmed(normalised.substr(11, 3));
  std::string name = normalised.substr(0, 2) + base + (extension.empty() ? "" : "." + extension);
  // Called only for the Error it throws; the parsed result is not needed.
  platform::ParseDosName(name, current_drive);
  return name;
}

// The DOS name of a name given to ClearSharedFile or SetSharedFileAttributes.
std::string CheckedFileName(Context& ctx, std::string_view name) {
  const char drive = ctx.services.files.CurrentDrive();
  NormalisedName normalised = NormalisedFileName(name, drive);
  if (!normalised.fault.empty()) throw FileNameStop(normalised.fault);
  return DosNameOf(normalised.name, drive);
}

}  // namespace

NormalisedName NormalisedFileName(std::string_view given, char current_drive) {
  std::string name = Trimmed(given);
  // Measured before the drive is added, so "X" fails although "F:X" would pass.
  if (name.size() < 2) return {"", "Bad Length FCB Passed In >" + name};
  name = UpperCase(name);
  if (name.find(':') == std::string::npos) name = std::string(1, current_drive) + ":" + name;
  if (name.find('.') == std::string::npos) name += ".   ";
  std::size_t dot = name.find('.');
  // Width 10 counts the drive and colon: "F:TOOLONGNAME" becomes "F:TOOLONGN".
  name = Fitted(name.substr(0, dot), 10) + "." + Fitted(name.substr(dot + 1, 3), 3);
  if (name[2] == ' ') return {"", "Illegal FCB Passed In >" + name};
  return {name, ""};
}

void ClearSharedFile(Context& ctx, std::string_view name) { CheckedFileName(ctx, name); }

void LogRecordLock(Context& ctx, std::string_view file_name, long record) {
  platform::DosName file = platform::ParseDosName(file_name, ctx.services.files.CurrentDrive());
  ctx.services.locks.Log(DataRecordLock(file, record));
}

void LogRecordOneSaveLock(Context& ctx, std::string_view file_name) {
  platform::DosName file = platform::ParseDosName(file_name, ctx.services.files.CurrentDrive());
  ctx.services.locks.Log(platform::RecordLockKey::Of(file, kRecordOneSaveLock));
}

int LockLoggedRecords(Context& ctx, int wait) { return ctx.services.locks.LockAll(wait != 0) ? 0 : 1; }

void ClearRecordLocks(Context& ctx) { ctx.services.locks.ClearAll(); }

void SetSharedFileAttributes(Context& ctx, std::string_view flags, std::string_view name) {
  std::string file = CheckedFileName(ctx, name);
  // Without this bit the call still checks the name but changes nothing.
  if (AttributeByte(flags) & 0x80) ctx.services.files.MakeShareable(file);
}

void UpdateSharedFileSize(platform::RandomFile& file) { file.Flush(); }

std::optional<StationNumber> GetStationNumber(Context& ctx) {
  return StationOfConnection(ctx.services.settings.station);
}

}  // namespace qor
