#pragma once
// Draws pages of the page model with cairo: vector PDF for people to read
// and print, PNG images for the tests that scan the bar codes.

#include <string>
#include <vector>

#include "tools/print_preview/page_model.h"

namespace qor::preview {

// Throw platform::Error naming the file when it cannot be written.
void WritePdf(const std::vector<Page>& pages, const std::string& path);
void WritePng(const Page& page, const std::string& path, double dots_per_inch);

}  // namespace qor::preview
