/*
 * Checks the palette as numbers, then the pictures by writing a PNG to a temporary file, loading
 * it again with cairo and looking at its pixels. Pixel reads one pixel and Count tallies a colour
 * within one cell, both on the loaded image. Glyph edges may be blended, so glyphs are tested with
 * bounds, and blanks and the cursor with exact counts.
 */
#include "tools/screenshot/screen_image.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "base/errors.h"

namespace qor::screenshot {
namespace {

TEST(PcColour, IsTheAdaptersPalette) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb rgb = PcColour(colour);
    auto byte = [](double level) { return static_cast<std::uint32_t>(std::lround(level * 255)); };
    // Two thirds of 255 is 170 (0xAA) and one third is 85 (0x55), so brown, with its green halved,
    // gives 0xAA5500.
    EXPECT_EQ(byte(rgb.red) << 16 | byte(rgb.green) << 8 | byte(rgb.blue), expected[colour]) << colour;
  }
}

class ScreenPng : public ::testing::Test {
 protected:
  // Removing a file that was never written is no error, so the test that writes elsewhere can
  // share this fixture.
  ~ScreenPng() override { std::filesystem::remove(path_); }

  // The pixel's colour as 0xRRGGBB.
  std::uint32_t Pixel(cairo_surface_t* image, int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(image);
    // Rows are found by the stride, which may exceed the width times 4. The mask drops the top
    // byte, which holds alpha or nothing.
    return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(image) + x * 4) & 0xFFFFFF;
  }
  // How many pixels of the cell have the colour.
  int Count(cairo_surface_t* image, int row, int column, std::uint32_t colour) const {
    int count = 0;
    for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y)
      for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x) count += Pixel(image, x, y) == colour;
    return count;
  }

  // The process number keeps test processes that run at the same time from sharing a file.
  std::string path_ = (std::filesystem::temp_directory_path() / ("screen-" + std::to_string(getpid()) + ".png")).string();
};

TEST_F(ScreenPng, DrawsEachCellInItsColoursWithItsGlyph) {
  platform::CellBuffer cells;
  cells.At(1, 1) = {'H', 0x1F};   // white on blue
  cells.At(1, 2) = {' ', 0x40};   // a red blank
  cells.At(2, 1) = {0xCD, 0x0E};  // yellow double line
  cells.At(2, 2) = {0xCD, 0x0E};
  // A visible cursor would paint its bar over a cell and could upset the counts.
  cells.cursor_visible = false;
  WriteScreenPng(cells, path_);

  cairo_surface_t* image = cairo_image_surface_create_from_png(path_.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 80 * kCellWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), 25 * kCellHeight);
  EXPECT_GT(Count(image, 1, 1, 0x0000AA), kCellWidth * kCellHeight / 2) << "blue background";
  EXPECT_GT(Count(image, 1, 1, 0xFFFFFF), 5) << "the H in white";
  EXPECT_EQ(Count(image, 1, 2, 0xAA0000), kCellWidth * kCellHeight);
  EXPECT_EQ(Count(image, 3, 1, 0x000000), kCellWidth * kCellHeight) << "a blank of 0x07 is black";
  // A double line runs through its whole cell, so that it joins the next.
  const int middle = kCellHeight + kCellHeight / 2;
  // The outermost pixel columns of both cells: 0, 8, 9 and 17. Each needs a strongly red pixel
  // within 4 rows of the middle, row 27; yellow has full red and the black background none.
  for (int x : {0, kCellWidth - 1, kCellWidth, 2 * kCellWidth - 1}) {
    bool lit = false;
    for (int y = middle - 4; y <= middle + 4; ++y) lit = lit || (Pixel(image, x, y) & 0xFF0000) > 0x800000;
    EXPECT_TRUE(lit) << "column of pixels " << x;
  }
  cairo_surface_destroy(image);
}

TEST_F(ScreenPng, DrawsTheCursorWhereItShows) {
  platform::CellBuffer cells;
  cells.cursor_row = 25;
  cells.cursor_column = 80;
  WriteScreenPng(cells, path_);
  cairo_surface_t* image = cairo_image_surface_create_from_png(path_.c_str());
  // The bar is 2 pixels high and 9 wide, so 18 pixels. The cell is a blank, so nothing else in it
  // has the foreground colour.
  EXPECT_EQ(Count(image, 25, 80, 0xAAAAAA), 2 * kCellWidth) << "an underline in the cell's colour";
  EXPECT_EQ(Count(image, 25, 79, 0xAAAAAA), 0);
  cairo_surface_destroy(image);
}

TEST_F(ScreenPng, NamesAFileItCannotWrite) {
  try {
    // The directory does not exist, so drawing succeeds and the failure comes from writing the
    // PNG.
    WriteScreenPng({}, "/nonexistent/dir/screen.png");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/dir/screen.png"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace qor::screenshot
