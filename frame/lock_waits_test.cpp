#include "frame/lock_waits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "context/fake_station.h"
#include "network/shared_files.h"
#include "screen/screen.h"

namespace qor {
namespace {

using Names = std::vector<std::string>;

// Another station cannot lock record 1 while the rewrite runs, and nothing
// stays locked after it, whether it ends or fails.
TEST(RewriteUnderFileLock, HoldsRecordOneWhileItRunsAndClearsItHoweverItEnds) {
  platform::LockTable table;
  FakeStation station({}, &table);
  FakeStation other({}, &table);
  auto other_can_lock = [&] {
    LogRecordLock(other.context, "Qd2.Mas", 1);
    const bool locked = LockLoggedRecords(other.context, 0) == 0;
    ClearRecordLocks(other.context);
    return locked;
  };
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails" : "ends");
    bool ran = false;
    auto rewrite = [&] {
      ran = true;
      EXPECT_FALSE(other_can_lock());
      if (fails) throw Error("disk full");
    };
    if (fails) EXPECT_THROW(RewriteUnderFileLock(station.context, "Qd2.Mas", rewrite), Error);
    else EXPECT_NO_THROW(RewriteUnderFileLock(station.context, "Qd2.Mas", rewrite));
    EXPECT_TRUE(ran);
    EXPECT_EQ(station.locks.Logged(), Names{});
    EXPECT_TRUE(other_can_lock());
  }
}

// A save that meets its lock held by another station waits for it, and
// says on the message bar meanwhile what it waits for; once it holds the
// lock the screen is back as it was. The save of record 1 of "Qd2.Mas"
// waits for its save lock, which another station's device job does not
// hold.
TEST(RewriteUnderFileLock, AWaitForTheLockSaysWhatItWaitsForAndThenPutsTheScreenBack) {
  struct Case {
    const char* file;
    std::function<void(Context&)> hold;  // by the other station
    std::function<void(Context&, const std::function<void()>&)> save;
    const char* waiting;
  } cases[] = {
      {"Qd1.Mas", [](Context& other) { LogRecordLock(other, "Qd1.Mas", 1); },
       [](Context& c, const std::function<void()>& save) { RewriteUnderFileLock(c, "Qd1.Mas", save); },
       "           Waiting for record 1 of Qd1.Mas, held by another station"},
      {"Qd2.Mas", [](Context& other) { LogRecordOneSaveLock(other, "Qd2.Mas"); },
       [](Context& c, const std::function<void()>& save) { SaveRecordOneUnderItsSaveLock(c, "Qd2.Mas", save); },
       "           Waiting for record 1 of Qd2.Mas, held by another station"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::LockTable table;
    FakeStation holder({}, &table);
    FakeStation waiter({}, &table);
    c.hold(holder.context);
    ASSERT_EQ(LockLoggedRecords(holder.context, 0), 0);
    std::string shown_while_waiting;
    LocksWithAWait locks(waiter.locks, [&] {
      shown_while_waiting = waiter.terminal.shown.RowText(22);
      ClearRecordLocks(holder.context);
    });
    Context waiting(waiter.ServicesWith(waiter.keyboard, locks));
    ShowPrompt(waiting, "Edit, then press <Esc>");
    ShowMessage(waiting, "<Esc>");
    const platform::CellBuffer before = waiting.screen;
    bool saved = false;
    c.save(waiting, [&] { saved = true; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(shown_while_waiting, Row(c.waiting));
    EXPECT_EQ(waiter.terminal.shown, before);
    EXPECT_TRUE(locks.Logged().empty());
  }
}

}  // namespace
}  // namespace qor
