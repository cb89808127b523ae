#include "platform/paper.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace qor::platform {

std::optional<PaperSize> SystemPaper() {
  paperinit();
  std::optional<PaperSize> size;
  // The system's setting, or libpaper's own default where there is none.
  std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  const paper* known = paperinfo(name ? name.get() : defaultpapername());
  if (known) size = PaperSize{papername(known), paperpswidth(known), paperpsheight(known)};
  paperdone();
  return size;
}

}  // namespace qor::platform
