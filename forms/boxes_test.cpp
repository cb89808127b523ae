/*
 * Checks the box drawing by running it against a fake station and comparing the resulting screen,
 * both its characters and its attribute runs. Tests load a line style first, since the pieces come
 * from the context, except the prompt test, where PromptBox loads its own. Loops over several
 * cases clear the screen before each drawing, so that nothing left by one case can satisfy the
 * next.
 */
#include "forms/boxes.h"

#include <gtest/gtest.h>

#include <vector>

#include "context/fake_station.h"
#include "forms/test_support.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;
using test::ScreenRows;

class BoxesTest : public ::testing::Test {
 protected:
  // Every test starts from a cleared screen, which is why untouched cells can be expected to be
  // blank with attribute 0x02.
  BoxesTest() { ClearFrom(ctx, 1, 1); }
  std::string Rows(int first, int last) const { return ScreenRows(ctx.screen, first, last); }

  FakeStation station;
  // Refers into station, so it must be declared after it: members are initialised in declaration
  // order.
  Context& ctx = station.context;
};

TEST_F(BoxesTest, EachLineStyleLoadsItsElevenPieces) {
  const struct {
    LineStyle style;
    std::vector<std::uint8_t> pieces;
  } cases[] = {
      {LineStyle::kDouble, {200, 205, 201, 186, 187, 188, 204, 185, 203, 202, 206}},
      {LineStyle::kSingle, {192, 196, 218, 179, 191, 217, 195, 180, 194, 193, 197}},
      {LineStyle::kDoubleSides, {211, 196, 214, 186, 183, 189, 199, 182, 210, 208, 215}},
      {LineStyle::kDoubleTops, {212, 205, 213, 179, 184, 190, 198, 181, 209, 207, 216}},
  };
  for (const auto& c : cases) {
    SelectBoxStyle(ctx, c.style);
    // Skips index 0, as positions count from 1. Comparing through to end() also proves that the
    // set holds nothing beyond the eleventh piece.
    std::vector<std::uint8_t> set(ctx.grid.box.piece.begin() + 1, ctx.grid.box.piece.end());
    EXPECT_EQ(set, c.pieces) << "style " << static_cast<int>(c.style);
  }
}

TEST_F(BoxesTest, DrawBoxFramesTheRectangleInEachLineStyle) {
  struct Case {
    LineStyle style;
    std::string rows;
  };
  const Case cases[] = {
      {LineStyle::kDouble, Golden({"  ╔════╗", "  ║    ║", "  ╚════╝"})},
      {LineStyle::kSingle, Golden({"  ┌────┐", "  │    │", "  └────┘"})},
      {LineStyle::kDoubleSides, Golden({"  ╓────╖", "  ║    ║", "  ╙────╜"})},
      {LineStyle::kDoubleTops, Golden({"  ╒════╕", "  │    │", "  ╘════╛"})},
  };
  for (const Case& c : cases) {
    ClearFrom(ctx, 1, 1);
    SelectBoxStyle(ctx, c.style);
    SetColour(ctx, 1);
    DrawBox(ctx, 2, 3, 4, 8, false);
    EXPECT_EQ(Rows(2, 4), c.rows) << "style " << static_cast<int>(c.style);
    // Row 3 crosses the sides of the box: only columns 3 and 8 carry 0x0F from colour 1, while the
    // four cells between them were cleared to 0x02 and not printed in the current colour.
    EXPECT_EQ(ctx.screen.RowAttributes(3), Runs({{0x02, 2}, {0x0F, 1}, {0x02, 4}, {0x0F, 1}, {0x02, 72}}));
  }
}

TEST_F(BoxesTest, DrawBoxBlanksWhatWasInside) {
  for (int row = 2; row <= 4; ++row) PrintAtColour(ctx, row, 1, std::string(10, 'x'), 2);
  SelectBoxStyle(ctx, LineStyle::kSingle);
  SetColour(ctx, 0);
  DrawBox(ctx, 2, 3, 4, 8, false);
  EXPECT_EQ(Rows(2, 4), Golden({"xx┌────┐xx", "xx│    │xx", "xx└────┘xx"}));
  // The x cells in columns 1, 2, 9 and 10 keep 0x70, which shows that clearing stops exactly at
  // the border columns 3 and 8.
  EXPECT_EQ(ctx.screen.RowAttributes(3), Runs({{0x70, 2}, {0x02, 6}, {0x70, 2}, {0x02, 70}}));
}

TEST_F(BoxesTest, JoinedBoxUnderAnotherMakesOneFrameWithJoints) {
  const struct {
    LineStyle style;
    std::string rows;
  } cases[] = {
      {LineStyle::kDouble, Golden({"╔════╗", "║    ║", "╠════╣", "║    ║", "║    ║", "╚════╝"})},
      {LineStyle::kSingle, Golden({"┌────┐", "│    │", "├────┤", "│    │", "│    │", "└────┘"})},
  };
  for (const auto& c : cases) {
    ClearFrom(ctx, 1, 1);
    SelectBoxStyle(ctx, c.style);
    DrawFrame(ctx, 2, 1, 4, 6, false);
    // Row 4 is both the bottom of the first frame and the top of this one. The joined frame must
    // be drawn second, so that its joints overwrite the corners of the upper one.
    DrawFrame(ctx, 4, 1, 7, 6, true);
    EXPECT_EQ(Rows(2, 7), c.rows) << "style " << static_cast<int>(c.style);
  }
}

TEST_F(BoxesTest, DrawFrameUsesColourZeroAndDrawBoxTheCallersColour) {
  SelectBoxStyle(ctx, LineStyle::kDouble);
  SetColour(ctx, 2);
  DrawFrame(ctx, 2, 1, 4, 3, false);
  EXPECT_EQ(ctx.screen.RowAttributes(2), Runs({{0x02, 80}}));

  // Colour 2 is set again because DrawFrame has left the context in colour 0.
  SetColour(ctx, 2);
  DrawBox(ctx, 2, 1, 4, 3, false);
  EXPECT_EQ(ctx.screen.RowAttributes(2), Runs({{0x70, 3}, {0x02, 77}}));
  EXPECT_EQ(ctx.screen.RowAttributes(3), Runs({{0x70, 1}, {0x02, 1}, {0x70, 1}, {0x02, 77}}));
}

TEST_F(BoxesTest, VerticalLineKindsAndTheCross) {
  struct Case {
    Rule kind;
    std::string rows;
  };
  // Each case starts at row 5, column 4 with length 4, so a closing joint belongs on row 8. The
  // kinds that draw a single joint ignore the length.
  const Case cases[] = {
      {Rule::kBottomJointOnly, Golden({"   ╩", "", "", ""})},
      {Rule::kLine, Golden({"   ║", "   ║", "   ║", "   ║"})},
      {Rule::kLineToBottom, Golden({"   ║", "   ║", "   ║", "   ╩"})},
      {Rule::kTopJointOnly, Golden({"   ╦", "", "", ""})},
      {Rule::kJointsOnly, Golden({"   ╦", "", "", "   ╩"})},
      {Rule::kLineFromTop, Golden({"   ╦", "   ║", "   ║", "   ║"})},
      {Rule::kJoinedLine, Golden({"   ╦", "   ║", "   ║", "   ╩"})},
  };
  SelectBoxStyle(ctx, LineStyle::kDouble);
  for (const Case& c : cases) {
    ClearFrom(ctx, 1, 1);
    DrawVerticalLine(ctx, 5, 4, 4, c.kind);
    EXPECT_EQ(Rows(5, 8), c.rows) << "kind " << static_cast<int>(c.kind);
  }
  ClearFrom(ctx, 1, 1);
  // The cross follows whichever style is loaded, so switching to single lines must give the single
  // cross.
  SelectBoxStyle(ctx, LineStyle::kSingle);
  PutBoxPiece(ctx, 5, 4);
  EXPECT_EQ(Rows(5, 5), Golden({"   ┼"}));
}

TEST_F(BoxesTest, PromptBoxFramesTheQuestionAndTakesTheAnswerBehindIt) {
  test::LoadDefaultKeyTables(station);
  station.keyboard.Type("xy");
  // No Enter is typed: the one-character field passes over the x, takes the y and returns it in
  // upper case.
  EXPECT_EQ(PromptBox(ctx, "   Save Changes? (Y,N)", 18, 35, "L", 1, 0), "Y");
  EXPECT_EQ(Rows(17, 19), Golden({"                                 ╔═════════════════════════════╗",
                                  "                                 ║    Save Changes? (Y,N)   Y  ║",
                                  "                                 ╚═════════════════════════════╝"}));
  // The text has 22 characters and the added blanks make 24, so the question fills columns 35 to
  // 58. Two blank columns follow, then the answer at 35 + 24 + 2 = 61 in 0x0F.
  EXPECT_EQ(ctx.screen.RowAttributes(18), Runs({{0x02, 34}, {0x70, 24}, {0x02, 2}, {0x0F, 1}, {0x02, 19}}));
  // The frame keeps colour 0 although the question inside it is printed in colour 2.
  EXPECT_EQ(ctx.screen.RowAttributes(17), Runs({{0x02, 80}}));
}

}  // namespace
}  // namespace qor
