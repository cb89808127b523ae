/*
 * Puts new file contents and whole folders into a directory in a way that can be completed after
 * an interruption. ReplaceTogether checks the names, writes the new contents under temporary
 * names, writes a journal listing the entries and hands the same list to Apply, which renames,
 * unlinks and lastly deletes the journal. The journal is the switch: without it the temporaries
 * are leftovers to remove, with it they hold the new contents still to be put in place.
 * FinishReplacement reads that list back from disk and runs the same Apply, so the steps there
 * must bear being repeated.
 */
#include "platform/replace_together.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/file_writes.h"
#include "platform/files.h"
#include "platform/regular_files.h"
#include "platform/save_guard.h"

namespace qor::platform {

namespace {

constexpr const char* kTemporaryPrefix = ".restore.";
// Does not begin with ".restore.", so Temporaries leaves the journal itself out; the journal's
// temporary is matched there by its full name.
constexpr const char* kJournal = ".restore-journal";
constexpr const char* kJournalTemporary = ".restore-journal.new";
constexpr const char* kJournalHead = "QOR restore journal 1";
constexpr mode_t kSharedMode = 0660;

std::string Reason() { return std::strerror(errno); }

std::string At(const std::string& directory, const std::string& entry) { return directory + "/" + entry; }

std::string TemporaryOf(const std::string& entry) { return kTemporaryPrefix + entry; }

// The hook may throw: the tests cut a replacement short that way. An empty function is skipped,
// since calling one would throw std::bad_function_call.
void Step(const std::function<void()>& before_each_step) {
  if (before_each_step) before_each_step();
}

// A bare name of the directory: the journal holds one per line.
void RequireEntry(const std::string& entry) {
  // rfind with position 0 matches at the start of the name only. The check on kJournal covers
  // ".restore-journal.new" as well, so an entry cannot collide with the working names.
  if (entry.empty() || entry == "." || entry == ".." || entry.find_first_of("/\n\t") != std::string::npos ||
      entry.rfind(kTemporaryPrefix, 0) == 0 || entry.rfind(kJournal, 0) == 0)
    throw Error("\"" + QuoteForDisplay(entry) + "\" is not a file name of the directory");
}

// lstat looks at the name itself, so a link that points nowhere still counts as present.
bool Present(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder added, "HISTORY/2026-01": the folder of the directory it goes
// in, and its name there.
struct FolderPlace {
  std::string parent, name;
};

// "HISTORY/2026-01" gives parent "HISTORY" and name "2026-01". Without a slash the name is empty,
// and in "a/b/c" it is "b/c"; RequireEntry refuses both.
FolderPlace PlaceOf(const std::string& folder) {
  const std::size_t slash = folder.find('/');
  const FolderPlace place{folder.substr(0, slash), slash == std::string::npos ? "" : folder.substr(slash + 1)};
  RequireEntry(place.parent);
  RequireEntry(place.name);
  // Temporaries does not look inside folders whose name starts with a dot, so a temporary written
  // in one would not be found for clean-up. The indexing relies on the two checks above, which
  // refuse empty names.
  if (place.parent[0] == '.' || place.name[0] == '.')
    throw Error("\"" + QuoteForDisplay(folder) + "\" is not a folder of a folder of the directory");
  return place;
}

std::string TemporaryFolderOf(const FolderPlace& place) { return place.parent + "/" + kTemporaryPrefix + place.name; }

// Takes a file or a folder with its contents; a missing path is no error, and other failures are
// ignored.
void RemoveTemporary(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // never follows a link
}

// The folder a folder is added in, made when missing; never a link.
void RequireParent(const std::string& directory, const FolderPlace& place) {
  const std::string parent = At(directory, place.parent);
  if (!Present(parent) && MakeSharedDirectory(parent)) SyncDirectory(directory);
  // Checked after the making, so that a file or a link of that name, which Present accepts, is
  // refused here.
  if (!IsFolder(parent)) throw Error(parent + " is not a folder; nothing was restored");
}

// A new file at `path` holding `content`, shared as the programs share
// theirs (in the group of `group_of` when that is there), flushed; false,
// with errno set and no file left, when it cannot be.
bool WriteNewFlushed(const std::string& path, std::string_view content, const std::string& group_of,
                     const std::function<void()>& before_each_step) {
  Step(before_each_step);
  // O_EXCL makes an existing name fail instead of being overwritten, which is why WriteTemporary
  // unlinks a leftover first.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSharedMode);
  if (fd < 0) return false;
  struct stat old {};
  // A uid of -1 leaves the owner alone; just the group is taken from the old file. For a file new
  // to the directory lstat fails and the group stays as created.
  if (!group_of.empty() && lstat(group_of.c_str(), &old) == 0) fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  // The mode given to open is cut down by the umask; fchmod is not.
  fchmod(fd, kSharedMode);
  bool written = WriteAll(fd, content);
  if (written) {
    Step(before_each_step);
    written = fsync(fd) == 0;
  }
  // close and unlink may change errno, and the callers build their message from it with Reason.
  const int error = errno;
  close(fd);
  if (written) return true;
  unlink(path.c_str());
  errno = error;
  return false;
}

// A new file in `folder` holding `content`, flushed.
void WriteNewFileIn(const std::string& folder, const FileReplacement& file,
                    const std::function<void()>& before_each_step) {
  // ReplaceTogether does not check these names up front, so a bad one is refused here, when
  // temporaries already exist; its catch then removes them.
  RequireEntry(file.entry);
  const std::string path = At(folder, file.entry);
  if (!WriteNewFlushed(path, file.content.value_or(""), "", before_each_step))
    throw Error("File " + path + ": cannot be written: " + Reason());
}

// Step 1 for a folder: written whole beside where it goes.
void WriteTemporaryFolder(const std::string& directory, const FolderAddition& addition,
                          const std::function<void()>& before_each_step) {
  const FolderPlace place = PlaceOf(addition.folder);
  RequireParent(directory, place);
  const std::string temporary = At(directory, TemporaryFolderOf(place));
  RemoveTemporary(temporary);  // left by a replacement that never got this far
  Step(before_each_step);
  if (!MakeSharedDirectory(temporary)) throw Error("Folder " + temporary + ": cannot be made: " + Reason());
  for (const FileReplacement& file : addition.files) WriteNewFileIn(temporary, file, before_each_step);
  // Flushes the names of the files in the folder; WriteNewFlushed flushed the files themselves.
  SyncDirectory(temporary);
}

// A new file beside `path`, shared as the programs share theirs and in the
// group of the file it replaces, holding `content`, flushed.
void WriteTemporary(const std::string& directory, const FileReplacement& file,
                    const std::function<void()>& before_each_step) {
  const std::string temporary = At(directory, TemporaryOf(file.entry));
  unlink(temporary.c_str());  // left by a replacement that never got this far
  // The content is dereferenced unchecked: ReplaceTogether calls this only for files that have
  // one.
  if (!WriteNewFlushed(temporary, *file.content, At(directory, file.entry), before_each_step))
    throw Error("File " + file.entry + ": cannot write " + temporary + ": " + Reason());
}

// What a decided replacement does: the files, and the folders added by name.
struct Journal {
  // In a journal read back from disk the content is a mere marker: present for "replace", nullopt
  // for "remove". Apply tests whether it is there and does not use its text.
  std::vector<FileReplacement> files;
  std::vector<std::string> folders;
};

// Two files replaced and one removed give the head line, two "replace" lines, one "remove" line
// and an "end" line with 3, a tab before each name and before the count. The contents are not in
// it: they stay in the temporaries.
std::string JournalText(const Journal& journal) {
  std::string text = std::string(kJournalHead) + "\n";
  for (const FileReplacement& file : journal.files)
    text += (file.content ? "replace\t" : "remove\t") + file.entry + "\n";
  for (const std::string& folder : journal.folders) text += "add\t" + folder + "\n";
  return text + "end\t" + std::to_string(journal.files.size() + journal.folders.size()) + "\n";
}

void WriteJournal(const std::string& directory, const Journal& files, const std::function<void()>& before_each_step) {
  const std::string temporary = At(directory, kJournalTemporary);
  unlink(temporary.c_str());
  Step(before_each_step);
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSharedMode);
  if (fd < 0 || !ReplaceWithTemporary(fd, temporary, At(directory, kJournal), JournalText(files)))
    throw Error("Cannot write the restore journal " + At(directory, kJournal) + ": " + Reason());
  // Flushes the rename that decides the replacement before Apply touches the first file.
  SyncDirectory(directory);
}

// What a whole journal names; Error when it is not whole.
Journal ReadJournal(const std::string& directory) {
  const std::string path = At(directory, kJournal);
  const RegularOpen opened = OpenRegularFile(path, O_RDONLY);
  const int fd = opened.fd;
  const struct stat& info = opened.info;
  // The size is checked before a buffer of that size is allocated.
  if (fd < 0 || static_cast<std::uint64_t>(info.st_size) > kLargestWholeRead) {
    if (fd >= 0) close(fd);
    throw Error("The restore journal " + path + " cannot be read; restore the archive again");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  const ssize_t got = pread(fd, text.data(), text.size(), 0);
  close(fd);
  // A short or failed read becomes an empty text, which is refused at the head line below.
  std::istringstream lines(got == info.st_size ? text : "");
  const auto damaged = [&] {
    return Error("The restore journal " + path + " is damaged; restore the archive again");
  };
  std::string line;
  if (!std::getline(lines, line) || line != kJournalHead) throw damaged();
  Journal journal;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw damaged();
    const std::string action = line.substr(0, tab), entry = line.substr(tab + 1);
    if (action == "end") {
      // The count reveals lost lines, and peek refuses anything after the end line. An "end" with
      // 2 after no entries is damaged.
      if (entry != std::to_string(journal.files.size() + journal.folders.size()) || lines.peek() != EOF)
        throw damaged();
      return journal;
    }
    if (action != "replace" && action != "remove" && action != "add") throw damaged();
    // A bad name is reported as damage to the journal, with the journal's path, not as a wrong
    // entry.
    try {
      if (action == "add")
        PlaceOf(entry);
      else
        RequireEntry(entry);
    } catch (const Error&) {
      throw damaged();
    }
    if (action == "add")
      journal.folders.push_back(entry);
    else
      journal.files.push_back({entry, action == "replace" ? std::optional<std::string>("") : std::nullopt});
  }
  // The lines ran out without an "end": the journal was cut off.
  throw damaged();
}

// Step 3: a temporary already renamed is not there any more, so that
// doing it again changes nothing.
void Apply(const std::string& directory, const Journal& journal, const std::function<void()>& before_each_step) {
  // Under ReplaceTogether a guard is already held and this one just nests; FinishReplacement holds
  // none, so it depends on this one.
  SaveGuard hold_signals;
  for (const FileReplacement& file : journal.files) {
    const std::string path = At(directory, file.entry);
    const std::string temporary = At(directory, TemporaryOf(file.entry));
    Step(before_each_step);
    if (file.content) {
      // ENOENT with the file present is taken as a rename done by an earlier run. With neither the
      // temporary nor the file there, nothing can be put in place and an error is thrown.
      if (rename(temporary.c_str(), path.c_str()) != 0 && (errno != ENOENT || !Present(path)))
        throw Error("File " + file.entry + ": cannot put the restored file in place: " + Reason() +
                    "; restore the archive again");
    } else if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      throw Error("File " + file.entry + ": cannot be removed: " + Reason() + "; restore the archive again");
    }
  }
  for (const std::string& folder : journal.folders) {
    const FolderPlace place = PlaceOf(folder);
    const std::string path = At(directory, folder);
    const std::string temporary = At(directory, TemporaryFolderOf(place));
    Step(before_each_step);
    // rename does not go over a folder that has entries: it fails with EEXIST or ENOTEMPTY. ENOENT
    // with the folder present is taken as a rename done earlier.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
      if (errno == EEXIST || errno == ENOTEMPTY)
        RemoveTemporary(temporary);  // a folder of its name is there: it stays
      else if (errno != ENOENT || !Present(path))
        throw Error("Folder " + folder + ": cannot put the restored folder in place: " + Reason() +
                    "; restore the archive again");
    }
    SyncDirectory(At(directory, place.parent));
  }
  // The renames and removals are flushed before the journal goes. If the journal's removal reached
  // the disk first, a crash could leave old and new files mixed with nothing to finish from.
  SyncDirectory(directory);
  Step(before_each_step);
  unlink(At(directory, kJournal).c_str());
  SyncDirectory(directory);
}

// The entries of a directory, "." and ".." left out.
std::vector<std::string> EntriesOf(const std::string& directory) {
  // The names are gathered in full before a caller removes anything; a directory that cannot be
  // opened gives an empty list.
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// The temporaries of the directory, and those of the folders added in its
// folders ("HISTORY/.restore.2026-01").
std::vector<std::string> Temporaries(const std::string& directory) {
  // Paths are relative to the directory. One folder deep is enough, as PlaceOf accepts just
  // "parent/name", and IsFolder keeps links from being followed.
  std::vector<std::string> found;
  for (const std::string& name : EntriesOf(directory)) {
    if (name.rfind(kTemporaryPrefix, 0) == 0 || name == kJournalTemporary) {
      found.push_back(name);
    } else if (name[0] != '.' && IsFolder(At(directory, name))) {
      for (const std::string& inner : EntriesOf(At(directory, name)))
        if (inner.rfind(kTemporaryPrefix, 0) == 0) found.push_back(name + "/" + inner);
    }
  }
  return found;
}

}  // namespace

void ReplaceTogether(const std::string& directory, const std::vector<FileReplacement>& files,
                     const std::function<void()>& before_each_step) {
  ReplaceTogether(directory, files, {}, before_each_step);
}

void ReplaceTogether(const std::string& directory, const std::vector<FileReplacement>& files,
                     const std::vector<FolderAddition>& folders, const std::function<void()>& before_each_step) {
  Journal journal{files, {}};
  // The names are checked before the first write, so a bad one throws with the directory
  // untouched.
  for (const FileReplacement& file : files) RequireEntry(file.entry);
  for (const FolderAddition& folder : folders) {
    PlaceOf(folder.folder);
    // A folder already there is left out of the journal and, through the find below, gets no
    // temporary either.
    if (!Present(At(directory, folder.folder))) journal.folders.push_back(folder.folder);
  }
  // Once it writes, it finishes: a hang-up acts when the files are in place.
  SaveGuard hold_signals;
  try {
    for (const FileReplacement& file : files)
      if (file.content) WriteTemporary(directory, file, before_each_step);
    for (const FolderAddition& folder : folders)
      if (std::find(journal.folders.begin(), journal.folders.end(), folder.folder) != journal.folders.end())
        WriteTemporaryFolder(directory, folder, before_each_step);
    WriteJournal(directory, journal, before_each_step);
  } catch (const Error&) {
    // The journal's own temporary is among those removed. A parent folder made by RequireParent
    // stays.
    for (const std::string& entry : Temporaries(directory)) RemoveTemporary(At(directory, entry));
    throw;
  }
  // Outside the try on purpose of order: from here on the temporaries must survive a failure,
  // because the journal names them and FinishReplacement needs them.
  Apply(directory, journal, before_each_step);
}

bool ReplacementDecidedIn(const std::string& directory) { return Present(At(directory, kJournal)); }

LeftReplacement ReplacementLeftIn(const std::string& directory) {
  // Asked first, since a decided replacement can have temporaries in the directory too.
  if (ReplacementDecidedIn(directory)) return LeftReplacement::kDecided;
  return Temporaries(directory).empty() ? LeftReplacement::kNone : LeftReplacement::kUndecided;
}

int FinishReplacement(const std::string& directory) {
  int named = 0;
  if (ReplacementDecidedIn(directory)) {
    // A damaged journal throws here, before any temporary is removed.
    const Journal journal = ReadJournal(directory);
    Apply(directory, journal, {});
    // Counts what the journal names, not what was still to do: three files and two folders give 5
    // even when some were already in place.
    named = static_cast<int>(journal.files.size() + journal.folders.size());
  }
  // Must come after Apply, which needs the temporaries the journal names; what is left now belongs
  // to no decided replacement.
  const std::vector<std::string> left = Temporaries(directory);
  for (const std::string& entry : left) RemoveTemporary(At(directory, entry));
  if (!left.empty()) SyncDirectory(directory);
  return named;
}

}  // namespace qor::platform
