#include "programs/utilities/utilities.h"

namespace qor {

void AssignStationDevices(Context&) {
  // The station device form takes its place here.
}

}  // namespace qor
