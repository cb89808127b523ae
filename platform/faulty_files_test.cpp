#include "platform/faulty_files.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <utility>
#include <vector>

namespace qor::platform {
namespace {

// Three records written and flushed one by one, two rewrites of a text
// file and a removal; the armed call fails and only that call is lost.
using namespace std::string_literals;

TEST(FaultyFiles, FailsOnlyTheArmedCallNamingTheFileAndForwardsTheRest) {
  struct Case {
    FileCall call;
    int n;
    const char* error;
    // A lost write 1 leaves a gap, since record 2 still goes to offset 2: two zero bytes, then
    // BBCC. A lost write 3 has nothing after it to grow the file, which ends at AABB. The s suffix
    // keeps the leading zero bytes, where a plain literal would end at the first.
    std::string records;  // what the file holds after the script
    const char* text;
  } cases[] = {
      {FileCall::kWrite, 1, "File DATA.DAT: cannot write record 1: No space left on device", "\0\0BBCC"s, "two"},
      {FileCall::kWrite, 3, "File DATA.DAT: cannot write record 3: No space left on device", "AABB", "two"},
      {FileCall::kFlush, 2, "File DATA.DAT: cannot flush: Input/output error", "AABBCC", "two"},
      {FileCall::kReplaceText, 1, "File Qd1.Mas on drive C: cannot be written: No space left on device", "AABBCC",
       "two"},
      {FileCall::kReplaceText, 2, "File Qd1.Mas on drive C: cannot be written: No space left on device", "AABBCC",
       "one"},
      {FileCall::kRemove, 1, "File OLD.TMP on drive C: cannot be deleted: Input/output error", "AABBCC", "two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MemoryFileSystem memory;
    // Put in before the wrapper exists, so this rewrite is missing from the count of 2 checked
    // below.
    memory.ReplaceText("OLD.TMP", "old");
    FaultyFileSystem files(memory);
    files.FailCall(c.call, c.n);
    std::vector<std::string> errors;
    // Notes the message of a failed call and lets the script go on, which shows that the calls
    // after the fault still work.
    auto attempt = [&](const std::function<void()>& call) {
      try {
        call();
      } catch (const Error& failure) {
        errors.push_back(failure.what());
      }
    };
    auto file = files.OpenRandom("F:DATA.DAT", 2, Access::kReadWrite);
    for (long record = 1; record <= 3; ++record) {
      // Record 1 holds AA, record 2 BB and record 3 CC.
      attempt([&] { file->Write(record, std::string(2, static_cast<char>('A' + record - 1))); });
      attempt([&] { file->Flush(); });
    }
    attempt([&] { files.ReplaceText("Qd1.Mas", "one"); });
    attempt([&] { files.ReplaceText("Qd1.Mas", "two"); });
    attempt([&] { files.Remove("OLD.TMP"); });

    EXPECT_EQ(errors, std::vector<std::string>{c.error});
    EXPECT_EQ(memory.Bytes("F:DATA.DAT"), c.records);
    EXPECT_EQ(memory.ReadText("Qd1.Mas"), c.text);
    // The removal is the script's last step, so OLD.TMP is still there just when that call was the
    // one to fail.
    EXPECT_EQ(memory.Exists("OLD.TMP"), c.call == FileCall::kRemove);
    // The failed call is counted like the others, so the totals are the same in all cases.
    EXPECT_EQ(files.Calls(FileCall::kWrite), 3);
    EXPECT_EQ(files.Calls(FileCall::kFlush), 3);
    EXPECT_EQ(files.Calls(FileCall::kReplaceText), 2);
    EXPECT_EQ(files.Calls(FileCall::kRemove), 1);
    EXPECT_EQ(file->Read(2), memory.OpenRandom("F:DATA.DAT", 2, Access::kRead)->Read(2)) << "reads go through";
  }
}

// Killed at the n-th call of any kind: that call and everything after it
// never happen, everything before it did.
TEST(FaultyFiles, KillAtAnyCallStopsAtThatCallWhateverItsKind) {
  struct Case {
    // The script's counted calls are write 1, flush 2, rewrite 3 and removal 4; opening the file
    // is not counted. With n = 3 the record is written but the text is still "one"; with n = 4 the
    // text is "two" and OLD.TMP is left.
    int n;
    std::string records;
    const char* text;
    bool old_there;
  } cases[] = {
      {1, "", "one", true}, {2, "AA", "one", true}, {3, "AA", "one", true}, {4, "AA", "two", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    MemoryFileSystem memory;
    memory.ReplaceText("OLD.TMP", "old");
    memory.ReplaceText("Qd1.Mas", "one");
    FaultyFileSystem files(memory);
    files.KillAtAnyCall(c.n, KillBy::kThrow);
    bool killed = false;
    // An Error is not caught here, so a fault that failed the call instead of killing would not
    // pass as a kill.
    try {
      auto file = files.OpenRandom("DATA.DAT", 2, Access::kReadWrite);
      file->Write(1, "AA");
      file->Flush();
      files.ReplaceText("Qd1.Mas", "two");
      files.Remove("OLD.TMP");
    } catch (const SimulatedKill&) {
      killed = true;
    }
    EXPECT_TRUE(killed);
    EXPECT_EQ(memory.Bytes("DATA.DAT"), c.records);
    EXPECT_EQ(memory.ReadText("Qd1.Mas"), c.text);
    EXPECT_EQ(memory.Exists("OLD.TMP"), c.old_there);
  }
}

// A hang-up or a request to end at the n-th call: the signal is sent and
// the call goes through, as if the signal came at that moment. Held here,
// as a save holds it, so that the test sees it pending.
TEST(FaultyFiles, AHangUpAtACallSendsTheSignalAndLetsTheCallThrough) {
  for (auto [how, signal] : {std::pair{KillBy::kHangUp, SIGHUP}, std::pair{KillBy::kTerminate, SIGTERM}}) {
    SCOPED_TRACE(signal);
    MemoryFileSystem memory;
    FaultyFileSystem files(memory);
    files.KillAtAnyCall(2, how);
    sigset_t held, before, pending;
    sigemptyset(&held);
    sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
    auto file = files.OpenRandom("DATA.DAT", 2, Access::kReadWrite);
    file->Write(1, "AA");
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, signal)) << "not at the first call";
    file->Write(2, "BB");
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, signal));
    EXPECT_EQ(memory.Bytes("DATA.DAT"), "AABB");
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, &old);  // the pending signal is dropped
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(signal, &old, nullptr);
  }
}

// A file the station may not write, whatever the spelling of its name; it
// is still read, and other files are written.
TEST(FaultyFiles, RefusesAChosenFileForWritingUntilAllowed) {
  MemoryFileSystem memory;
  memory.ReplaceText("QdP0.Trn", "kept");
  FaultyFileSystem files(memory);
  // Named with its drive here and mostly without it below, in another case once: all of these come
  // to the key C:QDP0.TRN, while F:QdP0.Trn is another file.
  files.RefuseWriting("C:QdP0.Trn");
  // Returning std::string copies the message while the exception is still alive.
  auto outcome = [&](const std::function<void()>& call) -> std::string {
    try {
      call();
      return "done";
    } catch (const Error& failure) {
      return failure.what();
    }
  };
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* outcome;
  } cases[] = {
      {"open for writing", [&] { files.OpenRandom("qdp0.TRN", 4, Access::kReadWrite); },
       "File qdp0.TRN on drive C: cannot be opened: Permission denied"},
      {"rewrite", [&] { files.ReplaceText("QdP0.Trn", "new"); },
       "File QdP0.Trn on drive C: cannot be written: Permission denied"},
      {"open for reading", [&] { files.OpenRandom("QdP0.Trn", 4, Access::kRead)->Read(1); }, "done"},
      {"another file", [&] { files.ReplaceText("QdP1.Mas", "new"); }, "done"},
      {"the file on another drive", [&] { files.OpenRandom("F:QdP0.Trn", 4, Access::kReadWrite); }, "done"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.call), c.outcome) << c.what;
  // The refused rewrite has not reached the memory behind the wrapper.
  EXPECT_EQ(memory.ReadText("QdP0.Trn"), "kept");

  files.AllowWriting();
  EXPECT_EQ(outcome([&] { files.ReplaceText("QdP0.Trn", "new"); }), "done");
  EXPECT_EQ(memory.ReadText("QdP0.Trn"), "new");
}

// The files of a folder fail as the files they are kept beside: one count
// for both, armed on the outer file system; the failed call changes
// nothing.
TEST(FaultyFiles, AFoldersFilesAndTheFolderCallsFailAsArmedOnTheFilesOutside) {
  struct Case {
    FileCall call;
    int n;
    const char* error;
    std::vector<std::string> folders;  // of HISTORY afterwards
    std::vector<bool> written;         // A.DAT, B.DAT in the folder
  } cases[] = {
      {FileCall::kWrite, 2, "File B.DAT on drive C: cannot be written: No space left on device", {"2026-01"},
       {true, false}},
      {FileCall::kFlush, 1, "File A.DAT on drive C: cannot be written: Input/output error", {"2026-01"},
       {false, true}},
      {FileCall::kFolder, 1, "Folder HISTORY/.new cannot be made: No space left on device", {}, {}},
      {FileCall::kFolder, 2, "Folder HISTORY/.new cannot be renamed to HISTORY/2026-01: Input/output error",
       {".new"}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MemoryFileSystem memory;
    FaultyFileSystem files(memory);
    files.FailCall(c.call, c.n);
    std::string error;
    try {
      files.MakeFolder("HISTORY/.new");
      std::unique_ptr<FileSystem> folder = files.Folder("HISTORY/.new");
      for (const char* name : {"A.DAT", "B.DAT"}) {
        try {
          folder->WriteNewFile(name, "x");
        } catch (const Error& failure) {
          error = failure.what();
        }
      }
      files.RenameFolder("HISTORY/.new", "HISTORY/2026-01");
    } catch (const Error& failure) {
      error = failure.what();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(memory.Folders("HISTORY"), c.folders);
    if (c.folders.empty()) continue;
    std::unique_ptr<FileSystem> kept = memory.Folder("HISTORY/" + c.folders[0]);
    EXPECT_EQ((std::vector<bool>{kept->Exists("A.DAT"), kept->Exists("B.DAT")}), c.written);
  }
}

}  // namespace
}  // namespace qor::platform
