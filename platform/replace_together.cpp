#include "platform/replace_together.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/file_writes.h"
#include "platform/regular_files.h"
#include "platform/save_guard.h"

namespace qor::platform {

namespace {

constexpr const char* kTemporaryPrefix = ".restore.";
constexpr const char* kJournal = ".restore-journal";
constexpr const char* kJournalTemporary = ".restore-journal.new";
constexpr const char* kJournalHead = "QOR restore journal 1";
constexpr mode_t kSharedMode = 0660;

std::string Reason() { return std::strerror(errno); }

std::string At(const std::string& directory, const std::string& entry) { return directory + "/" + entry; }

std::string TemporaryOf(const std::string& entry) { return kTemporaryPrefix + entry; }

void Step(const std::function<void()>& before_each_step) {
  if (before_each_step) before_each_step();
}

// A bare name of the directory: the journal holds one per line.
void RequireEntry(const std::string& entry) {
  if (entry.empty() || entry == "." || entry == ".." || entry.find_first_of("/\n\t") != std::string::npos ||
      entry.rfind(kTemporaryPrefix, 0) == 0 || entry.rfind(kJournal, 0) == 0)
    throw Error("\"" + QuoteForDisplay(entry) + "\" is not a file name of the directory");
}

bool Present(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// A new file beside `path`, shared as the programs share theirs and in the
// group of the file it replaces, holding `content`, flushed.
void WriteTemporary(const std::string& directory, const FileReplacement& file,
                    const std::function<void()>& before_each_step) {
  const std::string temporary = At(directory, TemporaryOf(file.entry));
  unlink(temporary.c_str());  // left by a replacement that never got this far
  Step(before_each_step);
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSharedMode);
  if (fd < 0) throw Error("File " + file.entry + ": cannot write " + temporary + ": " + Reason());
  struct stat old {};
  if (lstat(At(directory, file.entry).c_str(), &old) == 0) fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  fchmod(fd, kSharedMode);
  bool written = WriteAll(fd, *file.content);
  if (written) {
    Step(before_each_step);
    written = fsync(fd) == 0;
  }
  const int error = errno;
  close(fd);
  if (!written) {
    unlink(temporary.c_str());
    errno = error;
    throw Error("File " + file.entry + ": cannot write " + temporary + ": " + Reason());
  }
}

std::string JournalText(const std::vector<FileReplacement>& files) {
  std::string text = std::string(kJournalHead) + "\n";
  for (const FileReplacement& file : files) text += (file.content ? "replace\t" : "remove\t") + file.entry + "\n";
  return text + "end\t" + std::to_string(files.size()) + "\n";
}

void WriteJournal(const std::string& directory, const std::vector<FileReplacement>& files,
                  const std::function<void()>& before_each_step) {
  const std::string temporary = At(directory, kJournalTemporary);
  unlink(temporary.c_str());
  Step(before_each_step);
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSharedMode);
  if (fd < 0 || !ReplaceWithTemporary(fd, temporary, At(directory, kJournal), JournalText(files)))
    throw Error("Cannot write the restore journal " + At(directory, kJournal) + ": " + Reason());
  SyncDirectory(directory);
}

// The files a whole journal names; Error when it is not whole.
std::vector<FileReplacement> ReadJournal(const std::string& directory) {
  const std::string path = At(directory, kJournal);
  const RegularOpen opened = OpenRegularFile(path, O_RDONLY);
  const int fd = opened.fd;
  const struct stat& info = opened.info;
  if (fd < 0 || info.st_size > (1 << 20)) {
    if (fd >= 0) close(fd);
    throw Error("The restore journal " + path + " cannot be read; restore the archive again");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  const ssize_t got = pread(fd, text.data(), text.size(), 0);
  close(fd);
  std::istringstream lines(got == info.st_size ? text : "");
  const auto damaged = [&] {
    return Error("The restore journal " + path + " is damaged; restore the archive again");
  };
  std::string line;
  if (!std::getline(lines, line) || line != kJournalHead) throw damaged();
  std::vector<FileReplacement> files;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw damaged();
    const std::string action = line.substr(0, tab), entry = line.substr(tab + 1);
    if (action == "end") {
      if (entry != std::to_string(files.size()) || lines.peek() != EOF) throw damaged();
      return files;
    }
    if (action != "replace" && action != "remove") throw damaged();
    try {
      RequireEntry(entry);
    } catch (const Error&) {
      throw damaged();
    }
    files.push_back({entry, action == "replace" ? std::optional<std::string>("") : std::nullopt});
  }
  throw damaged();
}

// Step 3: a temporary already renamed is not there any more, so that
// doing it again changes nothing.
void Apply(const std::string& directory, const std::vector<FileReplacement>& files,
           const std::function<void()>& before_each_step) {
  SaveGuard hold_signals;
  for (const FileReplacement& file : files) {
    const std::string path = At(directory, file.entry);
    const std::string temporary = At(directory, TemporaryOf(file.entry));
    Step(before_each_step);
    if (file.content) {
      if (rename(temporary.c_str(), path.c_str()) != 0 && (errno != ENOENT || !Present(path)))
        throw Error("File " + file.entry + ": cannot put the restored file in place: " + Reason() +
                    "; restore the archive again");
    } else if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      throw Error("File " + file.entry + ": cannot be removed: " + Reason() + "; restore the archive again");
    }
  }
  SyncDirectory(directory);
  Step(before_each_step);
  unlink(At(directory, kJournal).c_str());
  SyncDirectory(directory);
}

std::vector<std::string> Temporaries(const std::string& directory) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind(kTemporaryPrefix, 0) == 0 || name == kJournalTemporary) found.push_back(name);
    }
    closedir(dir);
  }
  return found;
}

}  // namespace

void ReplaceTogether(const std::string& directory, const std::vector<FileReplacement>& files,
                     const std::function<void()>& before_each_step) {
  for (const FileReplacement& file : files) RequireEntry(file.entry);
  // Once it writes, it finishes: a hang-up acts when the files are in place.
  SaveGuard hold_signals;
  try {
    for (const FileReplacement& file : files)
      if (file.content) WriteTemporary(directory, file, before_each_step);
    WriteJournal(directory, files, before_each_step);
  } catch (const Error&) {
    for (const std::string& entry : Temporaries(directory)) unlink(At(directory, entry).c_str());
    throw;
  }
  Apply(directory, files, before_each_step);
}

LeftReplacement ReplacementLeftIn(const std::string& directory) {
  if (Present(At(directory, kJournal))) return LeftReplacement::kDecided;
  return Temporaries(directory).empty() ? LeftReplacement::kNone : LeftReplacement::kUndecided;
}

bool ReplacementDecidedIn(const std::string& directory) { return Present(At(directory, kJournal)); }

int FinishReplacement(const std::string& directory) {
  int named = 0;
  if (Present(At(directory, kJournal))) {
    const std::vector<FileReplacement> files = ReadJournal(directory);
    Apply(directory, files, {});
    named = static_cast<int>(files.size());
  }
  const std::vector<std::string> left = Temporaries(directory);
  for (const std::string& entry : left) unlink(At(directory, entry).c_str());
  if (!left.empty()) SyncDirectory(directory);
  return named;
}

}  // namespace qor::platform
