#include "programs/utilities/utilities.h"

namespace qor {

void EditOperators(Context&) {
  // The operator editor takes its place here.
}

}  // namespace qor
