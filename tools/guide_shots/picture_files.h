#pragma once
// The files of a guide picture: NAME.png, and beside it the text the test
// compares: NAME.screen for a screen (tools/screenshot/screen_text.h),
// NAME.print for a print job (the lines of its first page, control bytes
// as \xNN), NAME.chart for a chart (its labels as pdftotext lays them out).

#include <filesystem>
#include <string>

#include "tools/guide_shots/scene.h"

namespace qor::guide {

std::string TextFileName(const Picture& picture);
// Whether the file is one of a picture's: NAME.png, or a text file of
// TextFileName.
bool IsPictureFile(const std::filesystem::path& file);
std::string PictureText(const Picture& picture);

// Writes NAME.png and the text file into the directory. A print job is
// drawn as the print preview draws its first page for a standard printer,
// a chart by pdftoppm.
// Throws Error naming a file that cannot be written.
void WritePictureFiles(const Picture& picture, const std::string& directory);

}  // namespace qor::guide
