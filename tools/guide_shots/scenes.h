#pragma once
// Every scene of the user guide, in the order of its pages.

#include <vector>

#include "tools/guide_shots/scene.h"

namespace qor::guide {

const std::vector<Scene>& GuideScenes();

}  // namespace qor::guide
