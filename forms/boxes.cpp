/*
 * Draws frames and line pieces as ordinary text, taking every glyph from the eleven-piece set held
 * in the context. SelectBoxStyle fills that set and the drawing functions look pieces up by
 * position, so a style has to be loaded before anything is drawn, and it stays in force until
 * another replaces it. PromptBox loads its own style, then puts a frame, the question and an input
 * field together.
 */
#include "forms/boxes.h"

#include <array>

#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

using Style = std::array<std::uint8_t, 11>;
// Each row follows the box:: positions less one: entry 0 is kBottomLeft (1) and entry 10 is kCross
// (11). Reordering either side alone would draw wrong pieces.
constexpr std::array<Style, 4> kStyles = {{
    {200, 205, 201, 186, 187, 188, 204, 185, 203, 202, 206},
    {192, 196, 218, 179, 191, 217, 195, 180, 194, 193, 197},
    {211, 196, 214, 186, 183, 189, 199, 182, 210, 208, 215},
    {212, 205, 213, 179, 184, 190, 198, 181, 209, 207, 216},
}};

char Piece(const Context& ctx, int position) { return static_cast<char>(ctx.grid.box.piece[position]); }

void PutPiece(Context& ctx, int row, int column, int position) {
  PrintAt(ctx, row, column, std::string(1, Piece(ctx, position)));
}

std::string Edge(const Context& ctx, int first, int width, int last) {
  std::string edge(1, Piece(ctx, first));
  if (width > 2) edge.append(width - 2, Piece(ctx, box::kHorizontal));
  edge += Piece(ctx, last);
  return edge;
}

}  // namespace

// Positions outside 1 to 11 are ignored, and index 0 of the set is never written here.
void SetBoxChar(Context& ctx, std::uint8_t code, int position) {
  if (position >= 1 && position <= 11) ctx.grid.box.piece[position] = code;
}

void SelectBoxStyle(Context& ctx, LineStyle style) {
  const Style& codes = kStyles[static_cast<std::size_t>(style)];
  for (int position = 1; position <= 11; ++position) SetBoxChar(ctx, codes[position - 1], position);
}

void DrawBox(Context& ctx, int top, int left, int bottom, int right, bool joined) {
  // This has to come before the edges, because the cleared rectangle includes the border cells.
  ClearRect(ctx, top, left, bottom, right);
  const int width = right - left + 1;
  PrintAt(ctx, top, left,
          Edge(ctx, joined ? box::kLeftJoint : box::kTopLeft, width, joined ? box::kRightJoint : box::kTopRight));
  for (int row = top + 1; row < bottom; ++row) {
    PutPiece(ctx, row, left, box::kVertical);
    PutPiece(ctx, row, right, box::kVertical);
  }
  PrintAt(ctx, bottom, left, Edge(ctx, box::kBottomLeft, width, box::kBottomRight));
}

void DrawFrame(Context& ctx, int top, int left, int bottom, int right, bool joined) {
  SetColour(ctx, 0);
  DrawBox(ctx, top, left, bottom, right, joined);
}

void PutBoxPiece(Context& ctx, int row, int column) { PutPiece(ctx, row, column, box::kCross); }

void DrawVerticalLine(Context& ctx, int row, int column, int length, Rule kind) {
  auto run = [&](int from, int count) {
    for (int i = 0; i < count; ++i) PutPiece(ctx, from + i, column, box::kVertical);
  };
  switch (kind) {
    case Rule::kBottomJointOnly:
      PutPiece(ctx, row, column, box::kBottomJoint);
      break;
    case Rule::kLine:
      run(row, length);
      break;
    case Rule::kLineToBottom:
      run(row, length - 1);
      PutPiece(ctx, row + length - 1, column, box::kBottomJoint);
      break;
    case Rule::kTopJointOnly:
      PutPiece(ctx, row, column, box::kTopJoint);
      break;
    case Rule::kJointsOnly:
      PutPiece(ctx, row, column, box::kTopJoint);
      PutPiece(ctx, row + length - 1, column, box::kBottomJoint);
      break;
    case Rule::kLineFromTop:
      PutPiece(ctx, row, column, box::kTopJoint);
      run(row + 1, length - 1);
      break;
    case Rule::kJoinedLine:
      PutPiece(ctx, row, column, box::kTopJoint);
      // With row 5 and length 4 the joints land on rows 5 and 8 and the run covers 6 and 7. A
      // count of zero or less draws nothing.
      run(row + 1, length - 2);
      PutPiece(ctx, row + length - 1, column, box::kBottomJoint);
      break;
  }
}

std::string PromptBox(Context& ctx, std::string_view text, int row, int column, std::string_view type, int length,
                      int decimals) {
  const std::string question = " " + std::string(text) + " ";
  const int width = static_cast<int>(question.size());
  SelectBoxStyle(ctx, LineStyle::kDouble);
  // The question starts at column and the field at width + column + 2, so the right border leaves
  // two blank cells behind a field of the given length.
  DrawFrame(ctx, row - 1, column - 1, row + 1, width + column + length + 4, false);
  PrintAtColour(ctx, row, column, question, 2);
  return InputField(ctx, width + column + 2, row, type, length, decimals).input_value;
}

}  // namespace qor
