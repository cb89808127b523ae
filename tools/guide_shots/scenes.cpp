#include "tools/guide_shots/scenes.h"

namespace qor::guide {

// A picture is one Shot step; a new scene is one more entry. Each scene
// starts in a fresh demo shop, so scenes do not depend on each other.
const std::vector<Scene>& GuideScenes() {
  static const std::vector<Scene> kScenes = {
      {"price-list-menu",
       "QPRICE",
       {WaitFor("Select Option"), Shot("qprice-menu"), Type("1"), WaitFor("Select Department to Edit"),
        Shot("qprice-departments")}},
  };
  return kScenes;
}

}  // namespace qor::guide
