#pragma once
// Every scene of the user guide, in the order of its pages.

#include <set>
#include <string>
#include <vector>

#include "tools/guide_shots/scene.h"

namespace qor::guide {

const std::vector<Scene>& GuideScenes();

// The names of the pictures the scenes take: of their shots, printouts
// and charts.
std::set<std::string> GuidePictureNames();

}  // namespace qor::guide
