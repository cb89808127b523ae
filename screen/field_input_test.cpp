/*
 * Runs whole field inputs against a scripted keyboard and a fake terminal. The fixture loads the
 * key tables; a test then queues a key script and runs an input to its end, or up to the wait
 * where the script runs out. Finished redraws are read from ctx.screen and inputs in progress from
 * station.terminal.shown, which holds the screen as of the last wait for a key.
 */
#include "screen/field_input.h"

#include <gtest/gtest.h>

#include "context/fake_station.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace qor {
namespace {

// The installation's usual key tables.
constexpr std::string_view kKeyTables =
    "10\r\n1,1,1,2,1,1,2,2,1,1\r\n"
    "\"27\",\"ESC\"\r\n\"43\",\"PLUS\"\r\n\"9\",\"TAB\"\r\n\"072\",\"UP\"\r\n\"080\",\"DOWN\"\r\n"
    "\"45\",\"HYPHEN\"\r\n\"42\",\"STAR\"\r\n\"075\",\"LFT\"\r\n\"077\",\"RHT\"\r\n"
    "\"073\",\"PGUP\"\r\n\"081\",\"PGDN\"\r\n\"32\",\"SPCBR\"\r\n\"13\",\"CR\"\r\n";

constexpr int kRow = 10;
constexpr int kColumn = 5;

class FieldInputTest : public ::testing::Test {
 protected:
  FieldInputTest() {
    station.files.ReplaceText("Qd3.Mas", kKeyTables);
    // The file has to be in place before this reads it. With no tables loaded, the first key
    // looked up under an enabled mask position would stop the program.
    LoadKeyTables(ctx, "Qd3.Mas");
    ClearFrom(ctx, 1, 1);
  }

  void Type(std::string_view script) { station.keyboard.Type(script); }
  // Runs the input until it ends; the keyboard must be used up exactly.
  InputResult Input(std::string_view type, int length, int decimals, const InputOptions& options = {},
                    int row = kRow) {
    InputResult result;
    // An input that wants more keys than the script holds throws and fails here; one that ends too
    // early leaves keys behind and fails at the next check. Together they pin down which key ends
    // the input.
    EXPECT_NO_THROW(result = InputField(ctx, kColumn, row, type, length, decimals, options));
    EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining() << " keys left";
    return result;
  }
  // Runs the input until it waits for a key the script does not have, and
  // gives the row as the terminal showed it then.
  std::string ShownWhileWaiting(std::string_view type, int length, int decimals, const InputOptions& options = {}) {
    // The exception leaves InputField before any final redraw, so the last presented row is the
    // field in mid-edit.
    EXPECT_THROW(InputField(ctx, kColumn, kRow, type, length, decimals, options), platform::KeyboardScriptExhausted);
    return station.terminal.shown.RowText(kRow);
  }
  std::string Field(std::string_view text) const { return Row({{kColumn, text}}); }

  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(FieldInputTest, EmptyFieldShowsTheUnderscoresOfItsType) {
  // The length alone does not give the width: L of length 3 shows one underscore, a date ignores
  // it, and signed types add a place, so R with 2 places and 1 decimal starts with three
  // underscores.
  struct Case {
    std::string_view type;
    int length, decimals;
    std::string_view pattern;
  } cases[] = {
      {"A", 4, 0, "____"},   {"L", 3, 0, "_"},        {"K", 1, 0, "_"},        {"D", 6, 0, "__/__/__"},
      {"PI", 3, 0, "___"},   {"I", 3, 0, "____"},     {"PF", 3, 2, "___.__"},  {"PR", 3, 0, "___"},
      {"F", 3, 2, "____.__"}, {"R", 2, 1, "___._"},
  };
  for (const Case& c : cases) {
    ClearFrom(ctx, 1, 1);
    EXPECT_EQ(ShownWhileWaiting(c.type, c.length, c.decimals), Field(c.pattern)) << c.type;
    // Attribute 0x0F must cover exactly the pattern. For four underscores at column 5 the runs are
    // 4, 4 and 72 cells, 80 in all.
    EXPECT_EQ(station.terminal.shown.RowAttributes(kRow),
              Runs({{0x02, kColumn - 1}, {0x0F, static_cast<int>(c.pattern.size())},
                    {0x02, 81 - kColumn - static_cast<int>(c.pattern.size())}}))
        << c.type;
    EXPECT_EQ(station.terminal.shown.cursor_column, kColumn) << c.type;
  }
}

// Each type's accepted and refused characters, and the final display.
TEST_F(FieldInputTest, TypesAcceptTheirCharactersAndRedrawTheValue) {
  struct Case {
    std::string_view type;
    int length, decimals;
    std::string_view keys;
    std::string_view value;
    std::string_view shown;
  } cases[] = {
      {"A", 5, 0, "a}~{#7}{#200}x{ENTER}", "a}x", "a}x  "},
      {"A", 4, 0, " ab{ENTER}", " ab", "ab  "},  // shown left-justified, returned raw
      {"A", 3, 0, "abc", "abc", "abc"},
      {"A", 1, 0, "{ENTER}", "", "_"},
      {"L", 1, 0, "xay", "Y", "Y"},
      {"L", 2, 0, "nQN", "NN", "NN"},
      {"D", 6, 0, "07a3/1{ENTER}88", "073188", "07/31/88"},
      {"PI", 3, 0, "1-2.3", "123", "123"},
      {"PI", 3, 0, "5{ENTER}", "5", "  5"},
      {"PI", 3, 0, "{ENTER}", "", "  0"},
      {"PI", 3, 0, "00{ENTER}", "00", "  0"},
      {"I", 3, 0, "-123", "-123", "-123"},
      {"I", 3, 0, "12-34.{ENTER}", "123", " 123"},
      {"I", 3, 0, "-{ENTER}", "-", "   0"},
      {"PF", 3, 2, "-12..5{ENTER}", "12.5", " 12.50"},
      {"PF", 3, 2, "1.2345{ENTER}", "1.23", "  1.23"},
      {"PF", 3, 2, "1234.56", "123.56", "123.56"},
      {"PR", 2, 0, "7{ENTER}", "7", " 7"},
      {"F", 3, 2, "1-.5-{ENTER}", "1.5", "   1.50"},
      {"F", 3, 2, "-1.005{ENTER}", "-1.00", "  -1.00"},
      {"F", 3, 2, "-999.99", "-999.99", "-999.99"},
      {"R", 2, 0, "-7{ENTER}", "-7", " -7"},
      {"F", 2, 1, "{ENTER}", "", "  0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::string(c.keys));
    ClearFrom(ctx, 1, 1);
    station.keyboard.Type(c.keys);
    EXPECT_EQ(Input(c.type, c.length, c.decimals).input_value, c.value) << c.type << " " << c.keys;
    EXPECT_EQ(ctx.screen.RowText(kRow), Field(c.shown)) << c.type << " " << c.keys;
    EXPECT_EQ(ctx.screen.cursor_column, kColumn) << c.type << " " << c.keys;
  }
}

TEST_F(FieldInputTest, DateFieldWritesItsOwnSlashesAndWaitsForAllSixDigits) {
  Type("07");
  EXPECT_EQ(ShownWhileWaiting("D", 6, 0), Field("07/__/__"));
  // Rewriting the slash carries the cursor past it to the third digit's cell: index 2 lies at
  // column 5 + 2 + 2 / 2 = 8.
  EXPECT_EQ(station.terminal.shown.cursor_column, kColumn + 3);

  // Enter is ignored with four digits typed. Backspace then clears index 3, at column 5 + 3 + 3 /
  // 2 = 9.
  Type("0731{ENTER}{BS}");
  EXPECT_EQ(ShownWhileWaiting("D", 6, 0), Field("07/3_/__"));
  EXPECT_EQ(station.terminal.shown.cursor_column, kColumn + 4);

  // Without the automatic exit a full date still waits for Enter.
  Type("073188");
  EXPECT_EQ(ShownWhileWaiting("D", 6, 0, {.auto_exit_when_full = false}), Field("07/31/88"));
  EXPECT_EQ(station.terminal.shown.cursor_column, kColumn + 7);
}

TEST_F(FieldInputTest, BackspaceRubsOutTheLastCharacterAndIsIgnoredOnAnEmptyField) {
  Type("{BS}ab{BS}");
  EXPECT_EQ(ShownWhileWaiting("A", 4, 0), Field("a___"));
  EXPECT_EQ(station.terminal.shown.cursor_column, kColumn + 1);

  Type("{BS}ab{BS}{BS}{BS}cd{ENTER}");
  EXPECT_EQ(Input("A", 4, 0).input_value, "cd");

  // Room made by Backspace takes a character again.
  Type("1234{BS}4{ENTER}");
  EXPECT_EQ(Input("PI", 3, 0, {.auto_exit_when_full = false}).input_value, "124");
}

TEST_F(FieldInputTest, NamedKeysEndOnlyAnEmptyField) {
  // Mask positions are table numbers: "1004" enables table 1 (ESC) and table 4 (UP, DOWN), "10005"
  // tables 1 and 5 (HYPHEN), so codes 43 and 42 are passed over there. Names are looked up only
  // while nothing is typed, so with table 10 enabled Enter gives "CR" on an empty field but simply
  // finishes "4".
  struct Case {
    std::string_view mask;
    std::string_view type;
    std::string_view keys;
    std::string_view value;
  } cases[] = {
      {"1004", "A", "{UP}", "UP"},
      {"1004", "A", "1{UP}{DOWN}{ESC}{BS}{DOWN}", "DOWN"},     // arrows work again once emptied
      {"1004", "A", "1{UP}{ENTER}", "1"},
      {"", "A", "{UP}{ESC}5{ENTER}", "5"},                    // no tables: Esc is just refused
      {"", "PI", "{ENTER}", ""},
      {"1", "PI", "{ENTER}", ""},
      {"0000000001", "PI", "{ENTER}", "CR"},
      {"0000000001", "PI", "4{ENTER}", "4"},
      {"1", "K", "A{ENTER}{UP}{F1}{ESC}", "ESC"},
      {"10005", "K", "{#43}{#42}-", "HYPHEN"},
      {"1", "A", "{HOME}{ESC}", "ESC"},                        // unnamed extended keys are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + std::string(c.keys));
    ClearFrom(ctx, 1, 1);
    Type(c.keys);
    EXPECT_EQ(Input(c.type, 5, 0, {.key_table_mask = c.mask}).input_value, c.value) << c.mask << " " << c.keys;
  }
}

TEST_F(FieldInputTest, TypedTextThatReadsLikeAKeyNameIsNotTheKey) {
  // The same text arrives both ways under the same mask, so only ended_by_key separates them.
  // Rubbing out the x empties the field, and the arrow counts as a named key again.
  struct Case {
    std::string_view mask, keys, value;
    bool by_key;
  } cases[] = {
      {"1", "{ESC}", "ESC", true},
      {"1", "ESC{ENTER}", "ESC", false},
      {"1004", "UP{ENTER}", "UP", false},
      {"1004", "{UP}", "UP", true},
      {"1004", "x{BS}{UP}", "UP", true},
      {"", "{ENTER}", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + std::string(c.keys));
    Type(c.keys);
    const InputResult result = Input("A", 5, 0, {.key_table_mask = c.mask});
    EXPECT_EQ(result.input_value, c.value);
    EXPECT_EQ(result.ended_by_key, c.by_key);
    EXPECT_EQ(result.EndedBy(c.value), c.by_key);
  }
  Type("{ESC}");
  EXPECT_FALSE(Input("A", 5, 0, {.key_table_mask = "1"}).EndedBy("UP"));  // a key, but another one
}

TEST_F(FieldInputTest, KeyNameEndsTheInputWithoutRedrawingTheField) {
  Type("{ESC}");
  // A named key returns before the final redraw, which would have replaced the underscores with a
  // formatted zero.
  EXPECT_EQ(Input("PF", 3, 2, {.key_table_mask = "1"}).input_value, "ESC");
  EXPECT_EQ(ctx.screen.RowText(kRow), Field("___.__"));
}

TEST_F(FieldInputTest, TypedAheadCharacterIsTheFirstKeyStroke) {
  Type("{ENTER}");
  EXPECT_EQ(EditField(ctx, kColumn, kRow, "PI", 3, 0, "5").input_value, "5");
  EXPECT_EQ(ctx.screen.RowText(kRow), Field("  5"));

  // A one-place field is full with the preset alone: no key is read.
  EXPECT_EQ(EditField(ctx, kColumn, kRow, "PI", 1, 0, "7").input_value, "7");

  // Only the first character counts, and it is classified like a struck key.
  Type("{ENTER}");
  EXPECT_EQ(EditField(ctx, kColumn, kRow, "A", 4, 0, "xyz").input_value, "x");

  // A space is also a valid text character, but the name lookup comes before typing, so with table
  // 9 enabled it ends the input without a key being read.
  const InputResult space = EditField(ctx, kColumn, kRow, "A", 4, 0, " ", {.key_table_mask = "000000009"});
  EXPECT_TRUE(space.EndedBy("SPCBR"));
  EXPECT_TRUE(station.keyboard.Empty());
}

TEST_F(FieldInputTest, HiddenInputShowsNothingAndTheNextInputEchoesAgain) {
  Type("ab");
  EXPECT_EQ(ShownWhileWaiting("A", 6, 0, {.normal_mode = false}), Field("______"));
  EXPECT_EQ(station.terminal.shown.cursor_column, kColumn + 1);  // on the last typed cell

  Type("secret{ENTER}");
  // Finishing a hidden input skips the redraw, so the underscores stay although the full text is
  // returned.
  EXPECT_EQ(Input("A", 8, 0, {.normal_mode = false}).input_value, "secret");
  EXPECT_EQ(ctx.screen.RowText(kRow), Field("________"));

  Type("ok{ENTER}");
  Input("A", 8, 0);
  EXPECT_EQ(ctx.screen.RowText(kRow), Field("ok      "));
}

TEST_F(FieldInputTest, MaskedEchoShowsOneAsteriskPerCharacterForOneInput) {
  Type("pw");
  EXPECT_EQ(ShownWhileWaiting("A", 6, 0, {.masked_echo = true}), Field("**____"));

  Type("pass{BS}{ENTER}");
  // The final asterisks are made from the count of typed characters and then justified as text:
  // "pas" becomes three asterisks and three blanks, while the result keeps the letters.
  EXPECT_EQ(Input("A", 6, 0, {.masked_echo = true}).input_value, "pas");
  EXPECT_EQ(ctx.screen.RowText(kRow), Field("***   "));

  Type("ok{ENTER}");
  Input("A", 6, 0);
  EXPECT_EQ(ctx.screen.RowText(kRow), Field("ok    "));
}

TEST_F(FieldInputTest, FullFieldEndsByItselfUnlessAutomaticExitIsOff) {
  Type("abcd");
  EXPECT_EQ(ShownWhileWaiting("A", 3, 0, {.auto_exit_when_full = false}), Field("abc"));
  EXPECT_EQ(station.terminal.shown.cursor_column, kColumn + 2);  // back on the last character

  Type("abc{ENTER}");
  EXPECT_EQ(Input("A", 3, 0, {.auto_exit_when_full = false}).input_value, "abc");

  Type("abc");
  EXPECT_EQ(Input("A", 3, 0).input_value, "abc");
}

TEST_F(FieldInputTest, RowTwentyFourBecomesRowTwentyFive) {
  Type("ab{ENTER}");
  // The row is changed before the first drawing, so not even the underscores reach row 24.
  Input("A", 3, 0, {}, 24);
  EXPECT_EQ(ctx.screen.RowText(24), Row(""));
  EXPECT_EQ(ctx.screen.RowText(25), Field("ab "));
  EXPECT_EQ(ctx.screen.cursor_row, 25);
}

TEST_F(FieldInputTest, EveryKeyWaitShowsTheScreenFirst) {
  Type("ab{ENTER}");
  Input("A", 3, 0);
  // One present for each of the three keys read. The redraw after Enter follows the last of them,
  // so the terminal still shows the third underscore that ctx.screen has already replaced with a
  // blank.
  EXPECT_EQ(station.terminal.presents, 3);
  EXPECT_EQ(station.terminal.shown.RowText(kRow), Field("ab_"));
}

TEST_F(FieldInputTest, MaskNamingAMissingTableStopsTheProgram) {
  Type("{ESC}");
  try {
    // Position 11 is enabled but only 10 tables are loaded. The zeros before it are skipped
    // without a lookup, and the stop passes out through InputField.
    InputField(ctx, kColumn, kRow, "K", 1, 0, {.key_table_mask = "00000000001"});
    FAIL() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_STREQ(stop.what(), " TABLE STRING REFERS TO UNDEFINED TABLE");
  }
}

}  // namespace
}  // namespace qor
