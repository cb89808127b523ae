#pragma once
// For tests: a file system that forwards every call to another one and
// fails the n-th write, flush, whole-file rewrite, removal or change of a
// folder from the moment it is armed, as a full or failing disk would,
// and refuses chosen files for writing as files the station may not
// write. The failed call changes nothing; it throws an Error naming the
// file, in the words of the real files. The files of a folder fail with
// the files they are kept beside: one count for all.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/settings.h"

namespace qor::platform {

// A new file written whole (WriteNewFile) is one write and one flush;
// making, renaming and removing a folder are folder calls.
enum class FileCall { kWrite, kFlush, kReplaceText, kRemove, kFolder };
constexpr int kFileCallKinds = 5;

// Thrown where a killed program would have stopped. It is no
// std::exception, so no handler of the programs catches it: nothing after
// the killed call runs, as after SIGKILL.
struct SimulatedKill {};

// How a kill ends the program: by SimulatedKill, or, for a test that runs
// the program in a forked child, by a real SIGKILL of the process. A
// hang-up or a request to end (SIGHUP, SIGTERM) is sent to the process
// instead, and the call goes through: the signal takes its course as one
// that came at that moment would.
enum class KillBy { kThrow, kSignal, kHangUp, kTerminate };

// The kill the settings of a killed run ask for (QOR_TEST_KILL_SIGNAL).
KillBy KillByOf(Settings::TestSignal signal);

// The same hook for code that changes files other than through a file
// system (a restore): called before each of its steps, it kills the
// process as `how` says at the n-th call.
std::function<void()> KillAtStep(int n, KillBy how);

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner), state_(std::make_shared<State>()) {}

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
  void AllowWriting() { state_->refused.clear(); }
  // Calls of that kind made since the last FailCall (or since the start).
  int Calls(FileCall call) const { return Counter(call).made; }

  char CurrentDrive() const override { return inner_.CurrentDrive(); }
  bool MapsDrive(char drive) const override { return inner_.MapsDrive(drive); }
  bool Exists(std::string_view name) override { return inner_.Exists(name); }
  std::optional<std::uint64_t> Size(std::string_view name) override { return inner_.Size(name); }
  using FileSystem::ReadText;
  std::string ReadText(std::string_view name, std::uint64_t largest) override {
    return inner_.ReadText(name, largest);
  }
  void ReplaceText(std::string_view name, std::string_view content) override;
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override;
  void Remove(std::string_view name) override;
  void MakeShareable(std::string_view name) override { inner_.MakeShareable(name); }
  std::string HostPath(std::string_view name) override { return inner_.HostPath(name); }
  void WriteNewFile(std::string_view name, std::string_view content) override;
  std::vector<std::string> Folders(std::string_view parent) override { return inner_.Folders(parent); }
  bool MakeFolder(std::string_view path) override;
  bool RenameFolder(std::string_view from, std::string_view to) override;
  void RemoveFolder(std::string_view path) override;
  std::unique_ptr<FileSystem> Folder(std::string_view path) override;

  // Counts the call; true when it is the one to fail.
  bool Due(FileCall call);

 private:
  struct CallCounter {
    int made = 0;
    int fail_at = 0;  // 0: none
    bool kill = false;
  };
  // What is armed, shared with the files of the folders.
  struct State {
    CallCounter counters[kFileCallKinds];
    int any_made = 0;
    int kill_at_any = 0;  // 0: none
    KillBy kill_by = KillBy::kThrow;
    std::set<std::string> refused;  // DosName keys
  };
  // A folder's files, counted and refused with the files of `state`.
  FaultyFileSystem(std::unique_ptr<FileSystem> folder, std::shared_ptr<State> state)
      : folder_(std::move(folder)), inner_(*folder_), state_(std::move(state)) {}
  bool Refused(const DosName& dos) const { return state_->refused.count(dos.Key()) > 0; }
  // The kill a call is due for: thrown or SIGKILL, or a signal sent and
  // the call let through (false).
  bool Strike() const;
  CallCounter& Counter(FileCall call) { return state_->counters[static_cast<int>(call)]; }
  const CallCounter& Counter(FileCall call) const { return state_->counters[static_cast<int>(call)]; }

  std::unique_ptr<FileSystem> folder_;  // the inner files when they are a folder's
  FileSystem& inner_;
  std::shared_ptr<State> state_;
};

}  // namespace qor::platform
