#pragma once
// Writing on the 80 x 25 screen: text at a row and column in a colour code,
// blanking, and the fixed screen furniture every screen shares (title bar
// row 1, message bar row 22, notice bar row 23, prompt line row 25 with the
// station and clock corner).

#include <cstdint>
#include <exception>
#include <string_view>

#include "context/context.h"

namespace qor {

// Colour codes 0 to 9; any other code is invisible (0x00).
std::uint8_t ColourAttribute(int colour);
inline constexpr std::uint8_t kBlankAttribute = 0x02;

// The column that centres a text of this length on the 80 columns; never
// left of column 1.
int CentreColumn(int length);

void SetColour(Context& ctx, int colour);
// Writes in the current attribute. A BEL rings the bell and takes no cell.
// Text past column 80 goes on in the next row; nothing is written past
// the last cell of row 25. The cursor ends just behind the text.
void PrintAt(Context& ctx, int row, int column, std::string_view text);
void PrintAtColour(Context& ctx, int row, int column, std::string_view text, int colour);
void PrintCentred(Context& ctx, int row, std::string_view text, int colour);
// Blanks rows row..25, columns column..80.
void ClearFrom(Context& ctx, int row, int column);
void ClearRect(Context& ctx, int top, int left, int bottom, int right);
// A start line above the end line hides the cursor, as on the PC.
void SetCursorShape(Context& ctx, int start_line, int end_line);

void ShowTitle(Context& ctx, std::string_view title, std::string_view middle, std::string_view right);
void ShowStatusCorner(Context& ctx);
void ShowPrompt(Context& ctx, std::string_view text);
void ShowMessage(Context& ctx, std::string_view text);
void ShowNotice(Context& ctx, std::string_view text);
// Row 25 pauses until Esc.
void ShowPause(Context& ctx, std::string_view text);
void WaitForEsc(Context& ctx);
// A failure a job survives (a file or record that cannot be read or
// written), on the message bar (going on in the notice bar when it is
// longer than a row), until Esc. A message longer than both rows keeps
// its cause at the end: long paths lose their middle, then the message.
void ShowFileError(Context& ctx, const std::exception& error);

// Shows the screen and waits for the next key stroke.
platform::KeyStroke ReadKey(Context& ctx);

}  // namespace qor
