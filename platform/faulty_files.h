#pragma once
// For tests: a file system that forwards every call to another one and
// fails the n-th write, flush, whole-file rewrite or removal from the
// moment it is armed, as a full or failing disk would, and refuses chosen
// files for writing as files the station may not write. The failed call
// changes nothing; it throws an Error naming the file, in the words of the
// real files.

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace qor::platform {

enum class FileCall { kWrite, kFlush, kReplaceText, kRemove };
constexpr int kFileCallKinds = 4;

// Thrown where a killed program would have stopped. It is no
// std::exception, so no handler of the programs catches it: nothing after
// the killed call runs, as after SIGKILL.
struct SimulatedKill {};

// How a kill ends the program: by SimulatedKill, or, for a test that runs
// the program in a forked child, by a real SIGKILL of the process.
enum class KillBy { kThrow, kSignal };

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The n-th call of that kind from now (1 = the next one) fails; the
  // calls before and after it go through.
  void FailCall(FileCall call, int n);
  // The same, but the n-th call kills the program instead: it does not
  // happen, and SimulatedKill is thrown (or the process gets SIGKILL).
  void KillAtCall(FileCall call, int n, KillBy how = KillBy::kThrow);
  // The same for the n-th call of any kind from the start: the test hook
  // of a real program (QOR_TEST_KILL_AT_WRITE), which kills it at every
  // step of a save in turn.
  void KillAtAnyCall(int n, KillBy how);
  // From now the file cannot be opened for writing or rewritten: a file
  // the station is not permitted to write. Until AllowWriting.
  void RefuseWriting(std::string_view name);
  void AllowWriting() { refused_.clear(); }
  // Calls of that kind made since the last FailCall (or since the start).
  int Calls(FileCall call) const { return Counter(call).made; }

  char CurrentDrive() const override { return inner_.CurrentDrive(); }
  bool MapsDrive(char drive) const override { return inner_.MapsDrive(drive); }
  bool Exists(std::string_view name) override { return inner_.Exists(name); }
  std::optional<std::uint64_t> Size(std::string_view name) override { return inner_.Size(name); }
  std::string ReadText(std::string_view name) override { return inner_.ReadText(name); }
  void ReplaceText(std::string_view name, std::string_view content) override;
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override;
  void Remove(std::string_view name) override;
  void MakeShareable(std::string_view name) override { inner_.MakeShareable(name); }
  std::string HostPath(std::string_view name) override { return inner_.HostPath(name); }

  // Counts the call; true when it is the one to fail.
  bool Due(FileCall call);

 private:
  struct CallCounter {
    int made = 0;
    int fail_at = 0;  // 0: none
    bool kill = false;
  };
  bool Refused(const DosName& dos) const { return refused_.count(dos.Key()) > 0; }
  CallCounter& Counter(FileCall call) { return counters_[static_cast<int>(call)]; }
  const CallCounter& Counter(FileCall call) const { return counters_[static_cast<int>(call)]; }

  FileSystem& inner_;
  CallCounter counters_[kFileCallKinds];
  int any_made_ = 0;
  int kill_at_any_ = 0;  // 0: none
  KillBy kill_by_ = KillBy::kThrow;
  std::set<std::string> refused_;  // DosName keys
};

}  // namespace qor::platform
