/*
 * Checks the termios translation in both directions without a device, then drives
 * DeviceSerialPorts against pseudo-terminals, and finally tries paths that must be refused. In the
 * PseudoTerminal tests the port under test opens the slave by its path while the test reads and
 * writes the master as the device would. The fixture keeps its own slave descriptor open
 * throughout, so the pair outlives each port and the settings a port made can be read back.
 * Failures are checked by the full text of the Error, port name and path included.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/pseudo_terminal_for_tests.h"
#include "platform/serial.h"
#include "platform/serial_termios.h"

namespace qor::platform {
namespace {

using namespace std::chrono_literals;

TEST(TermiosFor, GivesARawLineWithTheBaudAndLineControlAsked) {
  struct Case {
    int baud;
    const char* parity;
    int data_bits, stop_bits;
    speed_t speed;
    tcflag_t line_control;
    const char* described;
  };
  const Case cases[] = {
      {9600, "N", 8, 1, B9600, CS8, "9600 8N1"},
      {4800, "E", 7, 1, B4800, CS7 | PARENB, "4800 7E1"},
      {1200, "N", 7, 1, B1200, CS7, "1200 7N1"},
      {110, "o", 8, 2, B110, CS8 | CSTOPB | PARENB | PARODD, "110 8O2"},
      {150, "even", 7, 2, B150, CS7 | CSTOPB | PARENB, "150 7E2"},
      {300, "", 8, 1, B300, CS8, "300 8N1"},
      {600, "X", 7, 1, B600, CS7, "600 7N1"},
      {2400, "N", 8, 1, B2400, CS8, "2400 8N1"},
      // The fall-backs: an unknown rate is 1200, other data bits are 7,
      // other stop bits 1.
      {19200, "N", 8, 1, B1200, CS8, "1200 8N1"},
      {0, "N", 5, 3, B1200, CS7, "1200 7N1"},
      {1201, "O", 9, 0, B1200, CS7 | PARENB | PARODD, "1200 7O1"},
  };
  // CS7 and CS8 are values of one field several bits wide, so the mask needs the whole of CSIZE to
  // tell them apart.
  constexpr tcflag_t kLineControl = CSIZE | CSTOPB | PARENB | PARODD;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.baud) + " " + c.parity + " " + std::to_string(c.data_bits) + " " +
                 std::to_string(c.stop_bits));
    LineSettings line = LineSettingsFor(c.baud, c.parity, c.data_bits, c.stop_bits);
    termios settings = TermiosFor(line);
    EXPECT_EQ(cfgetospeed(&settings), c.speed);
    EXPECT_EQ(cfgetispeed(&settings), c.speed);
    EXPECT_EQ(settings.c_cflag & kLineControl, c.line_control);
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
    // CRTSCTS would make output wait for the other end's clear-to-send, and HUPCL would lower the
    // modem lines at the last close.
    EXPECT_EQ(settings.c_cflag & (CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(settings.c_iflag, 0u);
    EXPECT_EQ(settings.c_oflag, 0u);
    EXPECT_EQ(settings.c_lflag, 0u);
    EXPECT_EQ(settings.c_cc[VMIN], 1);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
    // The round trip holds for the fall-back rows too, because LineSettingsFor has already
    // replaced the odd values: 19200 is 1200 in line before TermiosFor sees it.
    EXPECT_EQ(LineSettingsOf(settings), line);
    EXPECT_EQ(Describe(line), c.described);
  }
  termios wand = TermiosFor(kWandLine);
  EXPECT_EQ(cfgetospeed(&wand), B1200);
  EXPECT_EQ(wand.c_cflag & kLineControl, CS7 | CSTOPB | PARENB);
}

TEST(LineSettingsOf, GivesBaudZeroForARateNoProgramAsksFor) {
  termios settings = TermiosFor({9600, 8, 1, Parity::kNone});
  // B38400 is not in the rate table, so the search leaves the baud at 0. Only the output speed
  // matters here, as LineSettingsOf does not read the input speed.
  cfsetospeed(&settings, B38400);
  EXPECT_EQ(LineSettingsOf(settings).baud, 0);
}

// A pseudo-terminal pair: the port opens the slave, the test plays the
// device on the master.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
    // The slave is the second entry, hence COM2 in the messages the tests expect.
    ports_ = std::make_unique<DeviceSerialPorts>(std::array<std::string, 4>{"/dev/null", path_, "", ""});
  }
  void TearDown() override {
    // A test that closes the master itself sets master_ to -1, so that the descriptor is not
    // closed twice.
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }
  // Gathers bytes until count have come, since one write may arrive in pieces. Two seconds of
  // silence or a hang-up ends it early with what it has, so a lost byte shows as a failed
  // comparison and not as a test that hangs.
  std::string ReadMaster(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd watch{master_, POLLIN, 0};
      if (::poll(&watch, 1, 2000) != 1) break;
      char buffer[256];
      ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  std::unique_ptr<SerialPort> OpenCom2(const LineSettings& line) { return ports_->Open(SerialPortNumber(2), line); }

  int master_ = -1, slave_ = -1;
  std::string path_;
  std::unique_ptr<DeviceSerialPorts> ports_;
};

TEST_F(PseudoTerminal, CarriesBytesBothWaysUnchanged) {
  auto port = OpenCom2(LineSettingsFor(9600, "N", 8, 1));
  // The length is given because the text holds a zero byte; the 15th byte is the literal's own
  // closing zero. Output processing left on could turn the \n into \r\n.
  const std::string bytes("\x1bR\x1e\x10\x12\r\n\x00\xff text", 15);
  port->Write(bytes);
  EXPECT_EQ(ReadMaster(bytes.size()), bytes);

  // No newline follows, so a line still in canonical mode would hold these bytes back; 0xc1 would
  // lose its top bit if input were stripped to seven bits.
  ASSERT_EQ(::write(master_, "\x02I\xc1", 3), 3);
  EXPECT_EQ(port->ReadByte(2s), 0x02);
  EXPECT_EQ(port->ReadByte(2s), 'I');
  EXPECT_EQ(port->ReadByte(2s), 0xc1);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(port->ReadByte(60ms), std::nullopt);
  // The bound is below 60 ms because the port rounds the time left down to whole milliseconds, so
  // its wait can end slightly early.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 50ms);
}

TEST_F(PseudoTerminal, TakesTheBaudAndStopBitsThatThePseudoTerminalKeeps) {
  auto port = OpenCom2(kWandLine);
  termios settings{};
  // Both descriptors refer to the same terminal, so slave_ shows what the port set.
  ASSERT_EQ(tcgetattr(slave_, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), B1200);
  EXPECT_TRUE(settings.c_cflag & CSTOPB);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST_F(PseudoTerminal, KeepsWhatTheLastOpeningSentUntilTheDeviceTakesIt) {
  // Each port is a temporary, closed at the end of its statement. The second opening therefore
  // finds "first " sent but unread, and would lose it if Open flushed output as well as input.
  OpenCom2(LineSettingsFor(9600, "N", 8, 1))->Write("first ");
  OpenCom2(LineSettingsFor(4800, "E", 7, 1))->Write("second");
  EXPECT_EQ(ReadMaster(12), "first second");
}

// A pseudo-terminal keeps 8N1 whatever it is asked: a second opening
// with 7 data bits changes nothing, and the device is used as it is.
TEST_F(PseudoTerminal, OpensEachSevenBitLineAgainAndAgain) {
  const LineSettings lines[] = {LineSettingsFor(4800, "E", 7, 1), LineSettingsFor(1200, "N", 7, 1), kWandLine};
  for (const LineSettings& line : lines) {
    SCOPED_TRACE(Describe(line));
    // The later rounds ask for settings the terminal already holds, which is where tcsetattr may
    // report EINVAL and Open has to compare what is held with what was asked.
    for (const char* command : {"first", "second", "third"}) {
      std::unique_ptr<SerialPort> port;
      ASSERT_NO_THROW(port = OpenCom2(line)) << command;
      port->Write(command);
      EXPECT_EQ(ReadMaster(std::string(command).size()), command);
      ASSERT_EQ(::write(master_, "\x02", 1), 1);
      EXPECT_EQ(port->ReadByte(2s), 0x02);
    }
    termios held{};
    ASSERT_EQ(tcgetattr(slave_, &held), 0);
    EXPECT_EQ(cfgetospeed(&held), TermiosFor(line).c_ospeed);
    EXPECT_EQ(held.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the line is raw";
  }
}

TEST_F(PseudoTerminal, DropsWhatArrivedBeforeTheOpening) {
  // The pause after the write lets the bytes reach the slave's input queue; any that came after
  // the flush in Open would count as new.
  ASSERT_EQ(::write(master_, "old", 3), 3);
  ::usleep(20000);
  auto port = OpenCom2(kWandLine);
  EXPECT_EQ(port->ReadByte(50ms), std::nullopt);
}

TEST_F(PseudoTerminal, ReportsAHangUpAfterTheLastByte) {
  auto port = OpenCom2(kWandLine);
  ASSERT_EQ(::write(master_, "z", 1), 1);
  ::usleep(20000);
  ::close(master_);
  master_ = -1;
  try {
    // The first pass takes the "z" still waiting, and a later one throws. A wait that passes
    // quietly gives nullopt, which ends the loop and reaches the failure below.
    while (port->ReadByte(1s)) {
    }
    FAIL() << "no hang-up reported";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "COM2 (" + path_ + ") has hung up");
  }
}

TEST_F(PseudoTerminal, GivesUpOnADeviceThatTakesNothing) {
  // The patience covers each stall, not the whole write: it starts afresh whenever the port has to
  // wait for room.
  DeviceSerialPorts impatient({path_, "", "", ""}, 100ms);
  auto port = impatient.Open(SerialPortNumber(1), LineSettingsFor(9600, "N", 8, 1));
  try {
    // Nobody reads the master: the line fills up.
    port->Write(std::string(1 << 20, 'x'));
    FAIL() << "all written";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "COM1 (" + path_ + ") takes no data for 100 ms");
  }
}

TEST_F(PseudoTerminal, CannotPulseACashDrawerWithoutModemLines) {
  auto port = OpenCom2(LineSettingsFor(1200, "N", 8, 1));
  try {
    // Open accepts a device that refuses the modem ioctls, so the lack of lines first shows here,
    // before any pulse is timed.
    port->PulseRequestToSend(kCashDrawerPulse);
    FAIL() << "the pulse went through";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "COM2 (" + path_ + ") has no modem lines to open a cash drawer");
  }
}

TEST(DeviceSerialPorts, RefusesWhatIsNotASerialDeviceByPortAndPath) {
  const auto scratch = std::filesystem::temp_directory_path() / ("serial_test." + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  const std::string file = scratch / "plain", fifo = scratch / "fifo", directory = scratch / "dir",
                    missing = scratch / "missing";
  std::FILE* plain = std::fopen(file.c_str(), "w");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(directory);

  struct Case {
    std::string path, reason;
  };
  // Each row stops at a different step of Open or for a different reason: the directory fails in
  // open itself because writing is asked for, the file and the FIFO fail the character-device
  // check, and /dev/null passes that but is no terminal.
  const Case cases[] = {
      {file, "it is a regular file, not a serial device"},
      {fifo, "it is a FIFO, not a serial device"},
      {directory, "Is a directory"},
      {missing, "No such file or directory"},
      {"/dev/null", "it is not a serial device"},
      {"", "no device is set (QOR_COM3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DeviceSerialPorts ports({"/dev/null", "/dev/null", c.path, "/dev/null"});
    try {
      ports.Open(SerialPortNumber(3), kWandLine);
      // A failure is recorded without leaving the test, so the remaining cases and the clean-up
      // still run.
      ADD_FAILURE() << "opened";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "COM3 (" + c.path + ") cannot be opened: " + c.reason);
    }
  }
  std::filesystem::remove_all(scratch);
}

// A port setting that names the station's own terminal would send device
// bytes (printer escapes, tag lines) into the user's screen and take the
// user's keys as device input: it is refused, and the terminal is left as
// it was, keys typed ahead included.
TEST(DeviceSerialPorts, RefusesThisStationsOwnTerminal) {
  PseudoTerminalPair own, other;
  termios quiet{};
  ::tcgetattr(own.slave(), &quiet);
  // With echo on, the typed keys would come back to the master and spoil the last check, that
  // nothing reached the terminal.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(own.slave(), TCSANOW, &quiet);
  ASSERT_EQ(::write(own.master(), "typed\n", 6), 6);
  const std::string said = OnItsOwnTerminal(own, [&] {
    termios before{};
    ::tcgetattr(STDIN_FILENO, &before);
    std::string said;
    // The first three paths lead to the station's own terminal by different names; the last is a
    // separate one, which must still open.
    for (const std::string& path : {std::string("/dev/tty"), std::string("/dev/stdin"), own.path(), other.path()}) {
      DeviceSerialPorts ports({path, "", "", ""});
      try {
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // escape.
        ports.Open(SerialPortNumber(1), LineSettingsFor(9600, "N", 8, 1))->Write("\x1b" "E");
        said += "opened " + path + "\n";
      } catch (const Error& error) {
        said += std::string(error.what()) + "\n";
      }
    }
    termios after{};
    ::tcgetattr(STDIN_FILENO, &after);
    if (std::memcmp(&before, &after, sizeof before) != 0) said += "the terminal's settings changed\n";
    char typed[16] = {};
    // If the keys had been flushed, a blocking read would wait for more; this way it fails at once
    // and "keys left" stays empty.
    fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    const ssize_t got = ::read(STDIN_FILENO, typed, sizeof typed);
    return said + "keys left: " + std::string(typed, static_cast<std::size_t>(std::max<ssize_t>(0, got)));
  });
  const std::string refused = " cannot be opened: it is this station's own terminal\n";
  EXPECT_EQ(said, "COM1 (/dev/tty)" + refused + "COM1 (/dev/stdin)" + refused + "COM1 (" + own.path() + ")" + refused +
                      "opened " + other.path() + "\nkeys left: typed\n");
  EXPECT_EQ(own.Received(64, std::chrono::milliseconds(100)), "") << "device bytes reached the terminal";
}

TEST(DeviceSerialPorts, NamesEachPortByNumberAndDevice) {
  DeviceSerialPorts ports({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/pts/7"});
  EXPECT_EQ(ports.Describe(SerialPortNumber(1)), "COM1 (/dev/ttyS0)");
  EXPECT_EQ(ports.Describe(SerialPortNumber(4)), "COM4 (/dev/pts/7)");
  // Number 5 is taken as port 1, not as an index past the four devices.
  EXPECT_EQ(ports.Describe(SerialPortNumber(5)), "COM1 (/dev/ttyS0)");
}

}  // namespace
}  // namespace qor::platform
