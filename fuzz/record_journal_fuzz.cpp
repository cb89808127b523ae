// The station journal a program replays at start-up: a journal with a
// wrong version, length, checksum or layout is refused by name; one that
// is accepted is exactly the bytes its contents encode to, so nothing in
// it is skipped or guessed.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "network/record_journal.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  const std::string bytes = fuzz::Bytes(data, size);
  RecordJournal journal;
  try {
    journal = DecodeJournal(bytes, "QJOURNAL.1");
  } catch (const platform::Error&) {
    return 0;
  }
  fuzz::Require(EncodeJournal(journal) == bytes, "an accepted journal is what its contents encode to");
  return 0;
}
