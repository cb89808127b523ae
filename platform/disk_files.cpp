#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "platform/file_writes.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "platform/regular_files.h"

namespace qor::platform {

namespace {

constexpr mode_t kSharedMode = 0660;
constexpr mode_t kSharedDirectoryMode = 0770;
constexpr mode_t kGroupBits = 0070;

// How long after a directory's last change a listing of it must have
// been read for every later change to show in the directory's stamp
// (a change stamped in the clock tick of the one before moves nothing).
// A local file system stamps changes with the kernel's coarse clock, so
// two of its ticks do; one that keeps whole seconds needs two seconds;
// any other, a network file system stamping by its server's clock, gets
// 50 ms.
constexpr long kSecond = 1'000'000'000;
constexpr long kNetworkSettlingNanoseconds = 50'000'000;

bool StampedByTheLocalClock(const std::string& directory) {
  constexpr unsigned long kLocalFileSystems[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // xfs
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0xF2F52010,  // f2fs
      0x794C7630,  // overlay
  };
  struct statfs info {};
  if (statfs(directory.c_str(), &info) != 0) return false;
  return std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems),
                   static_cast<unsigned long>(info.f_type)) != std::end(kLocalFileSystems);
}

long SettlingNanoseconds(const std::string& directory, const timespec& changed) {
  if (changed.tv_nsec == 0) return 2 * kSecond;
  if (!StampedByTheLocalClock(directory)) return kNetworkSettlingNanoseconds;
  timespec tick {};
  clock_getres(CLOCK_REALTIME_COARSE, &tick);
  return std::min(2 * (tick.tv_sec * kSecond + tick.tv_nsec), kNetworkSettlingNanoseconds);
}

// Never follow a symbolic link, never wait on a FIFO or device.
constexpr int kSafeOpen = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string Reason() { return std::strerror(errno); }

[[noreturn]] void Fail(const DosName& dos, const std::string& what) {
  throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": " + what);
}

[[noreturn]] void NotRegular(const DosName& dos, mode_t mode) {
  Fail(dos, std::string("is ") + KindOf(mode) + ", not a regular file; it is not used");
}

// Whether `later` is at least `settling` nanoseconds after `earlier`.
bool SettledSince(const timespec& earlier, const timespec& later, long settling) {
  const long long nanoseconds =
      (static_cast<long long>(later.tv_sec) - earlier.tv_sec) * kSecond + (later.tv_nsec - earlier.tv_nsec);
  return nanoseconds >= settling;
}

bool GroupWritable(const std::string& directory) {
  struct stat info {};
  return stat(directory.c_str(), &info) == 0 && (info.st_mode & S_IWGRP);
}

// A file just made by open(): the mode the umask left, and the group's
// read and write when its directory lets the group write.
void ShareNewFile(int fd, const std::string& directory) {
  struct stat info {};
  if (!GroupWritable(directory) || fstat(fd, &info) != 0) return;
  fchmod(fd, (info.st_mode & 07777) | (kSharedMode & kGroupBits));
}

// Opens the entry `path` of a data file, only when it is a regular file.
// A missing file gives -1 with errno ENOENT, unless `create` makes it.
// `listed_regular`: the directory's listing, current to its stamp, says the
// entry is a regular file, and it cannot have become anything else
// without a change of the directory.
int OpenRegular(const DosName& dos, const std::string& directory, const std::string& path, int flags, bool create,
                bool listed_regular) {
  RegularOpen opened = OpenRegularFile(path, flags, 0, listed_regular);
  bool made = false;
  if (opened.error == ENOENT && create) {
    // Nothing is there to look at: O_EXCL makes the file or fails.
    opened = OpenRegularFile(path, flags | O_CREAT | O_EXCL, kSharedMode, true);
    made = opened.fd >= 0;
    if (opened.error == EEXIST) opened = OpenRegularFile(path, flags);  // another station was quicker
  }
  if (opened.refused) NotRegular(dos, *opened.refused);
  errno = opened.error;
  if (opened.fd >= 0 && made) ShareNewFile(opened.fd, directory);
  return opened.fd;
}

// The temporary files of the rewrites of one file: ".tmp.QDB1.MAS." then
// the writer's process number, "." and six letters or digits.
std::string TemporaryPrefix(const DosName& dos) { return ".tmp." + dos.Key().substr(2) + "."; }

bool IsTemporaryOf(const std::string& entry, const std::string& prefix) {
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  std::string_view rest = std::string_view(entry).substr(prefix.size());
  std::size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos || rest.size() - dot - 1 != 6) return false;
  for (char c : rest.substr(0, dot))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  for (char c : rest.substr(dot + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A new temporary file for a rewrite, mode 0660 less the umask; its path
// is written into `temporary`.
int OpenTemporary(const std::string& directory, const std::string& prefix, std::string& temporary) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string letters;
    for (int i = 0; i < 6; ++i) letters += kLetters[pick(random)];
    temporary = directory + "/" + prefix + std::to_string(getpid()) + "." + letters;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | kSafeOpen, kSharedMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// About what an entry of a DOS name takes in a directory's size, for
// making room for the entries before they are read.
constexpr std::size_t kBytesPerEntry = 24;
// A directory of some ten thousand entries, which take milliseconds to read.
constexpr std::size_t kLargeDirectory = 256 * 1024;

// Hands every entry of the directory but "." and ".." to `take`, with its
// type as the listing gives it. Read in blocks as large as the directory,
// so that a directory of many thousand entries takes a few system calls.
template <class Take>
void ReadEntries(const std::string& directory, const struct stat& info, Take take) {
  constexpr std::size_t kSmallest = 32 * 1024, kLargest = 4 * 1024 * 1024;
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<char> block(std::clamp<std::size_t>(static_cast<std::size_t>(info.st_size), kSmallest, kLargest));
  ssize_t got;
  while ((got = getdents64(fd, block.data(), block.size())) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block.data() + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") take(name, entry->d_type);
    }
  }
  close(fd);
}

class DiskRandomFile : public RandomFile {
 public:
  DiskRandomFile(std::string name, int length, int fd, bool cut_records_too)
      : RandomFile(std::move(name), length), fd_(fd), cut_records_too_(cut_records_too) {}
  ~DiskRandomFile() override {
    if (fd_ >= 0) close(fd_);
  }

  std::string Read(long record) override {
    std::string bytes(RecordLength(), '\0');
    if (fd_ < 0) return bytes;
    ssize_t got = pread(fd_, bytes.data(), bytes.size(), Offset(record));
    // A station that grows the file may be half-way through writing this
    // very record: a part only once more is the file's end inside it.
    if (got > 0 && got < static_cast<ssize_t>(bytes.size())) got = pread(fd_, bytes.data(), bytes.size(), Offset(record));
    if (got < 0) throw Error("File " + Name() + ": cannot read record " + std::to_string(record) + ": " + Reason());
    if (!cut_records_too_ && got > 0 && got < static_cast<ssize_t>(bytes.size()))
      throw RecordCutShort(Name(), record, got);
    return bytes;
  }

  void Write(long record, std::string_view bytes) override {
    if (static_cast<int>(bytes.size()) != RecordLength())
      throw Error("File " + Name() + ": record " + std::to_string(record) + " is not " +
                  std::to_string(RecordLength()) + " bytes long");
    if (fd_ < 0) throw Error("File " + Name() + " is open for reading only");
    if (pwrite(fd_, bytes.data(), bytes.size(), Offset(record)) != static_cast<ssize_t>(bytes.size()))
      throw Error("File " + Name() + ": cannot write record " + std::to_string(record) + ": " + Reason());
  }

  void Flush() override {
    if (fd_ >= 0 && fdatasync(fd_) != 0) throw Error("File " + Name() + ": cannot flush: " + Reason());
  }

  std::string ReadRecords(long first, long count) override {
    std::string bytes(static_cast<std::size_t>(count) * RecordLength(), '\0');
    if (fd_ < 0) return bytes;
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t got = pread(fd_, bytes.data() + done, bytes.size() - done, Offset(first) + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0)
        throw Error("File " + Name() + ": cannot read records " + std::to_string(first) + " to " +
                    std::to_string(first + count - 1) + ": " + Reason());
      if (got == 0) break;  // the end of the file: the rest stays zero
      done += static_cast<std::size_t>(got);
    }
    return bytes;
  }

  long RecordCount() override { return static_cast<long>(Size() / RecordLength()); }

  std::uint64_t Size() override {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
  }

 private:
  off_t Offset(long record) const {
    if (record < 1) throw Error("File " + Name() + ": record number " + std::to_string(record) + " is below 1");
    return static_cast<off_t>(record - 1) * RecordLength();
  }
  int fd_;
  bool cut_records_too_;  // Access::kReadAsStored
};

}  // namespace

DiskFileSystem::DiskFileSystem(char current_drive, std::map<char, std::string> drives, std::string current_directory)
    : current_drive_(current_drive), drives_(std::move(drives)), current_directory_(std::move(current_directory)) {}

std::optional<std::string> DiskFileSystem::DriveDirectory(char drive) const {
  if (drive == current_drive_) return current_directory_;
  auto it = drives_.find(drive);
  if (it == drives_.end()) return std::nullopt;
  return it->second;
}

std::string DiskFileSystem::RequireDirectory(const DosName& dos) const {
  auto directory = DriveDirectory(dos.drive);
  if (!directory)
    Fail(dos, std::string("drive ") + dos.drive + " is not mapped; set QOR_DRIVE_" + dos.drive + " to its directory");
  return *directory;
}

namespace {

bool Stamped(std::uint64_t device, std::uint64_t inode, const timespec& changed, const struct stat& info) {
  return device == info.st_dev && inode == info.st_ino && changed.tv_sec == info.st_ctim.tv_sec &&
         changed.tv_nsec == info.st_ctim.tv_nsec;
}

}  // namespace

// Every change of a directory's entries moves its change time, so a
// listing read under the stamp the directory still has is current; one
// read so soon after the directory's last change that a change in the
// same clock tick would not show in the stamp is not kept. Called with
// listings_mutex_ held.
const DiskFileSystem::Listing* DiskFileSystem::HeldListing(const std::string& directory) {
  auto held = listings_.find(directory);
  if (held == listings_.end()) return nullptr;
  struct stat now {};
  const Listing& listing = held->second;
  if (listing.settled && stat(directory.c_str(), &now) == 0 &&
      Stamped(listing.device, listing.inode, listing.changed, now))
    return &listing;
  listings_.erase(held);
  return nullptr;
}

const DiskFileSystem::Listing& DiskFileSystem::ReadListing(const std::string& directory) {
  static const Listing kNoDirectory{0, 0, {}, true, {}, {}};
  struct stat now {};
  if (stat(directory.c_str(), &now) != 0) {
    listings_.erase(directory);
    return kNoDirectory;
  }
  Listing& listing = listings_[directory] = Listing{now.st_dev, now.st_ino, now.st_ctim, false, {}, {}};
  const long settling = SettlingNanoseconds(directory, now.st_ctim);
  timespec read_at {};
  clock_gettime(CLOCK_REALTIME, &read_at);
  // A listing read too soon is read again at the next look-up; a large
  // one takes longer to read than what is left of the settling time, so
  // that is waited out instead.
  if (static_cast<std::size_t>(now.st_size) >= kLargeDirectory && !SettledSince(now.st_ctim, read_at, settling)) {
    const long long left = settling - ((static_cast<long long>(read_at.tv_sec) - now.st_ctim.tv_sec) * kSecond +
                                       (read_at.tv_nsec - now.st_ctim.tv_nsec));
    const timespec pause{static_cast<time_t>(left / kSecond), static_cast<long>(left % kSecond)};
    nanosleep(&pause, nullptr);
    clock_gettime(CLOCK_REALTIME, &read_at);
  }
  listing.first_spellings.reserve(static_cast<std::size_t>(now.st_size) / kBytesPerEntry);
  ReadEntries(directory, now, [&](std::string_view name, unsigned char type) {
    auto [place, first] = listing.first_spellings.try_emplace(UpperCase(name), Spelling{std::string(name), type});
    if (!first) listing.other_spellings.push_back({std::string(name), type});
  });
  struct stat after {};
  listing.settled = stat(directory.c_str(), &after) == 0 && Stamped(now.st_dev, now.st_ino, now.st_ctim, after) &&
                    SettledSince(now.st_ctim, read_at, settling);
  return listing;
}

void DiskFileSystem::ForgetListing(const std::string& directory) {
  std::lock_guard<std::mutex> guard(listings_mutex_);
  listings_.erase(directory);
}

// A current listing decides: a name it does not hold in any case is not
// there, and of several spellings of one name the one asked for wins,
// then upper and lower case, then the first listed. Without one, a name
// there as asked needs none (one lstat); any other is decided by a
// listing read now.
DiskFileSystem::Entry DiskFileSystem::Find(const std::string& directory, const std::string& file_name) {
  std::lock_guard<std::mutex> guard(listings_mutex_);
  const Listing* listing = HeldListing(directory);
  if (!listing) {
    struct stat info {};
    if (lstat((directory + "/" + file_name).c_str(), &info) == 0) return {file_name, true, S_ISREG(info.st_mode)};
    listing = &ReadListing(directory);
  }
  const std::string key = UpperCase(file_name);
  auto found = listing->first_spellings.find(key);
  if (found == listing->first_spellings.end()) return {file_name, false, false};
  std::vector<const Spelling*> spelled = {&found->second};
  for (const Spelling& other : listing->other_spellings)
    if (UpperCase(other.name) == key) spelled.push_back(&other);
  auto entry = [](const Spelling& spelling) { return Entry{spelling.name, true, spelling.type == DT_REG}; };
  for (const std::string& preferred : {file_name, key, LowerCase(file_name)})
    for (const Spelling* spelling : spelled)
      if (spelling->name == preferred) return entry(*spelling);
  return entry(*spelled.front());
}

std::string DiskFileSystem::HostPath(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string directory = RequireDirectory(dos);
  return directory + "/" + Find(directory, dos.FileName()).name;
}

bool DiskFileSystem::Exists(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  auto directory = DriveDirectory(dos.drive);
  return directory && Find(*directory, dos.FileName()).exists;
}

std::optional<std::uint64_t> DiskFileSystem::Size(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  auto directory = DriveDirectory(dos.drive);
  if (!directory) return std::nullopt;
  Entry entry = Find(*directory, dos.FileName());
  struct stat info {};
  if (!entry.exists || lstat((*directory + "/" + entry.name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

// Never more than `largest` bytes in memory, even for a file that grows
// while it is read.
std::string DiskFileSystem::ReadText(std::string_view name, std::uint64_t largest) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string directory = RequireDirectory(dos);
  const Entry entry = Find(directory, dos.FileName());
  int fd = OpenRegular(dos, directory, directory + "/" + entry.name, O_RDONLY, false, entry.regular);
  if (fd < 0) Fail(dos, errno == ENOENT ? "not found" : "cannot be read: " + Reason());
  const auto too_large = [&](std::uint64_t size) {
    close(fd);
    return TooLarge(dos.FileName() + " on drive " + std::string(1, dos.drive), size, largest);
  };
  struct stat info {};
  if (fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > largest) throw too_large(info.st_size);
  std::string content;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got <= 0) continue;
    if (content.size() + static_cast<std::size_t>(got) > largest) throw too_large(content.size() + got);
    content.append(buffer, got);
  }
  int read_error = got < 0 ? errno : 0;
  close(fd);
  if (read_error) {
    errno = read_error;
    Fail(dos, "cannot be read: " + Reason());
  }
  return content;
}

// Only called under the file's rewrite lock: every rewrite holds it while
// its temporary file exists, so one seen now belongs to a rewrite that died.
void DiskFileSystem::RemoveLeftTemporaries(const std::string& directory, const DosName& dos) {
  const std::string prefix = TemporaryPrefix(dos);
  std::vector<std::string> left;
  {
    std::lock_guard<std::mutex> guard(listings_mutex_);
    const Listing* held = HeldListing(directory);
    const Listing& listing = held ? *held : ReadListing(directory);
    for (const auto& [key, spelling] : listing.first_spellings)
      if (IsTemporaryOf(spelling.name, prefix)) left.push_back(spelling.name);
    for (const Spelling& spelling : listing.other_spellings)
      if (IsTemporaryOf(spelling.name, prefix)) left.push_back(spelling.name);
  }
  for (const std::string& entry : left) unlink((directory + "/" + entry).c_str());
}

void DiskFileSystem::ReplaceText(std::string_view name, std::string_view content) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string directory = RequireDirectory(dos);
  RewriteLock turn(directory, dos.Key().substr(2), dos.Key());
  std::string path = directory + "/" + Find(directory, dos.FileName()).name;
  struct stat old {};
  const bool replaces = lstat(path.c_str(), &old) == 0;
  if (replaces && !S_ISREG(old.st_mode)) NotRegular(dos, old.st_mode);
  RemoveLeftTemporaries(directory, dos);

  std::string temporary;
  int fd = OpenTemporary(directory, TemporaryPrefix(dos), temporary);
  ForgetListing(directory);
  if (fd < 0) Fail(dos, "cannot write in its directory: " + Reason());
  if (replaces) {
    struct stat fresh {};
    if (fstat(fd, &fresh) == 0 && fresh.st_gid != old.st_gid) fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // as a member of its group
    fchmod(fd, old.st_mode & 0777);
  } else {
    ShareNewFile(fd, directory);
  }
  if (!ReplaceWithTemporary(fd, temporary, path, content)) Fail(dos, "cannot be written: " + Reason());
  SyncDirectory(directory);
}

std::unique_ptr<RandomFile> DiskFileSystem::OpenRandom(std::string_view name, int record_length, Access access) {
  DosName dos = ParseDosName(name, current_drive_);
  if (record_length < 1) Fail(dos, "record length " + std::to_string(record_length) + " is not usable");
  std::string directory = RequireDirectory(dos);
  Entry entry = Find(directory, dos.FileName());
  const bool create = access == Access::kReadWrite;
  int fd = OpenRegular(dos, directory, directory + "/" + entry.name, create ? O_RDWR : O_RDONLY, create,
                       entry.regular);
  if (create && !entry.exists) ForgetListing(directory);
  if (fd < 0 && !(!create && errno == ENOENT)) Fail(dos, "cannot be opened: " + Reason());
  return std::make_unique<DiskRandomFile>(dos.FileName(), record_length, fd, access == Access::kReadAsStored);
}

void DiskFileSystem::Remove(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string directory = RequireDirectory(dos);
  std::string path = HostPath(name);
  ForgetListing(directory);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) Fail(dos, "cannot be deleted: " + Reason());
}

void DiskFileSystem::MakeShareable(std::string_view name) {
  // Only a regular file of ours: a symbolic link's target is left alone.
  const RegularOpen opened = OpenRegularFile(HostPath(name), O_RDONLY);
  if (opened.fd < 0) return;
  fchmod(opened.fd, (opened.info.st_mode & 07777) | kSharedMode);
  close(opened.fd);
}

void DiskFileSystem::WriteNewFile(std::string_view name, std::string_view content) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string directory = RequireDirectory(dos);
  if (Find(directory, dos.FileName()).exists) Fail(dos, "cannot be made: it is there already");
  const std::string path = directory + "/" + dos.FileName();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kSafeOpen, kSharedMode);
  ForgetListing(directory);
  if (fd < 0) Fail(dos, "cannot be written: " + Reason());
  ShareNewFile(fd, directory);
  const bool written = WriteAll(fd, content) && fdatasync(fd) == 0;
  const int error = errno;
  if (close(fd) == 0 && written) return;
  unlink(path.c_str());
  errno = written ? errno : error;
  Fail(dos, "cannot be written: " + Reason());
}

void EnterDirectory(const std::string& path) {
  std::error_code error;
  std::filesystem::current_path(path, error);
  if (error) throw Error("cannot enter the directory " + path + ": " + error.message());
}

void EnterSharedDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const bool made = fs::create_directories(path, error);
  if (error) throw Error("cannot make the directory " + path + ": " + error.message());
  // A file rewritten by rename needs a directory its writer may write in.
  if (made) fs::permissions(path, fs::perms::group_write | fs::perms::set_gid, fs::perm_options::add, error);
  if (error) throw Error("cannot share the directory " + path + " with the group: " + error.message());
  fs::current_path(path, error);
  if (error) throw Error("cannot enter the directory " + path + ": " + error.message());
}

bool MakeSharedDirectory(const std::string& path) {
  if (mkdir(path.c_str(), kSharedDirectoryMode) != 0) return false;
  const std::string parent = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
  struct stat info {};
  if (GroupWritable(parent) && stat(path.c_str(), &info) == 0)
    chmod(path.c_str(), (info.st_mode & 07777) | (kSharedDirectoryMode & kGroupBits));
  return true;
}

}  // namespace qor::platform
