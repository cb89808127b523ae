// The print path of a shop with a print server: QPRICE pipes its job to
// `lp`, a private cupsd on 127.0.0.1 passes it through a raw queue, and
// the queue's device, an AppSocket listener run by the test, receives the
// job byte for byte.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

constexpr const char* kSocketBackend = "/usr/lib/cups/backend/socket";

// Empty when a private cupsd can run here; else why not.
std::string WhyNoCups() {
  for (const char* program : {"cupsd", "lp", "lpadmin"})
    if (FindProgram(program).empty())
      return std::string(program) + " is not installed: CUPS is missing (scripts/install-deps.sh installs cups)";
  if (!std::filesystem::exists(kSocketBackend)) return std::string("CUPS has no AppSocket backend ") + kSocketBackend;
  return "";
}

// A cupsd of the test's own: its configuration, spool and logs in a scratch
// directory, listening on 127.0.0.1 only; it stops when it goes out of scope.
class PrintServer {
 public:
  PrintServer() : port_(FreePort()) {
    const std::string& root = scratch_.path();
    for (const char* directory : {"spool", "cache", "state", "tmp", "log"})
      std::filesystem::create_directories(root + "/" + directory);
    WriteFile(root + "/cupsd.conf",
              "Listen 127.0.0.1:" + std::to_string(port_) +
                  "\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow 127.0.0.1\n  </Limit>\n</Policy>\n");
    WriteFile(root + "/cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                                             "/cache\nStateDir " + root + "/state\nTempDir " + root +
                                             "/tmp\nErrorLog " + Log() + "\nAccessLog " + root +
                                             "/log/access_log\nPageLog " + root + "/log/page_log\n");
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"cupsd", "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}, false,
        Log());
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool WaitUntilServing() const { return WaitForPort(port_, std::chrono::seconds(20)); }
  std::string Log() const { return scratch_.path() + "/log/error_log"; }

 private:
  ScratchDirectory scratch_;
  int port_;
  std::unique_ptr<ChildProcess> process_;
};

// A printer on the network as CUPS's socket backend reaches it: it takes
// one connection on 127.0.0.1 and keeps every byte until the sender closes.
class AppSocketPrinter {
 public:
  AppSocketPrinter() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the printer cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    job_ = std::async(std::launch::async, [this] { return Receive(); });
  }
  ~AppSocketPrinter() {
    shutdown(listener_, SHUT_RDWR);  // ends a wait for a job that never came
    if (job_.valid()) job_.wait();
    close(listener_);
  }
  int port() const { return port_; }
  // The bytes of the one job, once the sender has closed; nothing by the deadline.
  std::optional<std::string> Job(std::chrono::seconds deadline) {
    if (job_.wait_for(deadline) != std::future_status::ready) return std::nullopt;
    return job_.get();
  }

 private:
  std::optional<std::string> Receive() const {
    pollfd waiting = {listener_, POLLIN, 0};
    if (poll(&waiting, 1, 60000) <= 0 || !(waiting.revents & POLLIN)) return std::nullopt;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(connection, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
    close(connection);
    return bytes;
  }

  int listener_ = -1;
  int port_ = 0;
  std::future<std::optional<std::string>> job_;
};

// Prints departments 1 to 2 of the demo shop and leaves QPRICE.
void PrintTwoDepartments(TmuxSession& session) {
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("3");
  ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
  session.Type("12");
  ASSERT_TRUE(session.WaitFor("Ready Printer With Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
}

TEST(PrintQueueEndToEnd, APriceListThroughARawCupsQueueReachesThePrinterByteForByte) {
  const std::string why_not = WhyNoCups();
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  // Station 1 gets an HP LaserJet (printer type 11), so that the job holds
  // escape sequences that only a raw queue passes as they are.
  std::string stations = ReadFile(shop.File("Qd2.Mas"));
  ASSERT_EQ(stations.substr(64, 3), std::string("\x02" "13")) << "record 2 begins with station 1's printer";
  stations.replace(64, 3, std::string("\x02" "11"));
  WriteFile(shop.File("Qd2.Mas"), stations);
  {
    TmuxSession session = shop.Start("QPRICE");
    PrintTwoDepartments(session);
  }
  const std::string job = ReadFile(shop.File("PRINT/JOB0001.PRN"));
  ASSERT_NE(job.find("PRICE LIST"), std::string::npos) << "no price list to compare with";
  ASSERT_NE(job.find("\x1b(s"), std::string::npos) << "no printer control codes in the job";

  PrintServer cups;
  if (!cups.WaitUntilServing()) GTEST_SKIP() << "cupsd did not start serving on 127.0.0.1 here; its log:\n"
                                             << ReadFile(cups.Log());
  AppSocketPrinter printer;
  const CommandResult queue = RunCommand("lpadmin -h " + cups.address() + " -p qor -E -v socket://127.0.0.1:" +
                                         std::to_string(printer.port()) + " 2>&1");
  ASSERT_EQ(queue.status, 0) << queue.output << ReadFile(cups.Log());

  TmuxSession session = shop.Start("QPRICE", {{"QOR_PRINTER", "|lp -h " + cups.address() + " -d qor -o raw"}});
  PrintTwoDepartments(session);
  const std::optional<std::string> received = printer.Job(std::chrono::seconds(30));
  ASSERT_TRUE(received) << "the printer received no job\n" << ReadFile(cups.Log());
  std::cout << "[ figures  ] the printer received " << received->size() << " bytes; the job has " << job.size()
            << std::endl;
  ::testing::Test::RecordProperty("bytes_received", static_cast<int>(received->size()));
  const auto [sent_end, received_end] = std::mismatch(job.begin(), job.end(), received->begin(), received->end());
  EXPECT_TRUE(sent_end == job.end() && received_end == received->end())
      << "the bytes differ from byte " << (sent_end - job.begin()) << " of " << job.size() << " on";
}

}  // namespace
}  // namespace qor::e2e
