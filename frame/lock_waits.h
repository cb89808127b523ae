#pragma once
// Waits for a lock another station holds that say so on the message bar,
// and the saves made under a file's lock that wait that way: no save waits
// without a word.

#include <functional>
#include <string_view>

#include "context/context.h"

namespace qor {

// The message bar of a wait for another station's lock: Say shows what it
// waits for (" Waiting for record 37 of C:QdP3.Trn, held by another
// station ") and sends it to the terminal at once, as the wait blocks
// without a key being read; PutBack puts the screen as it was when the
// message was made.
class LockWaitMessage {
 public:
  explicit LockWaitMessage(Context& ctx) : ctx_(ctx), screen_(ctx.screen), display_(ctx.display) {}
  void Say(std::string_view what);
  void PutBack();

 private:
  Context& ctx_;
  const platform::CellBuffer screen_;
  const ScreenValues display_;
};

// Locks every logged record, waiting while another station holds one. A
// wait says on the message bar which record of which file it waits for
// ("Waiting for record 37 of C:QdP3.Trn, held by another station"); once
// the locks are held the screen is as it was.
void LockLoggedRecordsSaying(Context& ctx, std::string_view file_name, long record);

// Rewrites a shared file while this station holds the lock of its record
// 1, which every station's save of the file takes, so that `rewrite` reads
// the file as it is now and writes it anew while no other station does; a
// hang-up waits until it is written. The lock is cleared however it ends;
// the file is left shareable.
void RewriteUnderFileLock(Context& ctx, std::string_view name, const std::function<void()>& rewrite);

// As RewriteUnderFileLock, for a save of record 1 of a file that long jobs
// hold by its record 1 ("Qd2.Mas"): under the save lock of record 1, so
// that the save never waits behind such a job; `save` reads record 1 as it
// is now and writes it back.
void SaveRecordOneUnderItsSaveLock(Context& ctx, std::string_view name, const std::function<void()>& save);

}  // namespace qor
