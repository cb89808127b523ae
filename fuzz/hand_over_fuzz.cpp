// The hand-over file "TCALL.n" as the utilities program reads it: any
// file gives a menu and an option or a damaged-record error naming it;
// what it gives writes and reads back unchanged.

#include <cstdint>

#include "base/record.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "records/hand_over.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  platform::MemoryFileSystem files;
  files.Bytes("TCALL.1") = fuzz::Bytes(data, size);
  HandOver hand_over;
  try {
    hand_over = ReadHandOverFile(files, "TCALL.1");
  } catch (const DamagedRecord&) {
    return 0;
  }
  const std::string written = EncodeHandOverRecord(hand_over, "TCALL.1");
  fuzz::Require(written.size() == kHandOverRecordLength, "the hand-over is one whole record");
  fuzz::Require(DecodeHandOverRecord(written, "TCALL.1") == hand_over, "the hand-over reads back as written");
  return 0;
}
