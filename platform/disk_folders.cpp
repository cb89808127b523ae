// The folders of DiskFileSystem: directories below the current drive's
// directory, each looked at with lstat and opened without following a
// symbolic link, so that a folder planted as a link to elsewhere is
// refused rather than written into.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_writes.h"
#include "platform/files.h"
#include "platform/regular_files.h"

namespace qor::platform {

namespace {

std::string Reason() { return std::strerror(errno); }

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : "/") + name;
  return joined;
}

std::string ParentOf(const std::string& directory) { return directory.substr(0, directory.rfind('/')); }

// The open directory, never through a symbolic link; -1 with errno.
int OpenDirectory(const std::string& directory) {
  return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entries of an open directory that `keep` takes, "." and ".." never;
// the descriptor is closed.
template <class Keep>
std::vector<std::string> Entries(int fd, Keep keep) {
  std::vector<std::string> names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && keep(dirfd(dir), name)) names.push_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

std::string DiskFileSystem::FolderDirectory(std::string_view path, bool must_exist) const {
  const std::vector<std::string> names = ParseFolderPath(path);
  std::string directory = current_directory_;
  for (std::size_t i = 0; i < names.size(); ++i) {
    directory += "/" + names[i];
    struct stat info {};
    if (lstat(directory.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode))
        throw Error("Folder " + Joined({names.begin(), names.begin() + i + 1}) + " is " + KindOf(info.st_mode) +
                    ", not a folder; it is not used");
    } else if (must_exist) {
      throw Error("Folder " + std::string(path) + " is not there");
    }
  }
  return directory;
}

std::vector<std::string> DiskFileSystem::Folders(std::string_view parent) {
  const int fd = OpenDirectory(FolderDirectory(parent, false));
  if (fd < 0) return {};
  std::vector<std::string> names = Entries(fd, [](int dir, const std::string& name) {
    struct stat info {};
    return fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
  });
  std::sort(names.begin(), names.end());
  return names;
}

bool DiskFileSystem::MakeFolder(std::string_view path) {
  const std::vector<std::string> names = ParseFolderPath(path);
  FolderDirectory(path, false);  // nothing but folders on the way
  std::string directory = current_directory_;
  bool made = false;
  for (const std::string& name : names) {
    directory += "/" + name;
    made = MakeSharedDirectory(directory);
    if (!made && errno != EEXIST) throw Error("Folder " + std::string(path) + " cannot be made: " + Reason());
    // Its entry on the disk before anything is written into it: a kept
    // month renamed into place must not vanish with a HISTORY the disk
    // never had.
    if (made) SyncDirectory(ParentOf(directory));
  }
  // Another station may have made it meanwhile as something else.
  FolderDirectory(path, true);
  return made;
}

bool DiskFileSystem::RenameFolder(std::string_view from, std::string_view to) {
  const std::string old_directory = FolderDirectory(from, true);
  const std::string new_directory = FolderDirectory(to, false);
  // The folder's own entries first, so that a crash after the rename
  // cannot bring it back without them.
  SyncDirectory(old_directory);
  if (rename(old_directory.c_str(), new_directory.c_str()) != 0) {
    if (errno == EEXIST || errno == ENOTEMPTY) return false;
    throw Error("Folder " + std::string(from) + " cannot be renamed to " + std::string(to) +
                ": " + Reason());
  }
  SyncDirectory(ParentOf(new_directory));
  if (ParentOf(old_directory) != ParentOf(new_directory)) SyncDirectory(ParentOf(old_directory));
  return true;
}

void DiskFileSystem::RemoveFolder(std::string_view path) {
  const std::string directory = FolderDirectory(path, false);
  const std::string folder(path);  // checked by FolderDirectory
  const int fd = OpenDirectory(directory);
  if (fd < 0 && errno == ENOENT) return;
  if (fd < 0) throw Error("Folder " + folder + " cannot be removed: " + Reason());
  std::string fault;
  Entries(fd, [&](int dir, const std::string& name) {
    if (unlinkat(dir, name.c_str(), 0) != 0 && fault.empty()) fault = name + ": " + Reason();
    return false;
  });
  if (fault.empty() && rmdir(directory.c_str()) != 0 && errno != ENOENT) fault = Reason();
  if (!fault.empty()) throw Error("Folder " + folder + " cannot be removed: " + fault);
  SyncDirectory(ParentOf(directory));
}

std::unique_ptr<FileSystem> DiskFileSystem::Folder(std::string_view path) {
  const std::string directory = FolderDirectory(path, true);
  std::map<char, std::string> every_drive;
  for (char drive = 'A'; drive <= 'Z'; ++drive) every_drive[drive] = directory;
  return std::make_unique<DiskFileSystem>(current_drive_, std::move(every_drive), directory);
}

}  // namespace qor::platform
