#include "base/text.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(UpperCase, OnlyLettersAToZChange) {
  const struct {
    std::string_view text;
    std::string_view upper;
  } cases[] = {
      {"", ""},
      {"abc xyz", "ABC XYZ"},
      {"Mi x9!", "MI X9!"},
      {"`a{z}@[", "`A{Z}@["},                // the neighbours of a, z, A and Z stay
      {"caf\x82 \xE9\xC9\xFF", "CAF\x82 \xE9\xC9\xFF"},  // PC characters above 127 stay
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCase(c.text), c.upper) << '"' << c.text << '"';
  EXPECT_EQ(UpperCase('q'), 'Q');
  EXPECT_EQ(UpperCase('\x82'), '\x82');
}

TEST(LowerCase, OnlyLettersAToZChange) {
  EXPECT_EQ(LowerCase("QdB1.MAS"), "qdb1.mas");
  EXPECT_EQ(LowerCase("@[Z]` \x90\xC9"), "@[z]` \x90\xC9");  // neighbours and PC characters stay
}

}  // namespace
}  // namespace qor
