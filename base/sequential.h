#pragma once
// Sequential text files: items separated by commas, lines ended by CR LF,
// a text item in double quotes. Readers read item by item across lines.

#include <optional>
#include <string>
#include <string_view>

#include "base/decimal.h"

namespace qor {

class SequentialReader {
 public:
  // The file name is for messages only.
  SequentialReader(std::string content, std::string file_name);

  // The next item as text: a quoted item without its quotes, an unquoted
  // one without blanks at both ends. nullopt when the file has no more.
  std::optional<std::string> Next();
  // The next item, or an empty text when the file has no more: short
  // files read as empty fields.
  std::string ReadText();
  // The next item as a number; a missing item is 0, an item that is not a
  // number throws Error naming the file and the item.
  int ReadInteger();
  Decimal ReadNumber();
  bool AtEnd() const;
  // False when the last item was read around damage: a quote that never
  // closes, something other than blanks between the closing quote and the
  // separator, or a control byte inside the item.
  bool LastItemWasWhole() const { return last_item_whole_; }

 private:
  std::string content_;
  std::string file_name_;
  std::size_t position_ = 0;
  int items_read_ = 0;
  bool last_item_whole_ = true;
};

class SequentialWriter {
 public:
  // A text item in quotes; a '"' inside becomes "'" so the item reads back.
  SequentialWriter& Text(std::string_view text);
  SequentialWriter& Number(long long value);
  SequentialWriter& Number(const Decimal& value);
  // Ends the line with CR LF.
  SequentialWriter& EndLine();
  const std::string& Content() const { return content_; }

 private:
  void Separate();
  std::string content_;
  bool line_has_items_ = false;
};

}  // namespace qor
