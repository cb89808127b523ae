// qor-backup [--wait SECONDS] DIR ARCHIVE: the installation in DIR into
// one tar archive, while stations may be working in it.
// qor-backup --restore ARCHIVE DIR: the archive back into DIR, which no
// station may be using.
// Exit status: 0 done, 1 refused or failed (nothing written), 2 usage.

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "command_line/standard_options.h"
#include "platform/faulty_files.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/installation_locks.h"
#include "platform/process.h"
#include "platform/record_locks.h"
#include "platform/replace_together.h"
#include "platform/settings.h"
#include "tools/backup/backup.h"

namespace {

// The text names the default of 600 seconds, but the value itself is set as wait_seconds in main,
// so the two must change together.
constexpr qor::CommandUse kUse{
    "qor-backup", "[--wait SECONDS] DIR ARCHIVE | --restore ARCHIVE DIR",
    "Backs up the installation in DIR into ARCHIVE, a plain tar file, or restores ARCHIVE\n"
    "into DIR, which no station may be using. A backup may run while stations work: each\n"
    "file is read under the locks the programs take, waiting up to SECONDS (default 600)\n"
    "for a lock another station holds.\n",
    "qor-backup"};

// The archive is read whole before anything is written: far more than the
// files of any shop, far less than a sparse file of one truncate.
constexpr std::uint64_t kLargestArchive = std::uint64_t{2} << 30;

// Every line may quote a path, which may hold any byte: it reaches the
// terminal escaped.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qor-backup: %s\n", qor::LineForTerminal(message).c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr, "%s\n", qor::UsageLine(kUse).c_str());
  return 2;
}

void Say(const std::string& message) { std::printf("%s\n", qor::LineForTerminal(message).c_str()); }

// Whole seconds from 0 to a day, or nothing.
std::optional<int> Seconds(const std::string& text) {
  // The length test comes before std::stoi, which then sees one to five digits, at most 99999, and
  // can neither overflow nor throw. "86400" gives 86400, while "86401", "-1" and the empty text
  // give nothing.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int seconds = std::stoi(text);
  if (seconds > 86400) return std::nullopt;
  return seconds;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Counted(std::size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// The archive written as it is made; kept only once it is whole.
struct ArchiveFile : qor::ArchiveOut {
  explicit ArchiveFile(const std::string& path) : file(path) {}
  void Write(std::string_view bytes) override { file.Write(bytes); }
  qor::platform::PrivateFileWriter file;
};

int BackUp(const std::string& directory, const std::string& archive, int wait_seconds) {
  try {
    const qor::platform::Settings settings = qor::platform::Settings::FromEnvironment();
    // Made absolute before the step into DIR below; a relative ARCHIVE would otherwise be taken as
    // a path inside DIR.
    const std::string archive_path = qor::platform::AbsolutePath(archive);
    qor::platform::EnterExistingDirectory(directory);
    // No restore replaces the files while they are read.
    qor::platform::InstallationReading reading(".");
    if (reading.restoring())
      return Fail("no archive written: a restore is replacing the files of " + directory + "; try again when it has ended");
    qor::platform::DiskFileSystem files(settings.current_drive, {});
    qor::platform::DiskReaderLocks locks(files);
    qor::LockWait wait{std::chrono::seconds(wait_seconds), [](const std::string& what) {
                         std::fprintf(stderr, "qor-backup: waiting for %s, which another station holds\n",
                                      qor::LineForTerminal(what).c_str());
                       }};
    ArchiveFile out(archive_path);
    const qor::Backup backup = qor::BackUpInstallation(files, locks, wait, Now(), out);
    // Fail is used here for its message alone: its status is dropped, so each file left out is
    // named on stderr while the archive is still committed and 0 returned.
    for (const std::string& line : backup.left_out) Fail("not in the archive: " + line);
    // Reached only when BackUpInstallation returned normally. An exception before it skips the
    // commit, and the handler reports that no archive was written.
    out.file.Commit();
    Say("Backed up " + Counted(backup.members.size(), "file") + " of " + directory + " into " + archive);
    return 0;
  } catch (const std::exception& failure) {
    return Fail("no archive written: " + std::string(failure.what()));
  }
}

std::string InUse(const std::string& directory, int programs) {
  // The hold can be refused with no program counted: then a reader has the directory, such as a
  // BackUp with its InstallationReading.
  if (programs == 0)
    return directory + " is in use: a backup or a data check is reading it; nothing was restored: try again when "
                       "it has ended";
  return directory + " is in use: " + Counted(static_cast<std::size_t>(programs), "program") + " of the installation " +
         (programs == 1 ? "runs" : "run") +
         " there; nothing was restored: leave every program (Esc to the menu, and Esc again) and try again";
}

// The kill tests' hook (QOR_TEST_KILL_AT_WRITE): the n-th step of the
// replacement. A shop never sets it.
std::function<void()> KillHook(const qor::platform::Settings& settings) {
  // Zero or a negative count gives an empty function, which Restore passes on as no hook.
  if (settings.kill_at_file_call <= 0) return {};
  return qor::platform::KillAtStep(settings.kill_at_file_call, qor::platform::KillByOf(settings.kill_signal));
}

int Restore(const std::string& archive, const std::string& directory) {
  try {
    const qor::platform::Settings settings = qor::platform::Settings::FromEnvironment();
    // The archive is read and checked before DIR is entered or locked, so a damaged or
    // unacceptable one stops the restore with the installation untouched. It also means a relative
    // ARCHIVE is resolved from the directory the program was started in.
    const std::vector<qor::TarMember> members =
        qor::RestorableMembers(qor::platform::ReadHostFile(archive, kLargestArchive));
    qor::CheckMemberContents(members, settings.current_drive);
    // Resolved before the directory is entered, since a relative DIR could name another place
    // afterwards. The holds and the replacement below use this absolute path.
    const std::string directory_path = qor::platform::AbsolutePath(directory);
    qor::platform::EnterSharedDirectory(directory_path);
    qor::platform::InstallationAlone alone(directory_path);
    if (!alone.held()) return Fail(InUse(directory, alone.programs()));
    // A second test after the count of programs, for a process that holds a lock in one of the
    // files: busy() names where, and empty lets the restore go on. Like the hold above, this
    // object lives until the try block ends.
    qor::platform::InstallationLocks idle(directory_path);
    if (!idle.busy().empty())
      return Fail(directory + " is in use: another process holds a lock in " + idle.busy() +
                  " (a station is working there); nothing was restored: stop every station and try again");
    // A restore cut short earlier is finished before PlanRestore looks at the files, so the plan
    // starts from a completed state. A count of 0 prints nothing.
    if (const int finished = qor::platform::FinishReplacement(directory_path))
      Say("Completed a restore that was cut short: " + Counted(static_cast<std::size_t>(finished), "file"));
    qor::platform::DiskFileSystem files(settings.current_drive, {});
    const qor::RestorePlan plan = qor::PlanRestore(files, members);
    qor::platform::ReplaceTogether(directory_path, plan.files, plan.months, KillHook(settings));
    std::size_t restored = 0;
    // Adds 1 for an entry that carries content and 0 for one that does not, so the message may
    // give fewer files than plan.files has entries.
    for (const qor::platform::FileReplacement& file : plan.files) restored += file.content.has_value();
    Say("Restored " + Counted(restored, "file") + " into " + directory);
    if (!plan.months.empty()) Say("Added " + Counted(plan.months.size(), "kept month") + " to HISTORY");
    for (const std::string& month : plan.months_there)
      Say("HISTORY/" + month + " is kept there already: it stays as it is");
    return 0;
  } catch (const std::exception& failure) {
    return Fail(failure.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  qor::platform::ExitOnEndSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  if (!arguments.empty() && arguments[0] == "--restore") {
    // The option, the archive and the directory make three arguments. A directory with a leading
    // '-' is taken for an option; written as ./-name it is accepted.
    if (arguments.size() != 3 || arguments[1].empty() || arguments[2].empty() || arguments[2][0] == '-')
      return Usage();
    return Restore(arguments[1], arguments[2]);
  }
  int wait_seconds = 600;
  std::size_t at = 0;
  // Recognised only among exactly four arguments. Otherwise "at" stays 0: "--wait 5 DIR" then
  // fails the count below, and "--wait 5" is refused for its leading '-'.
  if (arguments.size() == 4 && arguments[0] == "--wait") {
    auto seconds = Seconds(arguments[1]);
    if (!seconds) return Usage();
    wait_seconds = *seconds;
    at = 2;
  }
  if (arguments.size() != at + 2) return Usage();
  const std::string& directory = arguments[at];
  const std::string& archive = arguments[at + 1];
  if (directory.empty() || archive.empty() || directory[0] == '-' || archive[0] == '-') return Usage();
  return BackUp(directory, archive, wait_seconds);
}
