#pragma once
// Files by DOS name: an 8.3 name with an optional drive letter ("F:QdP1.Mas").
// The current drive is the working directory; another drive L is the
// directory of the setting QOR_DRIVE_L. Lookup ignores case; a new file
// takes the spelling the program uses. Nothing is kept open between calls
// except a RandomFile while its owner holds it.

#include <time.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/errors.h"

namespace qor::platform {

struct DosName {
  char drive = 'C';
  std::string base;       // 1 to 8 characters, spelled as given
  std::string extension;  // 0 to 3 characters
  bool has_dot = false;   // "TCALL." keeps its dot
  std::string FileName() const;  // base + "." + extension, as given
  std::string Key() const;       // "F:QDP1.MAS": the same file whatever the case
};

// Throws Error naming the name and what is wrong with it.
DosName ParseDosName(std::string_view name, char current_drive);

class RandomFile {
 public:
  virtual ~RandomFile() = default;
  // Record n (from 1) at offset (n - 1) x length; past the end: zero bytes.
  virtual std::string Read(long record) = 0;
  // Records `first` to `first + count - 1` in one read, `count` x length
  // bytes, as far as the file holds them and zero bytes past its end (a
  // record the file holds in part included, whatever the access).
  virtual std::string ReadRecords(long first, long count) = 0;
  // The open file's size in bytes now.
  virtual std::uint64_t Size() = 0;
  // Writes exactly one record; past the end the file grows.
  virtual void Write(long record, std::string_view bytes) = 0;
  // Makes what was written reach the file server.
  virtual void Flush() = 0;
  virtual long RecordCount() = 0;
  int RecordLength() const { return length_; }
  const std::string& Name() const { return name_; }

 protected:
  RandomFile(std::string name, int length) : name_(std::move(name)), length_(length) {}

 private:
  std::string name_;
  int length_;
};

// kReadAsStored reads as kRead does, but a record the file holds only in
// part (the file ends inside it) reads as far as it goes, zero-padded,
// instead of being refused as damaged: for the tools that copy or check
// files as they stand.
enum class Access { kRead, kReadWrite, kReadAsStored };

// The most bytes a file read whole may hold unless its reader says less.
inline constexpr std::uint64_t kLargestWholeRead = 1 << 20;

// A file larger than its kind may be (a sparse file of gigabytes, made by
// one truncate): it is not read. The message names the file and its size.
class FileTooLarge : public Error {
 public:
  using Error::Error;
};
// `file` as a message names it ("QdP1.Mas on drive C"): "File QdP1.Mas on
// drive C: is 3221225472 bytes, more than the 75712 it may hold; it is not
// read".
inline FileTooLarge TooLarge(std::string_view file, std::uint64_t size, std::uint64_t largest) {
  return FileTooLarge("File " + std::string(file) + ": is " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(largest) + " it may hold; it is not read");
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual char CurrentDrive() const = 0;
  // Whether the drive letter has a directory here (the current drive
  // always has).
  virtual bool MapsDrive(char drive) const = 0;
  // Neither keeps the file open. An unmapped drive has no files. Whatever
  // is there under the name exists; only a regular file has a size, and
  // only a regular file is read or written: anything else in its place (a
  // symbolic link, a FIFO, a directory) is refused with an Error naming
  // it, at once and without being followed or opened.
  virtual bool Exists(std::string_view name) = 0;
  virtual std::optional<std::uint64_t> Size(std::string_view name) = 0;
  // The whole content; Error when the file is missing or unreadable, and
  // FileTooLarge, with nothing read, when it holds more than `largest`
  // bytes: a file read whole is a small text.
  virtual std::string ReadText(std::string_view name, std::uint64_t largest) = 0;
  std::string ReadText(std::string_view name) { return ReadText(name, kLargestWholeRead); }
  // Rewrites the file as a whole: a reader meets the old or the new
  // content, never a part. The new file keeps the mode and group of the
  // old one.
  virtual void ReplaceText(std::string_view name, std::string_view content) = 0;
  // kRead of a missing file reads as empty; kReadWrite creates it.
  virtual std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) = 0;
  virtual void Remove(std::string_view name) = 0;
  // Gives the file the mode every station's user can share (0660).
  virtual void MakeShareable(std::string_view name) = 0;
  // Where the file lives on this machine, existing or not.
  virtual std::string HostPath(std::string_view name) = 0;
  // Makes a new file with the content, flushed to the disk: for a folder
  // no station works in (a kept month being written). Error naming the
  // file when it is there already or cannot be written whole, and then no
  // part of it is left.
  virtual void WriteNewFile(std::string_view name, std::string_view content) = 0;

  // Folders inside the current drive's directory, for copies of its files
  // kept apart from the installation's own ("HISTORY/2026-01"); a folder
  // path is checked by ParseFolderPath. Only a real folder is one: a
  // symbolic link or anything else in its place is refused with an Error
  // naming it, never followed.
  // The folders in `parent`, in byte order of their names; none when it
  // is not there.
  virtual std::vector<std::string> Folders(std::string_view parent) = 0;
  // Makes the folder, and the folders it is in where they are missing,
  // shared with the group as the directory is. False, changing nothing,
  // when the folder is there already; Error naming it when it cannot be
  // made.
  virtual bool MakeFolder(std::string_view path) = 0;
  // Gives a folder its new path once every file in it reached the disk.
  // False, changing nothing, when a folder with files is there already.
  virtual bool RenameFolder(std::string_view from, std::string_view to) = 0;
  // Removes the folder and the files in it; nothing when it is not there.
  virtual void RemoveFolder(std::string_view path) = 0;
  // The files of a folder that is there, by DOS name: every drive letter
  // names the folder, so a file table's names find their files in it.
  virtual std::unique_ptr<FileSystem> Folder(std::string_view path) = 0;
};

// The names of a folder path: one or more names joined by "/", each of
// letters, digits, "-", "_" and ".", but not "." or ".."; Error naming the
// path otherwise. No path leaves the current drive's directory.
std::vector<std::string> ParseFolderPath(std::string_view path);

// The real files, under the drive directories of the settings. A new file
// is 0660 less the umask, and group writable whenever its directory is.
// A name is looked up in a listing of its directory, read when a name is
// first not there as spelled and read again only when that happens after
// the directory has changed (its stamp, one stat per look-up): a name the
// listing does not hold in any case is not there. Whole-file rewrites of
// one file take turns through a byte of its lock file (record_locks.h),
// and remove the temporary files that rewrites killed half-way left
// behind.
class DiskFileSystem : public FileSystem {
 public:
  // The current drive's directory is the working directory, or
  // `current_directory` where one process works in several installations.
  DiskFileSystem(char current_drive, std::map<char, std::string> drives, std::string current_directory = ".");
  char CurrentDrive() const override { return current_drive_; }
  bool MapsDrive(char drive) const override { return DriveDirectory(drive).has_value(); }
  bool Exists(std::string_view name) override;
  std::optional<std::uint64_t> Size(std::string_view name) override;
  using FileSystem::ReadText;
  std::string ReadText(std::string_view name, std::uint64_t largest) override;
  void ReplaceText(std::string_view name, std::string_view content) override;
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override;
  void Remove(std::string_view name) override;
  void MakeShareable(std::string_view name) override;
  std::string HostPath(std::string_view name) override;
  void WriteNewFile(std::string_view name, std::string_view content) override;
  std::vector<std::string> Folders(std::string_view parent) override;
  bool MakeFolder(std::string_view path) override;
  bool RenameFolder(std::string_view from, std::string_view to) override;
  void RemoveFolder(std::string_view path) override;
  std::unique_ptr<FileSystem> Folder(std::string_view path) override;

 private:
  // The folder's directory on this machine; Error when anything but a
  // directory is in its place, or in the place of a folder it is in.
  std::string FolderDirectory(std::string_view path, bool must_exist) const;
  // An entry's spelling in the directory and its type as the listing gave
  // it (DT_REG, or DT_UNKNOWN where the file system does not say).
  struct Spelling {
    std::string name;
    unsigned char type;
  };
  // A directory's entries by upper-case name, and the stamp of the
  // directory they were read under.
  struct Listing {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    timespec changed{};
    bool settled = false;  // read long enough after its last change that a later change shows in the stamp
    std::unordered_map<std::string, Spelling> first_spellings;  // by upper-case name
    std::vector<Spelling> other_spellings;  // of names listed already in another case: seldom any
  };
  struct Entry {
    std::string name;  // as spelled in the directory, or as asked when missing
    bool exists;
    bool regular;  // the listing says it is a regular file
  };
  std::optional<std::string> DriveDirectory(char drive) const;
  std::string RequireDirectory(const DosName& dos) const;
  Entry Find(const std::string& directory, const std::string& file_name);
  const Listing* HeldListing(const std::string& directory);
  const Listing& ReadListing(const std::string& directory);
  void ForgetListing(const std::string& directory);
  void RemoveLeftTemporaries(const std::string& directory, const DosName& dos);
  char current_drive_;
  std::map<char, std::string> drives_;
  std::string current_directory_;
  std::mutex listings_mutex_;
  std::map<std::string, Listing> listings_;  // by directory
};

// Makes the directory (and its parents) for an installation that every
// station's user of the shop's group shares: a new directory is group
// writable with the setgid bit, so new files take its group. Then makes it
// the working directory. Throws Error saying which step failed.
void EnterSharedDirectory(const std::string& path);

// Makes a directory that is there the working directory, changing nothing
// in it (the data checker). Throws Error saying why it cannot.
void EnterDirectory(const std::string& path);

// Makes a directory inside an installation directory: 0770 less the
// umask, and group writable when its parent is (the kernel passes the
// parent's setgid bit on). False with errno when it cannot be made.
bool MakeSharedDirectory(const std::string& path);

// OpenRandom, refusing (FileTooLarge) a file that holds more than
// `largest` bytes: a file past its largest sane size is not used.
inline std::unique_ptr<RandomFile> OpenRandomUpTo(FileSystem& files, std::string_view name, int record_length,
                                                  Access access, std::uint64_t largest) {
  std::unique_ptr<RandomFile> file = files.OpenRandom(name, record_length, access);
  if (const std::uint64_t size = file->Size(); size > largest) throw TooLarge(name, size, largest);
  return file;
}

// For tests: files in memory, every drive mapped.
class MemoryFileSystem : public FileSystem {
 public:
  // kEach: every drive a directory of its own; kAllInOne: every drive
  // letter names the same files, as in a folder's files.
  enum class Drives { kEach, kAllInOne };
  explicit MemoryFileSystem(char current_drive = 'C', Drives drives = Drives::kEach)
      : current_drive_(current_drive), all_in_one_(drives == Drives::kAllInOne) {}
  char CurrentDrive() const override { return current_drive_; }
  bool MapsDrive(char drive) const override { return unmapped_.count(drive) == 0; }
  bool Exists(std::string_view name) override;
  std::optional<std::uint64_t> Size(std::string_view name) override;
  using FileSystem::ReadText;
  std::string ReadText(std::string_view name, std::uint64_t largest) override;
  void ReplaceText(std::string_view name, std::string_view content) override;
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override;
  void Remove(std::string_view name) override;
  void MakeShareable(std::string_view) override {}
  std::string HostPath(std::string_view name) override;
  void WriteNewFile(std::string_view name, std::string_view content) override;
  std::vector<std::string> Folders(std::string_view parent) override;
  bool MakeFolder(std::string_view path) override;
  bool RenameFolder(std::string_view from, std::string_view to) override;
  void RemoveFolder(std::string_view path) override;
  std::unique_ptr<FileSystem> Folder(std::string_view path) override;

  // Direct access to a file's bytes by DOS name, for fixtures.
  std::string& Bytes(std::string_view name);
  // Drives listed here behave as unmapped.
  void Unmap(char drive) { unmapped_[drive] = true; }

 private:
  DosName Parse(std::string_view name) const;
  void RequireMapped(const DosName& dos) const;
  char current_drive_;
  bool all_in_one_;
  std::map<std::string, std::string> files_;  // by DosName::Key()
  std::map<char, bool> unmapped_;
  std::map<std::string, std::unique_ptr<MemoryFileSystem>> folders_;  // by path, every folder in the path its own entry
};

}  // namespace qor::platform
