#pragma once
// The demo installation: a fresh installation with a small garment-care
// shop in it, so that every screen has something to show.

#include "tools/setup/installation.h"

namespace qor {

inline constexpr int kDemoStations = 3;

// The company, three stations, ten departments with their categories and
// prices, and a month of cash and drop-in sales of every priced category.
Installation DemoInstallation();

}  // namespace qor
