#pragma once
// The two ways a program meets trouble it reports to the user.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace qor {

// Something failed that the current job can report and survive: a file
// that cannot be read or written, a damaged record, a port that will not
// open. The message names the file, record or device at fault.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A record that cannot be read as it stands: its items cannot be decoded,
// or the file ends inside it. The message names the file and the record.
// Where the record reader found the damage, it also says which item (from
// 1), what is wrong with it and at which byte (from 1), for a report that
// lists them apart (the data checker).
class DamagedRecord : public Error {
 public:
  struct Place {
    int item = 0;  // 0: not known
    std::string why;
    std::size_t byte = 0;
  };
  explicit DamagedRecord(const std::string& message) : Error(message) {}
  DamagedRecord(const std::string& message, Place place) : Error(message), place_(std::move(place)) {}
  const Place& Where() const { return place_; }

 private:
  Place place_;
};

inline DamagedRecord RecordCutShort(const std::string& file, long record, long bytes_there) {
  return DamagedRecord("File " + file + ": record " + std::to_string(record) + " is cut short: the file ends " +
                       std::to_string(bytes_there) + " bytes into it");
}

// A condition the program cannot continue from. The message has been shown
// on the screen where the program wants it; the top of the program restores
// the terminal, writes the message on standard error and exits with status 1.
// The advice, when there is one, says there what the user can do about it;
// the screen shows the message alone.
class FatalStop : public std::runtime_error {
 public:
  explicit FatalStop(const std::string& message, std::string advice = "")
      : std::runtime_error(message), advice_(std::move(advice)) {}
  const std::string& Advice() const { return advice_; }

 private:
  std::string advice_;
};

// How much of an item of data a message quotes.
inline constexpr std::size_t kLongestQuote = 40;
// How long a line on standard error may be.
inline constexpr std::size_t kLongestTerminalLine = 300;

namespace quoting {
inline std::string Escaped(std::string_view text, std::size_t longest, bool c1_too) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char c : text) {
    std::string one(1, static_cast<char>(c));
    if (c < 0x20 || c == 0x7F || (c1_too && c >= 0x80 && c <= 0x9F)) one = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    if (shown.size() + one.size() > longest) return shown + "...";
    shown += one;
  }
  return shown;
}
}  // namespace quoting

// Data from a file as a message quotes it: bytes below 32 and 127 as \xNN,
// so that a file cannot drive the terminal through a message, and cut after
// `longest` characters with "...", so that a huge item gives a short one.
inline std::string QuoteForDisplay(std::string_view text, std::size_t longest = kLongestQuote) {
  return quoting::Escaped(text, longest, false);
}

// A message as one line of standard error: line ends as blanks, the bytes
// QuoteForDisplay escapes and 128 to 159 (control codes to a terminal, also
// inside UTF-8) as \xNN, cut after kLongestTerminalLine characters.
inline std::string LineForTerminal(std::string_view message) {
  std::string line(message);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return quoting::Escaped(line, kLongestTerminalLine, true);
}

}  // namespace qor
