/*
 * Builds one printed line from a mask and a list of items. The mask is first cut into pieces, runs
 * of literal text and fields, and these are then walked in order: literal text is copied, and a
 * field takes the next item, read as text or as a number to suit the field. The pieces are parsed
 * afresh on each call and no state outlives it. While parsing, the position in the mask is a plain
 * index that ScanNumber advances through a reference, so a branch that failed to move it on would
 * loop for ever.
 */
#include "screen/print_using.h"

#include <algorithm>

namespace qor {
namespace {

// One piece of a parsed mask: literal text or a field.
struct Piece {
  enum class Kind { kLiteral, kText, kFirstCharacter, kNumber } kind = Kind::kLiteral;
  std::string literal;
  int width = 0;       // a text field's width; a number's positions before
                       // the point, "$$" and "," included
  bool dollar = false;
  bool separators = false;
  bool point = false;
  int decimals = 0;
};

bool IsField(const Piece& piece) { return piece.kind != Piece::Kind::kLiteral; }

// Neighbouring literal characters share one piece: "a_#b" becomes the single literal "a#b". A new
// piece begins at the start of the mask or behind a field.
void AppendLiteral(std::vector<Piece>& pieces, char c) {
  if (pieces.empty() || IsField(pieces.back())) pieces.push_back(Piece{});
  pieces.back().literal += c;
}

// Needs i inside the mask. A single "$", or a "." with no "#" behind it, is no number and stays
// literal text.
bool StartsNumber(std::string_view mask, std::size_t i) {
  if (mask[i] == '#') return true;
  if (mask.substr(i, 2) == "$$") return true;
  return mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#';
}

// Expects i at a position StartsNumber accepted and leaves it just behind the field. For "$$,###"
// the width is 2 + 1 + 3 = 6, which "$1,234" fills exactly.
Piece ScanNumber(std::string_view mask, std::size_t& i) {
  Piece field;
  field.kind = Piece::Kind::kNumber;
  if (mask.substr(i, 2) == "$$") {
    field.dollar = true;
    field.width = 2;
    i += 2;
  }
  while (i < mask.size()) {
    // A comma counts when "#" or another comma follows; in "###, " it ends the field and prints as
    // text.
    const bool separator = mask[i] == ',' && i + 1 < mask.size() && (mask[i + 1] == '#' || mask[i + 1] == ',');
    if (mask[i] != '#' && !separator) break;
    field.separators = field.separators || separator;
    ++field.width;
    ++i;
  }
  // The point belongs to the field even with no "#" after it, so "##." prints 12.4 as "12.".
  if (i < mask.size() && mask[i] == '.') {
    field.point = true;
    ++i;
    while (i < mask.size() && mask[i] == '#') {
      ++field.decimals;
      ++i;
    }
  }
  return field;
}

std::vector<Piece> ParseMask(std::string_view mask) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < mask.size()) {
    const char c = mask[i];
    // A "_" at the very end has nothing to escape and falls through to print as itself.
    if (c == '_' && i + 1 < mask.size()) {
      AppendLiteral(pieces, mask[i + 1]);
      i += 2;
    } else if (c == '\\') {
      // Just blanks may stand between the two backslashes; at another character, or the end of the
      // mask, the first one is literal.
      const std::size_t close = mask.find_first_not_of(' ', i + 1);
      if (close != std::string_view::npos && mask[close] == '\\') {
        Piece field;
        field.kind = Piece::Kind::kText;
        field.width = static_cast<int>(close - i + 1);
        pieces.push_back(field);
        i = close + 1;
      } else {
        AppendLiteral(pieces, c);
        ++i;
      }
    } else if (c == '!') {
      Piece field;
      field.kind = Piece::Kind::kFirstCharacter;
      pieces.push_back(field);
      ++i;
    } else if (StartsNumber(mask, i)) {
      pieces.push_back(ScanNumber(mask, i));
    } else {
      AppendLiteral(pieces, c);
      ++i;
    }
  }
  return pieces;
}

std::string AsText(const PrintItem& item) {
  if (const auto* text = std::get_if<std::string>(&item)) return *text;
  return std::get<Decimal>(item).ToText();
}

Decimal AsNumber(const PrintItem& item) {
  if (const auto* number = std::get_if<Decimal>(&item)) return *number;
  return Decimal::FromText(std::get<std::string>(item));
}

// Takes bare digits. A comma goes in where the digits left are a multiple of three: 1234567 gets
// one with 6 left and one with 3 left. A sign still in front would count as a digit and give
// "-,123".
std::string WithSeparators(const std::string& digits) {
  std::string result;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

std::string FormatNumber(const Piece& field, const Decimal& value) {
  // Rounding comes before the width is measured, because it can add a digit: 99.96 in "##.#"
  // becomes 100.0 and no longer fits.
  Decimal rounded = value.Rounded(field.decimals);
  if (rounded.IsZero()) rounded = Decimal();  // no "-0.00"
  std::string printed = rounded.ToText();
  const bool negative = !printed.empty() && printed[0] == '-';
  if (negative) printed.erase(0, 1);
  const auto point = printed.find('.');
  std::string whole = printed.substr(0, point);
  if (whole.empty()) whole.push_back('0');
  std::string fraction = point == std::string::npos ? "" : printed.substr(point + 1);
  // Fills up the decimals the number's text lacks: 1234.5 with two decimals prints ".50".
  fraction.resize(field.decimals, '0');
  if (field.separators) whole = WithSeparators(whole);

  const std::string sign = std::string(negative ? "-" : "") + (field.dollar ? "$" : "");
  std::string front = sign + whole;
  // A lone zero before the point gives way when the field has no room
  // for it: "-.50" in "#.##", ".50" in ".##".
  if (static_cast<int>(front.size()) > field.width && whole == "0" &&
      static_cast<int>(sign.size()) <= field.width) {
    front = sign;
  }
  const std::string back = field.point ? "." + fraction : "";
  // The width covers just the part before the point, sign and "$" included. The overflow form uses
  // the full whole part: -.5 in ".##" has no room even for its sign and prints "%-0.50".
  if (static_cast<int>(front.size()) > field.width) return "%" + sign + whole + back;
  return std::string(field.width - front.size(), ' ') + front + back;
}

std::string FormatField(const Piece& field, const PrintItem& item) {
  switch (field.kind) {
    case Piece::Kind::kText: {
      std::string text = AsText(item);
      // One call does both jobs: a short text is padded with blanks, a long one cut at the right.
      text.resize(field.width, ' ');
      return text;
    }
    case Piece::Kind::kFirstCharacter: {
      const std::string text = AsText(item);
      return text.empty() ? " " : text.substr(0, 1);
    }
    case Piece::Kind::kNumber: return FormatNumber(field, AsNumber(item));
    case Piece::Kind::kLiteral: break;
  }
  return field.literal;
}

}  // namespace

std::string PrintUsing(std::string_view mask, const std::vector<PrintItem>& items) {
  const std::vector<Piece> pieces = ParseMask(mask);
  // A mask without fields never uses up an item, so repeating it while items remain would not end;
  // it is printed once.
  const bool has_fields = std::any_of(pieces.begin(), pieces.end(), IsField);
  std::string line;
  std::size_t next = 0;
  do {
    for (const Piece& piece : pieces) {
      if (!IsField(piece)) {
        line += piece.literal;
      } else if (next == items.size()) {
        // Literal text behind the unfilled field is dropped as well: "## and ##" with one item
        // ends after " and ".
        return line;
      } else {
        line += FormatField(piece, items[next++]);
      }
    }
  } while (has_fields && next < items.size());
  return line;
}

}  // namespace qor
