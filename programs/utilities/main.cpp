#include "frame/startup.h"

int main() {
  return qor::RunProgram(qor::kUtilitiesProgram, [](qor::Context& ctx) {
    qor::HandOver hand_over = qor::ReadHandOver(ctx);
    // The utility jobs of menu 6, options 1 to 3, join here as they arrive.
    (void)hand_over;
  });
}
