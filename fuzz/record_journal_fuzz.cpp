// The station journal a program replays at start-up: a journal with a
// wrong version, length, checksum or layout is refused by name; one that
// is accepted is either cleared (its header zero bytes: no save) or
// exactly the bytes its contents encode to, followed by nothing but zero
// bytes, so nothing in it is skipped or guessed.

#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "network/record_journal.h"

namespace {

bool AllZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  constexpr std::size_t kHeaderLength = 13;
  const std::string bytes = fuzz::Bytes(data, size);
  RecordJournal journal;
  try {
    journal = DecodeJournal(bytes, "QJOURNAL.1");
  } catch (const Error&) {
    return 0;
  }
  const std::string_view view = bytes;
  if (AllZero(view.substr(0, kHeaderLength))) {
    fuzz::Require(journal.records.empty() && journal.locks.empty(), "a cleared journal holds no save");
    return 0;
  }
  const std::string encoded = EncodeJournal(journal);
  fuzz::Require(view.substr(0, encoded.size()) == encoded && AllZero(view.substr(encoded.size())),
                "an accepted journal is what its contents encode to, then zero bytes");
  return 0;
}
