/*
 * Keeps a file system in memory: a file is a string in files_ under the key of its parsed DOS
 * name, and a folder is another MemoryFileSystem in folders_ under its full path, with nested
 * folders side by side in that one map. Names pass through Parse, and calls that read or write
 * content then check that the drive is mapped. Open random files and folder handles own no content
 * but refer to the map entries, so changes show at once through every handle, and an entry must
 * stay in its map while a handle to it is in use.
 */
#include "platform/files.h"

namespace qor::platform {

namespace {

// An open file as a view of the file system's string, without a buffer, which is why Flush has
// nothing to do. bytes_ is null when a file opened for reading was not there: it then reads as
// zero bytes and counts no records.
class MemoryRandomFile : public RandomFile {
 public:
  MemoryRandomFile(std::string name, int length, std::string* bytes, bool writable, bool cut_records_too)
      : RandomFile(std::move(name), length), bytes_(bytes), writable_(writable), cut_records_too_(cut_records_too) {}

  // A record past the end reads as zero bytes; one cut short by the end throws, or is filled up
  // with zeros under kReadAsStored. With 200 bytes and records of 128, record 2 has 72 bytes left
  // and is cut short, while record 3 starts at 256 and is all zeros.
  std::string Read(long record) override {
    std::string out(RecordLength(), '\0');
    std::size_t offset = Offset(record);
    if (bytes_ && offset < bytes_->size()) {
      std::size_t n = std::min<std::size_t>(RecordLength(), bytes_->size() - offset);
      if (n < out.size() && !cut_records_too_) throw RecordCutShort(Name(), record, static_cast<long>(n));
      out.replace(0, n, bytes_->substr(offset, n));
    }
    return out;
  }

  void Write(long record, std::string_view bytes) override {
    if (static_cast<int>(bytes.size()) != RecordLength())
      throw Error("File " + Name() + ": record " + std::to_string(record) + " is not " +
                  std::to_string(RecordLength()) + " bytes long");
    if (!writable_ || !bytes_) throw Error("File " + Name() + " is open for reading only");
    std::size_t offset = Offset(record);
    // Writing past the end fills the gap with zeros: record 3 of 128 bytes, written to an empty
    // file, makes it 384 bytes long.
    if (bytes_->size() < offset + bytes.size()) bytes_->resize(offset + bytes.size(), '\0');
    bytes_->replace(offset, bytes.size(), bytes);
  }

  // Unlike Read, this fills a cut record with zeros in every access mode. The count must not be
  // negative, as it would turn into a huge size.
  std::string ReadRecords(long first, long count) override {
    std::string out(static_cast<std::size_t>(count) * RecordLength(), '\0');
    const std::size_t offset = Offset(first);
    if (bytes_ && offset < bytes_->size()) {
      const std::size_t n = std::min(out.size(), bytes_->size() - offset);
      out.replace(0, n, *bytes_, offset, n);
    }
    return out;
  }

  void Flush() override {}
  // Counts whole records only: 300 bytes in records of 128 are 2.
  long RecordCount() override { return bytes_ ? static_cast<long>(bytes_->size() / RecordLength()) : 0; }
  std::uint64_t Size() override { return bytes_ ? bytes_->size() : 0; }

 private:
  // Records count from 1. Without the check, record 0 would wrap round to a huge offset.
  std::size_t Offset(long record) const {
    if (record < 1) throw Error("File " + Name() + ": record number " + std::to_string(record) + " is below 1");
    return static_cast<std::size_t>(record - 1) * RecordLength();
  }
  std::string* bytes_;
  bool writable_;
  bool cut_records_too_;  // Access::kReadAsStored
};

}  // namespace

DosName MemoryFileSystem::Parse(std::string_view name) const {
  DosName dos = ParseDosName(name, current_drive_);
  // Every drive letter then means the current drive, so a name finds the same file whichever drive
  // it gives.
  if (all_in_one_) dos.drive = current_drive_;
  return dos;
}

void MemoryFileSystem::RequireMapped(const DosName& dos) const {
  if (unmapped_.count(dos.drive))
    throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": drive " + dos.drive +
                " is not mapped; set QOR_DRIVE_" + dos.drive + " to its directory");
}

bool MemoryFileSystem::Exists(std::string_view name) { return Size(name).has_value(); }

std::optional<std::uint64_t> MemoryFileSystem::Size(std::string_view name) {
  DosName dos = Parse(name);
  // An unmapped drive has no files here, so Exists answers false, where reading or writing throws.
  if (unmapped_.count(dos.drive)) return std::nullopt;
  auto it = files_.find(dos.Key());
  if (it == files_.end()) return std::nullopt;
  return it->second.size();
}

std::string MemoryFileSystem::ReadText(std::string_view name, std::uint64_t largest) {
  DosName dos = Parse(name);
  RequireMapped(dos);
  auto it = files_.find(dos.Key());
  if (it == files_.end()) throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": not found");
  // A file of exactly `largest` bytes is still read.
  if (it->second.size() > largest)
    throw TooLarge(dos.FileName() + " on drive " + std::string(1, dos.drive), it->second.size(), largest);
  return it->second;
}

void MemoryFileSystem::ReplaceText(std::string_view name, std::string_view content) {
  DosName dos = Parse(name);
  RequireMapped(dos);
  files_[dos.Key()] = std::string(content);
}

std::unique_ptr<RandomFile> MemoryFileSystem::OpenRandom(std::string_view name, int record_length, Access access) {
  DosName dos = Parse(name);
  RequireMapped(dos);
  // Comes before the map is touched, so a refused opening makes no file; RecordCount also divides
  // by this length.
  if (record_length < 1)
    throw Error("File " + dos.FileName() + ": record length " + std::to_string(record_length) + " is not usable");
  std::string* bytes = nullptr;
  if (access == Access::kReadWrite) {
    // Opening for writing makes a missing file, empty; opening for reading leaves the map as it
    // is.
    bytes = &files_[dos.Key()];
  } else if (auto it = files_.find(dos.Key()); it != files_.end()) {
    bytes = &it->second;
  }
  return std::make_unique<MemoryRandomFile>(dos.FileName(), record_length, bytes, access == Access::kReadWrite,
                                            access == Access::kReadAsStored);
}

// A missing file or an unmapped drive is no error here.
void MemoryFileSystem::Remove(std::string_view name) { files_.erase(Parse(name).Key()); }

std::string MemoryFileSystem::HostPath(std::string_view name) { return "memory/" + Parse(name).Key(); }

void MemoryFileSystem::WriteNewFile(std::string_view name, std::string_view content) {
  DosName dos = Parse(name);
  RequireMapped(dos);
  // emplace leaves an existing file's content alone and reports false, so looking and making are
  // one step.
  if (!files_.emplace(dos.Key(), content).second)
    throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": is there already");
}

namespace {

// The path as given, once ParseFolderPath has taken it: "HISTORY/2026-01".
std::string CheckedFolderPath(std::string_view path) {
  ParseFolderPath(path);
  return std::string(path);
}

// The slash after the folder's name keeps "HISTORY2/A" out of "HISTORY", and a folder is not
// inside itself.
bool Inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

std::vector<std::string> MemoryFileSystem::Folders(std::string_view parent) {
  const std::string folder = CheckedFolderPath(parent);
  std::vector<std::string> names;
  // Lists direct children by their last name: "HISTORY" gives "2026-01" for "HISTORY/2026-01" but
  // skips "HISTORY/2026-01/A".
  for (const auto& [path, files] : folders_)
    if (Inside(path, folder) && path.find('/', folder.size() + 1) == std::string::npos)
      names.push_back(path.substr(folder.size() + 1));
  return names;
}

bool MemoryFileSystem::MakeFolder(std::string_view path) {
  const std::string folder = CheckedFolderPath(path);
  if (folders_.count(folder)) return false;
  // Makes the missing folders above first: for "A/B/C" it looks at "A", then "A/B".
  for (std::size_t slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1))
    if (!folders_.count(folder.substr(0, slash)))
      folders_[folder.substr(0, slash)] = std::make_unique<MemoryFileSystem>(current_drive_, Drives::kAllInOne);
  folders_[folder] = std::make_unique<MemoryFileSystem>(current_drive_, Drives::kAllInOne);
  return true;
}

bool MemoryFileSystem::RenameFolder(std::string_view from, std::string_view to) {
  const std::string old_path = CheckedFolderPath(from), new_path = CheckedFolderPath(to);
  if (!folders_.count(old_path)) throw Error("Folder " + old_path + " cannot be renamed: it is not there");
  if (folders_.count(new_path)) return false;
  // The paths are collected first, because moving entries while looping over the map would upset
  // the loop.
  std::vector<std::string> moving;
  for (const auto& [path, files] : folders_)
    if (path == old_path || Inside(path, old_path)) moving.push_back(path);
  for (const std::string& path : moving) {
    // Moves the entry without copying its file system, so open folder handles stay good. From "A"
    // to "B", "A/X" becomes "B" plus "/X".
    auto node = folders_.extract(path);
    node.key() = new_path + path.substr(old_path.size());
    folders_.insert(std::move(node));
  }
  return true;
}

// Only inner folders stop a removal: files in the folder go with it, and a missing folder is no
// error.
void MemoryFileSystem::RemoveFolder(std::string_view path) {
  const std::string folder = CheckedFolderPath(path);
  for (const auto& [inner, files] : folders_)
    if (Inside(inner, folder)) throw Error("Folder " + folder + " cannot be removed: it holds the folder " + inner);
  folders_.erase(folder);
}

namespace {

// A folder's files, kept by the file system the folder is in.
class FolderFiles : public FileSystem {
 public:
  explicit FolderFiles(FileSystem& files) : files_(files) {}
  char CurrentDrive() const override { return files_.CurrentDrive(); }
  bool MapsDrive(char drive) const override { return files_.MapsDrive(drive); }
  bool Exists(std::string_view name) override { return files_.Exists(name); }
  std::optional<std::uint64_t> Size(std::string_view name) override { return files_.Size(name); }
  using FileSystem::ReadText;
  std::string ReadText(std::string_view name, std::uint64_t largest) override { return files_.ReadText(name, largest); }
  void ReplaceText(std::string_view name, std::string_view content) override { files_.ReplaceText(name, content); }
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, int record_length, Access access) override {
    return files_.OpenRandom(name, record_length, access);
  }
  void Remove(std::string_view name) override { files_.Remove(name); }
  void MakeShareable(std::string_view name) override { files_.MakeShareable(name); }
  std::string HostPath(std::string_view name) override { return files_.HostPath(name); }
  void WriteNewFile(std::string_view name, std::string_view content) override { files_.WriteNewFile(name, content); }
  std::vector<std::string> Folders(std::string_view parent) override { return files_.Folders(parent); }
  bool MakeFolder(std::string_view path) override { return files_.MakeFolder(path); }
  bool RenameFolder(std::string_view from, std::string_view to) override { return files_.RenameFolder(from, to); }
  void RemoveFolder(std::string_view path) override { files_.RemoveFolder(path); }
  std::unique_ptr<FileSystem> Folder(std::string_view path) override { return files_.Folder(path); }

 private:
  FileSystem& files_;
};

}  // namespace

std::unique_ptr<FileSystem> MemoryFileSystem::Folder(std::string_view path) {
  const std::string folder = CheckedFolderPath(path);
  auto it = folders_.find(folder);
  if (it == folders_.end()) throw Error("Folder " + folder + " is not there");
  return std::make_unique<FolderFiles>(*it->second);
}

// Makes the file, empty, when it is missing.
std::string& MemoryFileSystem::Bytes(std::string_view name) { return files_[Parse(name).Key()]; }

}  // namespace qor::platform
