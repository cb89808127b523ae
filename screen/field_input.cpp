#include "screen/field_input.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/text.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {
namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr int kColour = 1;

enum class Kind { kText, kYesNo, kKeyOnly, kDate, kPositiveWhole, kWhole, kPositiveDecimal, kDecimal };

// "PF" and "PR" behave alike here, as do "F" and "R". An unknown type throws instead of falling
// back to text.
Kind KindOf(std::string_view type) {
  if (type == "A") return Kind::kText;
  if (type == "L") return Kind::kYesNo;
  if (type == "K") return Kind::kKeyOnly;
  if (type == "D") return Kind::kDate;
  if (type == "PI") return Kind::kPositiveWhole;
  if (type == "I") return Kind::kWhole;
  if (type == "PF" || type == "PR") return Kind::kPositiveDecimal;
  if (type == "F" || type == "R") return Kind::kDecimal;
  throw std::invalid_argument("unknown field type \"" + std::string(type) + "\"");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Field {
 public:
  Field(std::string_view type, int column, int length, int decimals)
      : kind_(KindOf(type)), column_(column), length_(length), decimals_(decimals) {}

  bool IsKeyOnly() const { return kind_ == Kind::kKeyOnly; }
  bool IsDate() const { return kind_ == Kind::kDate; }

  // How many characters make the field full; a key-only field never is.
  int Capacity() const {
    switch (kind_) {
      case Kind::kText:
      case Kind::kYesNo:
      case Kind::kPositiveWhole: return length_;
      case Kind::kKeyOnly: return -1;
      // Counts the digits only; the slashes are drawn by the editor and never become part of the
      // typed text.
      case Kind::kDate: return 6;
      // The extra place is for a sign. An unsigned number can't fill it: with length 3, "-123" is
      // full at 4 characters, but "123" still waits for Enter.
      case Kind::kWhole: return length_ + 1;
      case Kind::kPositiveDecimal: return length_ + decimals_ + 1;
      // Room for sign and point: length 3 with 2 decimals gives 7, as in "-999.99".
      case Kind::kDecimal: return length_ + decimals_ + 2;
    }
    return -1;
  }

  std::string EmptyPattern() const {
    const std::string point = decimals_ > 0 ? "." + std::string(decimals_, '_') : "";
    switch (kind_) {
      case Kind::kText:
      case Kind::kPositiveWhole: return std::string(length_, '_');
      // One underscore whatever the length, although a yes/no field of length 2 takes two letters.
      case Kind::kYesNo:
      case Kind::kKeyOnly: return "_";
      case Kind::kDate: return "__/__/__";
      case Kind::kWhole: return std::string(length_ + 1, '_');
      case Kind::kPositiveDecimal: return std::string(length_, '_') + point;
      case Kind::kDecimal: return std::string(length_ + 1, '_') + point;
    }
    return "";
  }

  // The cell of the typed character at this index (from 0); a date steps
  // over its slashes.
  int CellOf(int index) const {
    if (kind_ != Kind::kDate) return column_ + index;
    // One cell is skipped after each pair of digits: indexes 0 to 5 land at offsets 0, 1, 3, 4, 6
    // and 7.
    return column_ + index + index / 2;
  }

  // The character as the field takes it (a yes/no letter upper-cased).
  char Normalised(char c) const {
    return kind_ == Kind::kYesNo ? UpperCase(c) : c;
  }

  // Expects a character that has been through Normalised; a lower-case "y" would be refused here.
  bool Accepts(const std::string& typed, char c) const {
    switch (kind_) {
      // The range ends at "}", so "~" and codes from 127 up are refused, whether char is signed or
      // not.
      case Kind::kText: return c >= ' ' && c <= '}';
      case Kind::kYesNo: return c == 'Y' || c == 'N';
      case Kind::kKeyOnly: return false;
      case Kind::kDate:
      case Kind::kPositiveWhole: return IsDigit(c);
      case Kind::kWhole: return (IsDigit(c) || c == '-') && FitsNumber(typed, c);
      case Kind::kPositiveDecimal: return (IsDigit(c) || c == '.') && FitsNumber(typed, c);
      case Kind::kDecimal: return (IsDigit(c) || c == '-' || c == '.') && FitsNumber(typed, c);
    }
    return false;
  }

  std::string FinalDisplay(const std::string& typed) const {
    switch (kind_) {
      // A one-place field is returned as typed, so leaving it empty draws nothing and its
      // underscore stays on the screen.
      case Kind::kText: return length_ == 1 ? typed : JustifyLeft(kJustifyText, length_, 0, typed);
      case Kind::kYesNo: return typed;
      case Kind::kKeyOnly: return "";
      case Kind::kDate:
        if (typed.size() != 6) return typed;
        return typed.substr(0, 2) + "/" + typed.substr(2, 2) + "/" + typed.substr(4, 2);
      case Kind::kPositiveWhole: return JustifyRight(kJustifyZeroAsNumber, length_, 0, typed);
      case Kind::kWhole: return JustifyRight(kJustifyZeroAsNumber, length_ + 1, 0, typed);
      case Kind::kPositiveDecimal: return DecimalDisplay(typed, length_);
      case Kind::kDecimal: return DecimalDisplay(typed, length_ + 1);
    }
    return typed;
  }

 private:
  // The number rules: a sign only first, one point, no more digits than
  // the field has places on either side of the point.
  bool FitsNumber(const std::string& typed, char c) const {
    // Counts the digits on both sides of the point before judging the new character. With length 3
    // and 2 decimals, "123" refuses a fourth digit but takes a point, and "123.56" refuses another
    // digit. A sign isn't a digit, so "-12" still has room for one more.
    const auto point = typed.find('.');
    const bool has_point = point != std::string::npos;
    int before = 0;
    int after = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      if (!IsDigit(typed[i])) continue;
      (has_point && i > point ? after : before) += 1;
    }
    if (c == '-') return typed.empty();
    if (c == '.') return !has_point;
    if (has_point) return after < decimals_;
    return before < length_;
  }

  // The width covers the places before the point, including one for the sign where the type allows
  // it. Width 3 with 2 decimals shows "12.5" as " 12.50".
  std::string DecimalDisplay(const std::string& typed, int width) const {
    if (decimals_ <= 0) return JustifyRight(kJustifyZeroAsNumber, width, 0, typed);
    return FormatDecimal(width, decimals_, Decimal::FromText(typed)).text;
  }

  Kind kind_;
  int column_;
  int length_;
  int decimals_;
};

// One input in progress: the field, the settings of the call and what has
// been typed so far.
class FieldEdit {
 public:
  FieldEdit(Context& ctx, int column, int row, const Field& field, const InputOptions& options)
      : ctx_(ctx), column_(column), row_(row), field_(field), options_(options) {}

  void ShowEmpty() {
    PrintAtColour(ctx_, row_, column_, "", kColour);
    PrintAt(ctx_, row_, column_, field_.EmptyPattern());
    PrintAt(ctx_, row_, column_, "");
  }

  // Handles one key stroke: how the input ended, once a key ends it.
  std::optional<InputResult> Take(const platform::KeyStroke& key) {
    const std::string code = key.CodeText();
    // Extended keys are ignored once typing has begun or when no table
    // is enabled; until then a key of an enabled table ends the input.
    if (key.extended && code.size() == 3 && (options_.key_table_mask.empty() || !typed_.empty())) return std::nullopt;
    if (typed_.empty()) {
      if (std::optional<std::string> name = MapKeyName(ctx_, options_.key_table_mask, code))
        return InputResult{.input_value = std::move(*name), .ended_by_key = true};
    }
    if (key.extended || field_.IsKeyOnly()) return std::nullopt;
    if (key.code == kEnter) {
      if (field_.IsDate() && typed_.size() != 6) return std::nullopt;
      return Finish();
    }
    if (key.code == kBackspace) {
      RubOut();
      return std::nullopt;
    }
    if (Type(field_.Normalised(static_cast<char>(key.code))) && options_.auto_exit_when_full) return Finish();
    return std::nullopt;
  }

 private:
  bool Full() const { return static_cast<int>(typed_.size()) == field_.Capacity(); }
  bool Shown() const { return options_.normal_mode; }

  void RubOut() {
    if (typed_.empty()) return;
    const int cell = field_.CellOf(static_cast<int>(typed_.size()) - 1);
    PrintAt(ctx_, row_, cell, "_");
    PrintAt(ctx_, row_, cell, "");
    typed_.pop_back();
  }

  // Takes the character when the field has room and the type accepts it.
  // Returns whether that made the field full.
  bool Type(char c) {
    if (Full() || !field_.Accepts(typed_, c)) return false;
    typed_ += c;
    const int index = static_cast<int>(typed_.size()) - 1;
    const int cell = field_.CellOf(index);
    if (Shown()) {
      PrintAt(ctx_, row_, cell, std::string(1, options_.masked_echo ? '*' : c));
      if (field_.IsDate() && (index == 1 || index == 3)) PrintAt(ctx_, row_, cell + 1, "/");
    } else {
      PrintAt(ctx_, row_, cell, "");
    }
    if (!Full()) return false;
    PrintAt(ctx_, row_, cell, "");
    return true;
  }

  // The typed text, redrawn in the type's final form unless it is hidden.
  InputResult Finish() {
    if (Shown()) {
      const std::string echo = options_.masked_echo ? std::string(typed_.size(), '*') : typed_;
      PrintAtColour(ctx_, row_, column_, field_.FinalDisplay(echo), kColour);
      PrintAt(ctx_, row_, column_, "");
    }
    return {.input_value = typed_, .ended_by_key = false};
  }

  Context& ctx_;
  int column_;
  int row_;
  const Field& field_;
  const InputOptions& options_;
  std::string typed_;
};

}  // namespace

InputResult InputField(Context& ctx, int column, int row, std::string_view type, int length, int decimals,
                       const InputOptions& options) {
  return EditField(ctx, column, row, type, length, decimals, "", options);
}

InputResult EditField(Context& ctx, int column, int row, std::string_view type, int length, int decimals,
                      std::string_view type_ahead, const InputOptions& options) {
  // Inputs are never placed on row 24, which the status corner shares.
  if (row == 24) row = 25;
  const Field field(type, column, length, decimals);
  FieldEdit edit(ctx, column, row, field, options);
  edit.ShowEmpty();
  if (!type_ahead.empty()) {
    if (std::optional<InputResult> end = edit.Take({static_cast<std::uint8_t>(type_ahead[0]), false})) return *end;
  }
  while (true) {
    if (std::optional<InputResult> end = edit.Take(ReadKey(ctx))) return *end;
  }
}

}  // namespace qor
