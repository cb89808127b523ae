// The rows of the programs' table against what the build makes: a row
// whose program is not built would be started by the menu and not found.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "frame/programs.h"

namespace qor {
namespace {

std::vector<std::string> BuiltCommands() {
  std::vector<std::string> commands;
  std::istringstream list(QOR_BUILT_COMMANDS);
  for (std::string command; std::getline(list, command, ',');) commands.push_back(command);
  return commands;
}

TEST(Programs, EachRowIsACommandTheBuildMakes) {
  const std::vector<std::string> built = BuiltCommands();
  ASSERT_FALSE(built.empty());
  for (const ProgramIdentity& program : kPrograms)
    EXPECT_NE(std::find(built.begin(), built.end(), program.name), built.end())
        << program.name << " has a row in kPrograms but no qor_program of that name";
}

}  // namespace
}  // namespace qor
