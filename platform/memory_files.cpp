#include "platform/files.h"

namespace qor::platform {

namespace {

class MemoryRandomFile : public RandomFile {
 public:
  MemoryRandomFile(std::string name, int length, std::string* bytes, bool writable, bool cut_records_too)
      : RandomFile(std::move(name), length), bytes_(bytes), writable_(writable), cut_records_too_(cut_records_too) {}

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
    if (bytes_->size() < offset + bytes.size()) bytes_->resize(offset + bytes.size(), '\0');
    bytes_->replace(offset, bytes.size(), bytes);
  }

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
  long RecordCount() override { return bytes_ ? static_cast<long>(bytes_->size() / RecordLength()) : 0; }
  std::uint64_t Size() override { return bytes_ ? bytes_->size() : 0; }

 private:
  std::size_t Offset(long record) const {
    if (record < 1) throw Error("File " + Name() + ": record number " + std::to_string(record) + " is below 1");
    return static_cast<std::size_t>(record - 1) * RecordLength();
  }
  std::string* bytes_;
  bool writable_;
  bool cut_records_too_;  // Access::kReadAsStored
};

}  // namespace

void MemoryFileSystem::RequireMapped(const DosName& dos) const {
  if (unmapped_.count(dos.drive))
    throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) + ": drive " + dos.drive +
                " is not mapped; set QOR_DRIVE_" + dos.drive + " to its directory");
}

bool MemoryFileSystem::Exists(std::string_view name) { return Size(name).has_value(); }

std::optional<std::uint64_t> MemoryFileSystem::Size(std::string_view name) {
  DosName dos = Parse(name);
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
  if (record_length < 1)
    throw Error("File " + dos.FileName() + ": record length " + std::to_string(record_length) + " is not usable");
  std::string* bytes = nullptr;
  if (access == Access::kReadWrite) {
    bytes = &files_[dos.Key()];
  } else if (auto it = files_.find(dos.Key()); it != files_.end()) {
    bytes = &it->second;
  }
  return std::make_unique<MemoryRandomFile>(dos.FileName(), record_length, bytes, access == Access::kReadWrite,
                                            access == Access::kReadAsStored);
}

void MemoryFileSystem::Remove(std::string_view name) { files_.erase(Parse(name).Key()); }

std::string MemoryFileSystem::HostPath(std::string_view name) { return "memory/" + Parse(name).Key(); }

std::string& MemoryFileSystem::Bytes(std::string_view name) { return files_[Parse(name).Key()]; }

}  // namespace qor::platform
