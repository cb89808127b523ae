/*
 * Turns a text of comma-separated items into strings and numbers, and builds such a text. Reading
 * goes through one cursor: Next moves it past an item and the comma behind it, and the typed reads
 * are Next followed by a check or conversion, so calls must follow the order of the items. The
 * writer's calls append to one string and return the writer, so they can be chained.
 */
#include "base/sequential.h"

#include <utility>

#include "base/errors.h"

namespace qor {

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z, left at the end by DOS editors

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Where the next item begins: blanks and line ends before it are not part
// of it, so blank lines and any split of items over lines read alike.
std::size_t SkipToItem(const std::string& content, std::size_t position) {
  while (position < content.size() &&
         (IsBlank(content[position]) || IsLineEnd(content[position]))) {
    ++position;
  }
  return position;
}

// An optional sign, digits with at most one ".", at least one digit.
bool IsNumber(std::string_view text, bool whole) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    text.remove_prefix(1);
  }
  // A sign or a point alone is no number: "-" fails, while "-.5" and "3." pass when whole is
  // false.
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point && !whole) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

SequentialReader::SequentialReader(std::string content, std::string file_name)
    : content_(std::move(content)), file_name_(std::move(file_name)) {
  std::size_t end = content_.size();
  // Ctrl-Z, blanks and line ends go in whatever order they stand. A Ctrl-Z further in stays in the
  // text and makes Next report its item as not whole.
  while (end > 0 && (content_[end - 1] == kEndOfFile ||
                     IsBlank(content_[end - 1]) ||
                     IsLineEnd(content_[end - 1]))) {
    --end;
  }
  content_.resize(end);
}

bool SequentialReader::AtEnd() const {
  return SkipToItem(content_, position_) >= content_.size();
}

std::optional<std::string> SequentialReader::Next() {
  // Line ends are skipped here but a comma is not: in "1\r\n,2" the comma ends an empty second
  // item, while "1,\r\n2" has only two items.
  position_ = SkipToItem(content_, position_);
  if (position_ >= content_.size()) return std::nullopt;
  ++items_read_;
  last_item_whole_ = true;

  std::string item;
  if (content_[position_] == '"') {
    // The search runs over line ends, so a quote that never closes takes the rest of the content.
    const std::size_t close = content_.find('"', position_ + 1);
    const std::size_t end = close == std::string::npos ? content_.size() : close;
    item = content_.substr(position_ + 1, end - position_ - 1);
    position_ = close == std::string::npos ? end : close + 1;
    if (close == std::string::npos) last_item_whole_ = false;
    // Anything between the closing quote and the separator is dropped.
    while (position_ < content_.size() && content_[position_] != ',' &&
           !IsLineEnd(content_[position_])) {
      if (!IsBlank(content_[position_])) last_item_whole_ = false;
      ++position_;
    }
  } else {
    const std::size_t start = position_;
    while (position_ < content_.size() && content_[position_] != ',' &&
           !IsLineEnd(content_[position_])) {
      ++position_;
    }
    item = Trimmed(std::string_view(content_).substr(start, position_ - start));
  }
  if (position_ < content_.size() && content_[position_] == ',') ++position_;
  // Unsigned, because bytes above 127 would be negative in a signed char and pass for control
  // bytes.
  for (unsigned char c : item)
    if (c < 32 || c == 127) last_item_whole_ = false;
  return item;
}

std::string SequentialReader::ReadText() { return Next().value_or(""); }

int SequentialReader::ReadInteger() {
  const std::optional<std::string> item = Next();
  // An empty field counts as 0 like a missing one; IsNumber would refuse it.
  if (!item || item->empty()) return 0;
  if (!IsNumber(*item, true)) {
    throw Error(file_name_ + ": item " + std::to_string(items_read_) +
                " should be a whole number but is \"" + QuoteForDisplay(*item) +
                "\"");
  }
  try {
    // IsNumber has left only an optional sign and digits, so what can still fail is a value
    // outside the range of int.
    return std::stoi(*item);
  } catch (const std::out_of_range&) {
    throw Error(file_name_ + ": item " + std::to_string(items_read_) +
                " is too large a number: \"" + QuoteForDisplay(*item) + "\"");
  }
}

Decimal SequentialReader::ReadNumber() {
  const std::optional<std::string> item = Next();
  if (!item || item->empty()) return Decimal();
  if (!IsNumber(*item, false)) {
    throw Error(file_name_ + ": item " + std::to_string(items_read_) +
                " should be a number but is \"" + QuoteForDisplay(*item) + "\"");
  }
  return Decimal::FromText(*item);
}

SequentialWriter& SequentialWriter::Text(std::string_view text) {
  Separate();
  content_ += '"';
  // Next ends a quoted item at the first '"' it meets, so one inside would cut the item short.
  for (char c : text) content_ += c == '"' ? '\'' : c;
  content_ += '"';
  return *this;
}

SequentialWriter& SequentialWriter::Number(long long value) {
  Separate();
  content_ += std::to_string(value);
  return *this;
}

SequentialWriter& SequentialWriter::Number(const Decimal& value) {
  Separate();
  content_ += value.ToText();
  return *this;
}

SequentialWriter& SequentialWriter::EndLine() {
  content_ += "\r\n";
  line_has_items_ = false;
  return *this;
}

// Must run before an item's characters are appended: the first item of a line only sets the flag,
// the second finds it set and gets the comma.
void SequentialWriter::Separate() {
  if (line_has_items_) content_ += ',';
  line_has_items_ = true;
}

}  // namespace qor
