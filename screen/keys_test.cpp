#include "screen/keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "context/fake_station.h"

namespace qor {
namespace {

class KeysTest : public ::testing::Test {
 protected:
  void Load(std::string_view content) {
    station.files.ReplaceText("Qd3.Mas", content);
    LoadKeyTables(ctx, "Qd3.Mas");
  }
  std::optional<std::string> Map(std::string_view mask, std::string_view code) {
    return MapKeyName(ctx, mask, code);
  }

  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(KeysTest, TablesReadTheSameHoweverTheItemsAreSplitOverLines) {
  // The empty middle table checks that a count of 0 keeps its position, so UP and DOWN belong to
  // table 3.
  const std::vector<std::vector<KeyTableEntry>> expected = {
      {{"27", "ESC"}}, {}, {{"072", "UP"}, {"080", "DOWN"}}};
  for (std::string_view content : {
           "3\r\n1,0,2\r\n\"27\",\"ESC\"\r\n\"072\",\"UP\"\r\n\"080\",\"DOWN\"\r\n",
           "3,1,0,2,\"27\",\"ESC\",\"072\",\"UP\",\"080\",\"DOWN\"\r\n",
           "3\r\n1\r\n0\r\n2\r\n\"27\"\r\n\"ESC\"\r\n\"072\"\r\n\"UP\"\r\n\"080\"\r\n\"DOWN\"\r\n",
           " 3 , 1,0 ,2\n\"27\",\"ESC\",\"072\"\n\"UP\",\"080\",\"DOWN\"",
       }) {
    // Clears the result of the layout before, so a load that stored nothing couldn't pass on old
    // tables.
    ctx.input.key_tables.clear();
    Load(content);
    // The sizes are asserted, not just expected, because the loops below index both sides by them.
    ASSERT_EQ(ctx.input.key_tables.size(), expected.size()) << content;
    for (std::size_t t = 0; t < expected.size(); ++t) {
      ASSERT_EQ(ctx.input.key_tables[t].size(), expected[t].size()) << content;
      for (std::size_t e = 0; e < expected[t].size(); ++e) {
        EXPECT_EQ(ctx.input.key_tables[t][e].code, expected[t][e].code) << content;
        EXPECT_EQ(ctx.input.key_tables[t][e].name, expected[t][e].name) << content;
      }
    }
  }
}

TEST_F(KeysTest, MissingOrShortFileIsAnErrorNamingTheFile) {
  for (std::string_view content : {"", "2\r\n1\r\n", "1\r\n2\r\n\"27\",\"ESC\"\r\n\"13\"\r\n", "1\r\n-1\r\n",
                                   "x\r\n"}) {
    station.files.ReplaceText("Qd3.Mas", content);
    try {
      LoadKeyTables(ctx, "Qd3.Mas");
      ADD_FAILURE() << "no error for: " << content;
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find("Qd3.Mas"), std::string::npos) << error.what();
    }
  }
  station.files.Remove("Qd3.Mas");
  EXPECT_THROW(LoadKeyTables(ctx, "Qd3.Mas"), Error);
}

// Tables the programs cannot work with are refused at load, naming the
// file and the entry, rather than failing at the first key.
TEST_F(KeysTest, TablesThatWouldTrapOrCrashTheProgramsAreRefused) {
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"2,1,2,\"27\",\"ESC\",\"13\",\"CR\",\"\",\"TAB\"", "Qd3.Mas: entry 2 of table 2 has an empty key code"},
      {"1,1,\"\",\"ESC\"", "Qd3.Mas: entry 1 of table 1 has an empty key code"},
      {"2,1,1,\"27\",\"ESX\",\"27\",\"ESC\"",
       "Qd3.Mas: table 1 has no ESC key, and the programs cannot be left without it"},
      {"1,0", "Qd3.Mas: table 1 has no ESC key, and the programs cannot be left without it"},
      {"0", "Qd3.Mas: table 1 has no ESC key, and the programs cannot be left without it"},
      // A byte lost before the first code: Esc would give "27", never "27\"".
      {"1,1,27\",\"ESC\"",
       "Qd3.Mas: entry 1 of table 1 has the key code \"27\"\", which no key gives: a code is a character code 1 to "
       "255 or 0 and a scan code, in at most three characters, blanks only before"},
      // The Escape key is 27; an ESC on another key would leave no way out.
      {"1,1,\"7\",\"ESC\"", "Qd3.Mas: table 1 gives the name ESC to the key code \"7\", not to the Escape key (27)"},
  };
  for (const Case& c : cases) {
    station.files.ReplaceText("Qd3.Mas", c.content);
    try {
      LoadKeyTables(ctx, "Qd3.Mas");
      ADD_FAILURE() << "loaded: " << c.content;
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), c.message) << c.content;
    }
  }
  EXPECT_EQ(PaddedKeyCode(""), "   ") << "an empty code compares, it does not crash";
}

// A code text is a character code, or 0 and a scan code, right-justified
// in three characters at most; anything else names no key that the
// keyboard gives, and refusing it names the entry.
TEST_F(KeysTest, EveryCodeIsOneAKeyCanGive) {
  const char* accepted[] = {"13", " 13", "  9", "9", "255", "072", "01", "059"};
  const char* refused[] = {"27\"", "1234", "256", "0", "00", "13 ", "1 3", "0 1", "A", "-1", "+13", "0x1", "\x1b", "1.5"};
  for (const char* code : accepted) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(IsKeyCode(code));
  }
  for (const char* code : refused) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(IsKeyCode(code));
    // A code with a quote in it can only be written unquoted.
    const std::string item = std::string_view(code).find('"') == std::string_view::npos
                                 ? "\"" + std::string(code) + "\""
                                 : std::string(code);
    const std::string content = "2,1,1,\"27\",\"ESC\"," + item + ",\"CR\"";
    EXPECT_THROW(
        {
          try {
            ParseKeyTables(content, "Qd3.Mas");
          } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Qd3.Mas: entry 1 of table 2 has the key code \""))
                << error.what();
            throw;
          }
        },
        Error);
  }
}

// A crafted item that would retitle and clear the terminal, or flood it,
// shows escaped and cut in the message.
TEST_F(KeysTest, AMessageQuotingTheFileShowsNoControlBytes) {
  for (const std::string& item : {std::string("\x1b]0;root\x07\x1b[2J\x1b[HPassword:"), std::string(60000, '\x1b')}) {
    station.files.ReplaceText("Qd3.Mas", item + "\r\n");
    try {
      LoadKeyTables(ctx, "Qd3.Mas");
      ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("Qd3.Mas: item 1 should be a whole number but is \"\\x1b")) << message;
      EXPECT_LT(message.size(), 120u);
      EXPECT_EQ(std::count_if(message.begin(), message.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }), 0)
          << message;
    }
  }
}

TEST_F(KeysTest, CodesCompareRightJustifiedToThreeCharacters) {
  EXPECT_EQ(PaddedKeyCode("13"), " 13");
  EXPECT_EQ(PaddedKeyCode("9"), "  9");
  EXPECT_EQ(PaddedKeyCode("072"), "072");
  // Of a longer code the last three characters count.
  EXPECT_EQ(PaddedKeyCode("1234"), "234");

  // Entries written padded or not find the same keys, in any order.
  Load("1,4,\"080\",\"DOWN\",\" 13\",\"CR\",\"9\",\"TAB\",\"27\",\"ESC\"");
  // The entry was written as " 13" and the others without padding, and neither the spelling nor
  // the unsorted order affects the search. ESC is in the table because loading requires it.
  EXPECT_EQ(LookupKey(ctx, "13", 1), "CR");
  EXPECT_EQ(LookupKey(ctx, " 13", 1), "CR");
  EXPECT_EQ(LookupKey(ctx, "9", 1), "TAB");
  EXPECT_EQ(LookupKey(ctx, "080", 1), "DOWN");
  EXPECT_EQ(LookupKey(ctx, "80", 1), std::nullopt);  // "P", not the down arrow
  EXPECT_EQ(LookupKey(ctx, "45", 1), std::nullopt);
}

TEST_F(KeysTest, MaskEnablesTablesByPositionAndTheLowerTableWins) {
  Load("5,1,1,1,1,1,\"27\",\"ESC\",\"27\",\"QUIT\",\"43\",\"PLUS\",\"43\",\"ADD\",\"45\",\"HYPHEN\"");
  // Tables 1 to 5 hold one name each: ESC, QUIT, PLUS, ADD and HYPHEN. Codes 27 and 43 occur twice
  // under different names, so the result shows which table answered. "12" enables both tables with
  // 27 and gives ESC, while "02" passes over table 1 and gives QUIT.
  struct Case {
    std::string_view mask, code;
    std::optional<std::string> name;
  } cases[] = {
      {"12", "27", "ESC"},     {"02", "27", "QUIT"},       {"0X", "27", "QUIT"},  // any character but "0" enables
      {"10005", "27", "ESC"},  {"10005", "45", "HYPHEN"},  {"10005", "43", std::nullopt},
      {"0034", "43", "PLUS"},  {"0004", "43", "ADD"},      {"", "27", std::nullopt},
      {"1", "45", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Map(c.mask, c.code), c.name) << c.mask << " " << c.code;
}

TEST_F(KeysTest, MaskReachingAnUndefinedTableStopsTheProgram) {
  Load("2,1,1,\"27\",\"ESC\",\"13\",\"CR\"");
  // A hit in an earlier table ends the search before the missing one.
  EXPECT_EQ(Map("103", "27"), "ESC");
  for (std::string_view mask : {"103", "003", "0000000001"}) {
    try {
      Map(mask, "13");
      ADD_FAILURE() << "no stop for mask " << mask;
    } catch (const FatalStop& stop) {
      EXPECT_STREQ(stop.what(), " TABLE STRING REFERS TO UNDEFINED TABLE");
      EXPECT_EQ(stop.Advice(), "the mask \"" + std::string(mask) + "\" enables table " +
                                   std::to_string(mask.size()) + ", Qd3.Mas has 2 key tables");
    }
  }
  EXPECT_EQ(Map("120", "13"), "CR");  // a "0" past the last table is no reference
}

}  // namespace
}  // namespace qor
