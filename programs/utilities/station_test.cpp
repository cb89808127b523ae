#include "programs/utilities/utilities.h"

namespace qor {

void TestStation(Context&) {
  // The test of this station's devices takes its place here.
}

}  // namespace qor
