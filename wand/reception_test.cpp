/*
 * Checks where a reception ends, which bytes it returns and when it turns to the keyboard. Most
 * cases run ReceiveTransmission on scripted bytes and keys, then look at the port's counters and
 * at what ReadTransmission makes of the result. The last case uses pseudo-terminals and a second
 * thread, and so depends on real time.
 */
#include "wand/reception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/pseudo_terminal_for_tests.h"
#include "wand/transmission.h"

namespace qor::wand {
namespace {

using std::chrono::milliseconds;

// A port that hands out its bytes and is quiet once they are used up,
// keeping how long every read was allowed to wait.
class ScriptedPort : public platform::SerialPort {
 public:
  explicit ScriptedPort(std::string incoming) : incoming_(std::move(incoming)) {}
  void Write(std::string_view) override {}
  // The wait is noted before the bytes are looked at, so quiet reads count too; a quiet read
  // returns at once instead of sleeping.
  std::optional<unsigned char> ReadByte(milliseconds wait) override {
    waits.push_back(wait);
    if (read >= incoming_.size()) return std::nullopt;
    return static_cast<unsigned char>(incoming_[read++]);
  }
  void PulseRequestToSend(milliseconds) override {}
  void Send(const std::string& more) { incoming_ += more; }

  std::vector<milliseconds> waits;
  // Index of the next byte and also the number handed out; Send adds behind it, so bytes already
  // read do not come back.
  std::size_t read = 0;

 private:
  std::string incoming_;
};

const std::string kWhole = "\x02" "IH\r0012\r1234567K\r\x03";

TEST(WandReception, StopsAfterTheFirstEtx) {
  ScriptedPort port("noise" + kWhole + "after");
  platform::ScriptedKeyboard keyboard;
  EXPECT_EQ(ReceiveTransmission(port, keyboard), "noise" + kWhole);
  EXPECT_EQ(port.read, 5 + kWhole.size());  // what follows is left unread
}

TEST(WandReception, MasksEveryByteToSevenBits) {
  std::string parity = kWhole;
  // ETX arrives as 0x83 here, so the end is found only if a byte is masked before it is compared.
  for (char& c : parity) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  ScriptedPort port(parity);
  platform::ScriptedKeyboard keyboard;
  EXPECT_EQ(ReceiveTransmission(port, keyboard), kWhole);
}

TEST(WandReception, StopsAtTheBufferSizeAndThatIsIncomplete) {
  // 5004 bytes: the only CR and the ETX lie past the limit, so the header of the cut text never
  // ends.
  const std::string endless = "\x02I" + std::string(5000, 'A') + "\r\x03";
  ScriptedPort port(endless);
  platform::ScriptedKeyboard keyboard;
  const std::optional<std::string> received = ReceiveTransmission(port, keyboard);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->size(), kReceiveLimit);
  EXPECT_EQ(port.read, kReceiveLimit);
  EXPECT_FALSE(ReadTransmission(*received).complete);
  EXPECT_TRUE(ReadTransmission(*received).records.empty());
}

TEST(WandReception, ATransmissionFillingTheBufferExactlyIsWhole) {
  // The 6 is STX, I, H and CR before the digits and CR and ETX after them: 4 + 4090 + 2 = 4096.
  const std::string full = "\x02IH\r" + std::string(kReceiveLimit - 6, '1') + "\r\x03";
  ASSERT_EQ(full.size(), kReceiveLimit);
  ScriptedPort port(full + "after");
  platform::ScriptedKeyboard keyboard;
  const std::optional<std::string> received = ReceiveTransmission(port, keyboard);
  EXPECT_EQ(received, full);
  EXPECT_TRUE(ReadTransmission(*received).complete);
  EXPECT_EQ(ReadTransmission(*received).records.size(), 1u);
}

TEST(WandReception, EscOnAQuietPortGivesUpAndOtherKeysDoNot) {
  ScriptedPort port(kWhole.substr(0, 8));
  // Five keys cost five quiet reads after the 8 bytes; Esc stands last because it ends the
  // reception.
  platform::ScriptedKeyboard keyboard("AB{ENTER}{UP}{ESC}");
  EXPECT_EQ(ReceiveTransmission(port, keyboard), std::nullopt);
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_EQ(port.read, 8u);
  // Each key was looked at after one quiet spell, never between bytes.
  EXPECT_EQ(port.waits.size(), 8u + 5u);
  for (milliseconds wait : port.waits) EXPECT_EQ(wait, kQuietSpell);
}

TEST(WandReception, KeysStruckWhileBytesComeAreLeftForLater) {
  ScriptedPort port(kWhole);
  platform::ScriptedKeyboard keyboard("{ESC}");
  EXPECT_EQ(ReceiveTransmission(port, keyboard), kWhole);
  EXPECT_FALSE(keyboard.Empty());
}

TEST(WandReception, AReceptionAfterOneGivenUpStartsAfresh) {
  ScriptedPort port(kWhole.substr(0, 8));
  platform::ScriptedKeyboard keyboard("{ESC}");
  ASSERT_EQ(ReceiveTransmission(port, keyboard), std::nullopt);
  // The port's read position stands at 8 here, so the second call is handed kWhole alone; anything
  // more in its result would be left over from the first.
  port.Send(kWhole);
  EXPECT_EQ(ReceiveTransmission(port, keyboard), kWhole);
  EXPECT_EQ(ReadTransmission(kWhole).records, (std::vector<std::string>{"0012", "1234567K"}));
}

// The real things: the console on one pseudo-terminal, the wand's port on
// another where no wand answers. Should Esc go unseen, the wand answers
// after a while so that the test ends.
TEST(WandReception, EscOnTheRealConsoleGivesUpAWandThatNeverAnswers) {
  platform::ConsoleOnPseudoTerminal user;
  platform::PseudoTerminalPair wand;
  platform::DeviceSerialPorts ports({wand.path(), "", "", ""});
  const std::unique_ptr<platform::SerialPort> port = ports.Open(platform::SerialPortNumber(1), platform::kWandLine);
  std::atomic<bool> ended = false;
  std::thread user_and_wand([&] {
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_TRUE(user.Type("\033"));
    // Up to 60 times 50 ms, 3 s in all: more than the 2 s allowed below, so a reception ended by
    // the wand fails on time too.
    for (int wait = 0; wait < 60 && !ended; ++wait) std::this_thread::sleep_for(milliseconds(50));
    if (!ended) wand.Send(kWhole);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReceiveTransmission(*port, user.console()), std::nullopt);
  // Set before the join, or the thread would sit out its 3 s; the join in turn must come before
  // the objects the thread uses by reference are destroyed.
  ended = true;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  user_and_wand.join();
}

}  // namespace
}  // namespace qor::wand
