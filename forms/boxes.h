#pragma once
// Framed boxes drawn with the PC's line-drawing characters, the single
// pieces the grid editor builds its column rules from, and the framed
// one-line question.

#include <cstdint>
#include <string>
#include <string_view>

#include "context/context.h"

namespace qor {

// Positions of the box character set.
namespace box {
inline constexpr int kBottomLeft = 1, kHorizontal = 2, kTopLeft = 3, kVertical = 4, kTopRight = 5,
                     kBottomRight = 6, kLeftJoint = 7, kRightJoint = 8, kTopJoint = 9, kBottomJoint = 10,
                     kCross = 11;
}

void SetBoxChar(Context& ctx, std::uint8_t code, int position);

// The four line styles, numbered as the box styles 0 to 3 (4 to 11, the
// grid styles, repeat them).
enum class LineStyle {
  kDouble = 0,
  kSingle = 1,
  kDoubleSides = 2,  // double vertical, single horizontal lines
  kDoubleTops = 3,   // single vertical, double horizontal lines
};
void SelectBoxStyle(Context& ctx, LineStyle style);

// Blanks the rectangle and frames it in the current attribute. A joined
// box sits under another one: its top corners become the joints of the
// shared edge.
void DrawBox(Context& ctx, int top, int left, int bottom, int right, bool joined);
// DrawBox in colour 0. (A frame in the caller's colour, which a frame
// drawn with NormalMode off would have, is DrawBox itself.)
void DrawFrame(Context& ctx, int top, int left, int bottom, int right, bool joined);
// The cross piece at the cell.
void PutBoxPiece(Context& ctx, int row, int column);

// Kinds of vertical runs, written downwards from the start cell.
enum class Rule {
  kBottomJointOnly = 1,  // a bottom T-piece
  kLine = 2,             // length vertical pieces
  kLineToBottom = 3,     // length - 1 vertical pieces, then a bottom T-piece
  kTopJointOnly = 4,     // a top T-piece
  kJointsOnly = 5,       // a top T-piece, a bottom T-piece at the last row
  kLineFromTop = 6,      // a top T-piece, then length - 1 vertical pieces
  kJoinedLine = 7,       // top T-piece, length - 2 vertical pieces, bottom T-piece
};
void DrawVerticalLine(Context& ctx, int row, int column, int length, Rule kind);

// The question in reverse in a double frame, and an input field two
// columns behind it. Returns the answer.
std::string PromptBox(Context& ctx, std::string_view text, int row, int column, std::string_view type, int length,
                      int decimals);

}  // namespace qor
