#include "platform/faulty_files.h"

namespace qor::platform {

namespace {

class FaultyRandomFile : public RandomFile {
 public:
  FaultyRandomFile(FaultyFileSystem& faults, std::unique_ptr<RandomFile> inner)
      : RandomFile(inner->Name(), inner->RecordLength()), faults_(faults), inner_(std::move(inner)) {}

  std::string Read(long record) override { return inner_->Read(record); }

  void Write(long record, std::string_view bytes) override {
    if (faults_.Due(FileCall::kWrite))
      throw Error("File " + Name() + ": cannot write record " + std::to_string(record) +
                  ": No space left on device");
    inner_->Write(record, bytes);
  }

  void Flush() override {
    if (faults_.Due(FileCall::kFlush)) throw Error("File " + Name() + ": cannot flush: Input/output error");
    inner_->Flush();
  }

  long RecordCount() override { return inner_->RecordCount(); }

 private:
  FaultyFileSystem& faults_;
  std::unique_ptr<RandomFile> inner_;
};

}  // namespace

void FaultyFileSystem::FailCall(FileCall call, int n) {
  for (CallCounter& counter : counters_) counter = CallCounter{};
  Counter(call).fail_at = n;
}

void FaultyFileSystem::KillAtCall(FileCall call, int n) {
  FailCall(call, n);
  Counter(call).kill = true;
}

bool FaultyFileSystem::Due(FileCall call) {
  CallCounter& counter = Counter(call);
  if (++counter.made != counter.fail_at) return false;
  if (counter.kill) throw SimulatedKill{};
  return true;
}

void FaultyFileSystem::ReplaceText(std::string_view name, std::string_view content) {
  if (Due(FileCall::kReplaceText)) {
    DosName dos = ParseDosName(name, CurrentDrive());
    throw Error("File " + dos.FileName() + " on drive " + std::string(1, dos.drive) +
                ": cannot be written: No space left on device");
  }
  inner_.ReplaceText(name, content);
}

std::unique_ptr<RandomFile> FaultyFileSystem::OpenRandom(std::string_view name, int record_length, Access access) {
  return std::make_unique<FaultyRandomFile>(*this, inner_.OpenRandom(name, record_length, access));
}

}  // namespace qor::platform
