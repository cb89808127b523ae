/*
 * Puts a counting layer before another file system, so that a chosen call fails or ends the
 * program. Each changing call asks Due first and reaches the inner files only if nothing strikes,
 * which is why a failed call leaves them untouched. Counts, armed faults and refused names sit in
 * one state, shared by the file systems that Folder returns and, through a reference, by open
 * random files.
 */
#include "platform/faulty_files.h"

#include <signal.h>

namespace qor::platform {

namespace {

// The words of the real files for a file of a drive.
[[noreturn]] void Fail(const DosName& dos, const std::string& what) {
  throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": " + what);
}

class FaultyRandomFile : public RandomFile {
 public:
  // The base class reads name and record length from inner before the member initialiser moves it
  // away.
  FaultyRandomFile(FaultyFileSystem& faults, std::unique_ptr<RandomFile> inner)
      : RandomFile(inner->Name(), inner->RecordLength()), faults_(faults), inner_(std::move(inner)) {}

  std::string Read(long record) override { return inner_->Read(record); }
  std::string ReadRecords(long first, long count) override { return inner_->ReadRecords(first, count); }
  std::uint64_t Size() override { return inner_->Size(); }

  void Write(long record, std::string_view bytes) override {
    if (faults_.Due(FileCall::kWrite))
      throw Error("File " + Name() + ": cannot write record " + std::to_string(record) +
                  ": No space left on device");
    inner_->Write(record, bytes);
  }

  void Flush() override {
    if (faults_.Due(FileCall::kFlush)) throw Error("File " + Name() + ": cannot flush: Input/output error");
    inner_->Flush();
  }

  long RecordCount() override { return inner_->RecordCount(); }

 private:
  FaultyFileSystem& faults_;
  std::unique_ptr<RandomFile> inner_;
};

}  // namespace

// Clears the counts and faults of all kinds, so one kind at most is armed this way. The count for
// KillAtAnyCall and the refused names stay. With n = 2 the next call passes, the second fails and
// the third passes again.
void FaultyFileSystem::FailCall(FileCall call, int n) {
  for (CallCounter& counter : state_->counters) counter = CallCounter{};
  Counter(call).fail_at = n;
}

// FailCall must come first, since it resets the kill flag.
void FaultyFileSystem::KillAtCall(FileCall call, int n, KillBy how) {
  FailCall(call, n);
  Counter(call).kill = true;
  state_->kill_by = how;
}

// Stored by key, so case does not matter, and the same name in a folder's files on that drive is
// refused too. A file already open for writing is not affected.
void FaultyFileSystem::RefuseWriting(std::string_view name) {
  state_->refused.insert(ParseDosName(name, CurrentDrive()).Key());
}

void FaultyFileSystem::KillAtAnyCall(int n, KillBy how) {
  state_->any_made = 0;
  state_->kill_at_any = n;
  state_->kill_by = how;
}

namespace {

// False when the call is to go through: a hang-up or a request to end.
bool StrikeBy(KillBy how) {
  if (how == KillBy::kHangUp || how == KillBy::kTerminate) {
    raise(how == KillBy::kHangUp ? SIGHUP : SIGTERM);
    return false;
  }
  // SIGKILL does not return, so the throw below is reached for kThrow.
  if (how == KillBy::kSignal) raise(SIGKILL);
  throw SimulatedKill{};
}

}  // namespace

KillBy KillByOf(Settings::TestSignal signal) {
  switch (signal) {
    case Settings::TestSignal::kHangUp: return KillBy::kHangUp;
    case Settings::TestSignal::kTerminate: return KillBy::kTerminate;
    case Settings::TestSignal::kKill: break;
  }
  return KillBy::kSignal;
}

// The count lives in the closure, so a copy of the returned function counts on by itself from
// where it was copied.
std::function<void()> KillAtStep(int n, KillBy how) {
  return [n, how, steps = 0]() mutable {
    if (++steps == n) StrikeBy(how);
  };
}

bool FaultyFileSystem::Strike() const { return StrikeBy(state_->kill_by); }

bool FaultyFileSystem::Due(FileCall call) {
  // The count over all kinds is looked at first; when it strikes with a signal that returns, the
  // count of the call's own kind does not move.
  if (++state_->any_made == state_->kill_at_any) return Strike();
  CallCounter& counter = Counter(call);
  if (++counter.made != counter.fail_at) return false;
  if (counter.kill) return Strike();
  return true;
}

void FaultyFileSystem::ReplaceText(std::string_view name, std::string_view content) {
  DosName dos = ParseDosName(name, CurrentDrive());
  // Refusal comes before Due, so a refused rewrite is not counted.
  if (Refused(dos)) Fail(dos, "cannot be written: Permission denied");
  if (Due(FileCall::kReplaceText)) Fail(dos, "cannot be written: No space left on device");
  inner_.ReplaceText(name, content);
}

void FaultyFileSystem::Remove(std::string_view name) {
  if (Due(FileCall::kRemove)) Fail(ParseDosName(name, CurrentDrive()), "cannot be deleted: Input/output error");
  inner_.Remove(name);
}

void FaultyFileSystem::WriteNewFile(std::string_view name, std::string_view content) {
  DosName dos = ParseDosName(name, CurrentDrive());
  if (Refused(dos)) Fail(dos, "cannot be written: Permission denied");
  // Both counts are asked before the inner file system is called, so even a failed flush leaves no
  // new file behind. A failed write throws before the flush is counted.
  if (Due(FileCall::kWrite)) Fail(dos, "cannot be written: No space left on device");
  if (Due(FileCall::kFlush)) Fail(dos, "cannot be written: Input/output error");
  inner_.WriteNewFile(name, content);
}

bool FaultyFileSystem::MakeFolder(std::string_view path) {
  if (Due(FileCall::kFolder)) throw Error("Folder " + std::string(path) + " cannot be made: No space left on device");
  return inner_.MakeFolder(path);
}

bool FaultyFileSystem::RenameFolder(std::string_view from, std::string_view to) {
  if (Due(FileCall::kFolder))
    throw Error("Folder " + std::string(from) + " cannot be renamed to " + std::string(to) + ": Input/output error");
  return inner_.RenameFolder(from, to);
}

void FaultyFileSystem::RemoveFolder(std::string_view path) {
  if (Due(FileCall::kFolder)) throw Error("Folder " + std::string(path) + " cannot be removed: Input/output error");
  inner_.RemoveFolder(path);
}

std::unique_ptr<FileSystem> FaultyFileSystem::Folder(std::string_view path) {
  // The constructor taking a state is private, out of reach of make_unique.
  return std::unique_ptr<FileSystem>(new FaultyFileSystem(inner_.Folder(path), state_));
}

std::unique_ptr<RandomFile> FaultyFileSystem::OpenRandom(std::string_view name, int record_length, Access access) {
  DosName dos = ParseDosName(name, CurrentDrive());
  // Opening for reading is not refused, and opening is not counted. The returned file keeps a
  // reference to this object, which must outlive it; that holds for a file system obtained from
  // Folder too.
  if (access == Access::kReadWrite && Refused(dos)) Fail(dos, "cannot be opened: Permission denied");
  return std::make_unique<FaultyRandomFile>(*this, inner_.OpenRandom(name, record_length, access));
}

}  // namespace qor::platform
