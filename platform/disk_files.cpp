#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace qor::platform {

namespace {

constexpr mode_t kSharedMode = 0660;

std::string Reason() { return std::strerror(errno); }

// 0660 less the user's umask, as open() would give a new file.
mode_t SharedModeAfterUmask() {
  static const mode_t mask = [] {
    mode_t current = umask(0);
    umask(current);
    return current;
  }();
  return kSharedMode & ~mask;
}

[[noreturn]] void Fail(const DosName& dos, const std::string& what) {
  throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": " + what);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The existing entry of the directory that matches the name in any case,
// or the name as spelled when there is none.
std::string FindEntry(const std::string& directory, const std::string& file_name) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return file_name;
  std::string found = file_name;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name == file_name) {
      found = file_name;
      break;
    }
    if (SameIgnoringCase(entry->d_name, file_name)) found = entry->d_name;
  }
  closedir(dir);
  return found;
}

class DiskRandomFile : public RandomFile {
 public:
  DiskRandomFile(std::string name, int length, int fd) : RandomFile(std::move(name), length), fd_(fd) {}
  ~DiskRandomFile() override {
    if (fd_ >= 0) close(fd_);
  }

  std::string Read(long record) override {
    std::string bytes(RecordLength(), '\0');
    if (fd_ < 0) return bytes;
    ssize_t got = pread(fd_, bytes.data(), bytes.size(), Offset(record));
    if (got < 0) throw Error("File " + Name() + ": cannot read record " + std::to_string(record) + ": " + Reason());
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

  long RecordCount() override {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return 0;
    return static_cast<long>(info.st_size / RecordLength());
  }

 private:
  off_t Offset(long record) const {
    if (record < 1) throw Error("File " + Name() + ": record number " + std::to_string(record) + " is below 1");
    return static_cast<off_t>(record - 1) * RecordLength();
  }
  int fd_;
};

}  // namespace

DiskFileSystem::DiskFileSystem(char current_drive, std::map<char, std::string> drives)
    : current_drive_(current_drive), drives_(std::move(drives)) {}

std::optional<std::string> DiskFileSystem::DriveDirectory(char drive) const {
  if (drive == current_drive_) return std::string(".");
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

std::string DiskFileSystem::HostPath(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string directory = RequireDirectory(dos);
  return directory + "/" + FindEntry(directory, dos.FileName());
}

bool DiskFileSystem::Exists(std::string_view name) { return Size(name).has_value(); }

std::optional<std::uint64_t> DiskFileSystem::Size(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  auto directory = DriveDirectory(dos.drive);
  if (!directory) return std::nullopt;
  struct stat info {};
  std::string path = *directory + "/" + FindEntry(*directory, dos.FileName());
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::string DiskFileSystem::ReadText(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string path = HostPath(name);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(dos, errno == ENOENT ? "not found" : "cannot be read: " + Reason());
  std::string content;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, got);
  int read_error = got < 0 ? errno : 0;
  close(fd);
  if (read_error) {
    errno = read_error;
    Fail(dos, "cannot be read: " + Reason());
  }
  return content;
}

void DiskFileSystem::ReplaceText(std::string_view name, std::string_view content) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string path = HostPath(name);
  std::string directory = RequireDirectory(dos);
  std::string temporary = directory + "/.tmp." + dos.Key().substr(2) + "." + std::to_string(getpid()) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail(dos, "cannot write in its directory: " + Reason());
  fchmod(fd, SharedModeAfterUmask());
  bool written = true;
  for (std::size_t done = 0; done < content.size() && written;) {
    ssize_t put = write(fd, content.data() + done, content.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else {
      if (put == 0) errno = EIO;
      written = false;
    }
  }
  written = written && fsync(fd) == 0;
  int error = errno;
  close(fd);
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    if (written) error = errno;
    unlink(temporary.c_str());
    errno = error;
    Fail(dos, "cannot be written: " + Reason());
  }
  // The new name must reach the disk as well, or a crash after a save
  // could bring the old content back.
  int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

std::unique_ptr<RandomFile> DiskFileSystem::OpenRandom(std::string_view name, int record_length, Access access) {
  DosName dos = ParseDosName(name, current_drive_);
  if (record_length < 1) Fail(dos, "record length " + std::to_string(record_length) + " is not usable");
  std::string path = HostPath(name);
  int flags = access == Access::kRead ? O_RDONLY : O_RDWR | O_CREAT;
  int fd = open(path.c_str(), flags | O_CLOEXEC, kSharedMode);
  if (fd < 0 && !(access == Access::kRead && errno == ENOENT))
    Fail(dos, "cannot be opened: " + Reason());
  return std::make_unique<DiskRandomFile>(dos.FileName(), record_length, fd);
}

void DiskFileSystem::Remove(std::string_view name) {
  DosName dos = ParseDosName(name, current_drive_);
  std::string path = HostPath(name);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) Fail(dos, "cannot be deleted: " + Reason());
}

void DiskFileSystem::MakeShareable(std::string_view name) {
  std::string path = HostPath(name);
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) chmod(path.c_str(), (info.st_mode & 07777) | kSharedMode);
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

}  // namespace qor::platform
