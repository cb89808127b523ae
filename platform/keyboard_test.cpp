/*
 * Checks the script parser through the keys it yields: their code text, and the exceptions for an
 * empty queue or a bad name.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace qor::platform {
namespace {

TEST(ScriptedKeyboard, TypesTextAndNamedKeysInPcForm) {
  ScriptedKeyboard keyboard("A{ENTER}{UP}{F10}{#7}");
  EXPECT_EQ(keyboard.WaitKey().CodeText(), "65");
  EXPECT_EQ(keyboard.WaitKey().CodeText(), "13");
  EXPECT_EQ(keyboard.WaitKey().CodeText(), "072");
  // 59 + 10 - 1 = 68, with the 0 of an extended key.
  EXPECT_EQ(keyboard.WaitKey().CodeText(), "068");
  EXPECT_EQ(keyboard.WaitKey().CodeText(), "7");
  EXPECT_THROW(keyboard.WaitKey(), KeyboardScriptExhausted);
}

TEST(ScriptedKeyboard, RefusesUnknownKeyNames) {
  ScriptedKeyboard keyboard;
  EXPECT_THROW(keyboard.Type("{NOPE}"), std::invalid_argument);
  // ESC is a known name; only the missing brace is at fault.
  EXPECT_THROW(keyboard.Type("{ESC"), std::invalid_argument);
}

}  // namespace
}  // namespace qor::platform
