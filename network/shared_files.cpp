#include "network/shared_files.h"

#include <cctype>

#include "base/text.h"
#include "network/lock_names.h"
#include "platform/save_guard.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr long kLastRecord = 0xFFFF;  // what four hexadecimal digits can name

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// "F:QD2     .MAS" back to the DOS name "F:QD2.MAS"; Error when the file
// system would refuse it.
std::string DosNameOf(const std::string& normalised, char current_drive) {
  std::string base = Trimmed(normalised.substr(2, 8));
  std::string extension = Trimmed(normalised.substr(11, 3));
  std::string name = normalised.substr(0, 2) + base + (extension.empty() ? "" : "." + extension);
  platform::ParseDosName(name, current_drive);
  return name;
}

}  // namespace

NormalisedName NormalisedFileName(std::string_view given, char current_drive) {
  std::string name = Trimmed(given);
  if (name.size() < 2) return {"", "Bad Length FCB Passed In >" + name};
  name = Upper(name);
  if (name.find(':') == std::string::npos) name = std::string(1, current_drive) + ":" + name;
  if (name.find('.') == std::string::npos) name += ".   ";
  std::size_t dot = name.find('.');
  name = Fitted(name.substr(0, dot), 10) + "." + Fitted(name.substr(dot + 1, 3), 3);
  if (name[2] == ' ') return {"", "Illegal FCB Passed In >" + name};
  return {name, ""};
}

std::string NormaliseFileName(Context& ctx, std::string_view name) {
  NormalisedName normalised = NormalisedFileName(name, ctx.services.files.CurrentDrive());
  if (normalised.fault.empty()) return normalised.name;
  ClearFrom(ctx, 1, 1);
  PrintAt(ctx, ctx.screen.cursor_row, ctx.screen.cursor_column, normalised.fault);
  ctx.services.terminal.Present(ctx.screen);
  throw FatalStop(normalised.fault);
}

void ClearSharedFile(Context& ctx, std::string_view name) {
  DosNameOf(NormaliseFileName(ctx, name), ctx.services.files.CurrentDrive());
}

void LogRecordLock(Context& ctx, std::string_view file_name, long record) {
  platform::DosName file = platform::ParseDosName(file_name, ctx.services.files.CurrentDrive());
  if (record < 1 || record > kLastRecord)
    throw Error("File " + file.FileName() + ": record " + std::to_string(record) +
                          " cannot be locked; records 1 to 65535 can");
  ctx.services.locks.Log(RecordLockName(file.drive, DirectoryName(file), record));
}

void LogRecordOneSaveLock(Context& ctx, std::string_view file_name) {
  platform::DosName file = platform::ParseDosName(file_name, ctx.services.files.CurrentDrive());
  ctx.services.locks.Log(RecordLockName(file.drive, DirectoryName(file), kRecordOneSaveLock));
}

int LockLoggedRecords(Context& ctx, int wait) { return ctx.services.locks.LockAll(wait != 0) ? 0 : 1; }

void LockLoggedRecordsSaying(Context& ctx, std::string_view file_name, long record) {
  if (LockLoggedRecords(ctx, 0) == 0) return;
  // The wait blocks without a key being read: the message goes to the
  // terminal before it, and the screen as it was after it.
  const platform::CellBuffer screen = ctx.screen;
  const ScreenValues display = ctx.display;
  ShowMessage(ctx, " Waiting for record " + std::to_string(record) + " of " + std::string(file_name) +
                       ", held by another station ");
  ctx.services.terminal.Present(ctx.screen);
  LockLoggedRecords(ctx, 1);
  ctx.screen = screen;
  ctx.display = display;
  ctx.services.terminal.Present(ctx.screen);
}

void ClearRecordLocks(Context& ctx) { ctx.services.locks.ClearAll(); }

void SetSharedFileAttributes(Context& ctx, std::string_view flags, std::string_view name) {
  std::string file = DosNameOf(NormaliseFileName(ctx, name), ctx.services.files.CurrentDrive());
  if (AttributeByte(flags) & 0x80) ctx.services.files.MakeShareable(file);
}

namespace {

// The save under the lock `log_lock` logs, waited for and cleared however
// the save ends; a hang-up waits until it is written. Then the file is
// released and left shareable.
void SaveUnderLock(Context& ctx, std::string_view name, const std::function<void()>& log_lock,
                   const std::function<void()>& save) {
  try {
    log_lock();
    LockLoggedRecordsSaying(ctx, name, 1);
    platform::SaveGuard hold_hang_up;
    save();
  } catch (...) {
    ClearRecordLocks(ctx);
    throw;
  }
  ClearRecordLocks(ctx);
  ClearSharedFile(ctx, name);
  SetSharedFileAttributes(ctx, "SNNN", name);
}

}  // namespace

void RewriteUnderFileLock(Context& ctx, std::string_view name, const std::function<void()>& rewrite) {
  SaveUnderLock(ctx, name, [&] { LogRecordLock(ctx, name, 1); }, rewrite);
}

void SaveRecordOneUnderItsSaveLock(Context& ctx, std::string_view name, const std::function<void()>& save) {
  SaveUnderLock(ctx, name, [&] { LogRecordOneSaveLock(ctx, name); }, save);
}

void UpdateSharedFileSize(platform::RandomFile& file) { file.Flush(); }

std::string GetStationNumber(Context& ctx) { return ConnectionDigits(ctx.services.settings.station); }

}  // namespace qor
