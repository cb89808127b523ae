#include "programs/utilities/device_tests.h"

namespace qor {

void ConveyorTest(Context&, platform::SerialPortNumber, int) {}

}  // namespace qor
