#include "frame/lock_waits.h"

#include <string>

#include "network/shared_files.h"
#include "platform/save_guard.h"
#include "screen/screen.h"

namespace qor {

void LockWaitMessage::Say(std::string_view what) {
  ShowMessage(ctx_, " Waiting for " + std::string(what) + ", held by another station ");
  ctx_.services.terminal.Present(ctx_.screen);
}

void LockWaitMessage::PutBack() {
  ctx_.screen = screen_;
  ctx_.display = display_;
  ctx_.services.terminal.Present(ctx_.screen);
}

void LockLoggedRecordsSaying(Context& ctx, std::string_view file_name, long record) {
  if (LockLoggedRecords(ctx, 0) == 0) return;
  LockWaitMessage message(ctx);
  message.Say("record " + std::to_string(record) + " of " + std::string(file_name));
  LockLoggedRecords(ctx, 1);
  message.PutBack();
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

}  // namespace qor
