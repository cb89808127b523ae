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

#include "platform/errors.h"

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
  // The whole content; Error when the file is missing or unreadable.
  virtual std::string ReadText(std::string_view name) = 0;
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
};

// The real files, under the drive directories of the settings. A new file
// is 0660 less the umask, and group writable whenever its directory is.
// A name is looked up in a listing of its directory, read when a name is
// first not there as spelled and read again only when that happens after
// the directory has changed (its stamp, one stat per look-up): a name the
// listing does not hold in any case is not there. Whole-file rewrites of one file take turns through a byte of its
// lock file (record_locks.h), and remove the temporary files that
// rewrites killed half-way left behind.
class DiskFileSystem : public FileSystem {
 public:
  DiskFileSystem(char current_drive, std::map<char, std::string> drives);
  char CurrentDrive() const override { return current_drive_; }
  bool MapsDrive(char drive) const override { return DriveDirectory(drive).has_value(); }
  bool Exists(std::string_view name) override;
  std::optional<std::uint64_t> Size(std::string_view name) override;
  std::string ReadText(std::string_view name) override;
  void ReplaceText(std::string_view name, std::string_view content) override;
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override;
  void Remove(std::string_view name) override;
  void MakeShareable(std::string_view name) override;
  std::string HostPath(std::string_view name) override;

 private:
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

// For tests: files in memory, every drive mapped.
class MemoryFileSystem : public FileSystem {
 public:
  explicit MemoryFileSystem(char current_drive = 'C') : current_drive_(current_drive) {}
  char CurrentDrive() const override { return current_drive_; }
  bool MapsDrive(char drive) const override { return unmapped_.count(drive) == 0; }
  bool Exists(std::string_view name) override;
  std::optional<std::uint64_t> Size(std::string_view name) override;
  std::string ReadText(std::string_view name) override;
  void ReplaceText(std::string_view name, std::string_view content) override;
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override;
  void Remove(std::string_view name) override;
  void MakeShareable(std::string_view) override {}
  std::string HostPath(std::string_view name) override;

  // Direct access to a file's bytes by DOS name, for fixtures.
  std::string& Bytes(std::string_view name);
  // Drives listed here behave as unmapped.
  void Unmap(char drive) { unmapped_[drive] = true; }

 private:
  DosName Parse(std::string_view name) const { return ParseDosName(name, current_drive_); }
  void RequireMapped(const DosName& dos) const;
  char current_drive_;
  std::map<std::string, std::string> files_;  // by DosName::Key()
  std::map<char, bool> unmapped_;
};

}  // namespace qor::platform
