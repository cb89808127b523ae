#include "programs/utilities/device_tests.h"

namespace qor {

void ScanTest(Context&, platform::SerialPortNumber) {}

}  // namespace qor
