// The print paths of a shop with a print server, through a private cupsd
// on 127.0.0.1: QPRICE pipes its job to `lp`, a raw queue passes it on, and
// the queue's device, an AppSocket listener run by the test, receives the
// job byte for byte; and the preview's pipe to an office printer, whose
// PDF queues of A4 and of letter paper print every page whole.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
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
// An office printer that takes PDF: CUPS's filters fit the document to the
// queue's paper, as they do for any driverless printer.
constexpr const char* kPdfPrinterPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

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
    // FileDevice: the PDF queues print into files of the test.
    WriteFile(root + "/cups-files.conf", "FileDevice Yes\nServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                                             "/cache\nStateDir " + root + "/state\nTempDir " + root +
                                             "/tmp\nErrorLog " + Log() + "\nAccessLog " + root +
                                             "/log/access_log\nPageLog " + root + "/log/page_log\n");
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"cupsd", "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}, false,
        Log());
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& directory() const { return scratch_.path(); }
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
  // Station 2 of the demo shop has an HP LaserJet (printer type 11), so
  // that the job holds escape sequences that only a raw queue passes as
  // they are.
  const std::string stations = ReadFile(shop.File("Qd2.Mas"));
  ASSERT_EQ(stations.substr(128, 3), std::string("\x02" "11")) << "record 3 begins with station 2's printer";
  {
    TmuxSession session = shop.Start("QPRICE", {{"QOR_STATION", "2"}});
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

  TmuxSession session =
      shop.Start("QPRICE", {{"QOR_STATION", "2"}, {"QOR_PRINTER", "|lp -h " + cups.address() + " -d qor -o raw"}});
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

// Empty when CUPS has a PDF printer's driver and poppler can read its
// output here; else why not.
std::string WhyNoPdfQueue() {
  if (std::string why_not = WhyNoCups(); !why_not.empty()) return why_not;
  if (!std::filesystem::exists(kPdfPrinterPpd))
    return std::string("CUPS has no PDF printer driver ") + kPdfPrinterPpd + " (Debian cups-filters-core-drivers)";
  for (const char* program : {"pdfinfo", "pdftoppm"})
    if (FindProgram(program).empty()) return std::string(program) + " is not installed (Debian poppler-utils)";
  return "";
}

struct Size {
  double width = 0, height = 0;
};

// The size of each page of the PDF, in points.
std::vector<Size> PageSizes(const std::string& pdf) {
  const CommandResult info = RunCommand("pdfinfo -f 1 -l 1000 " + ShellQuoted(pdf) + " 2>&1");
  std::vector<Size> sizes;
  std::istringstream lines(info.output);
  for (std::string line; std::getline(lines, line);) {
    Size size;
    if (std::sscanf(line.c_str(), "Page %*d size: %lf x %lf pts", &size.width, &size.height) == 2) sizes.push_back(size);
  }
  return sizes;
}

// Where a page of the PDF has ink: the box around its dark pixels drawn at
// 144 dots per inch, in points from the top left corner; nothing when the
// page is blank.
struct Ink {
  double left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<Ink> InkOfPage(const std::string& pdf, int page, const std::string& scratch) {
  constexpr int kDotsPerInch = 144;
  const std::string image = scratch + "/page";
  const CommandResult drawn = RunCommand("pdftoppm -gray -r " + std::to_string(kDotsPerInch) + " -f " +
                                         std::to_string(page) + " -singlefile " + ShellQuoted(pdf) + " " +
                                         ShellQuoted(image) + " 2>&1");
  if (drawn.status != 0) return std::nullopt;
  const std::string pgm = ReadFile(image + ".pgm");
  int width = 0, height = 0, maximum = 0, header = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maximum, &header) != 3) return std::nullopt;
  const auto* pixels = reinterpret_cast<const unsigned char*>(pgm.data() + header + 1);
  if (pgm.size() < static_cast<std::size_t>(header + 1) + static_cast<std::size_t>(width) * height) return std::nullopt;
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[static_cast<std::size_t>(y) * width + x] < maximum / 2) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return std::nullopt;
  const double point = 72.0 / kDotsPerInch;
  return Ink{left * point, top * point, (right + 1) * point, (bottom + 1) * point};
}

// Prints the cash sales analysis, the widest report, and leaves QMONTH
// once the job is out.
void PrintCashSales(TmuxSession& session) {
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Drop-In Sales Analysis")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Ready Printer With Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor("Printing Reports")) << session.ScreenText();
  for (int wait = 0; wait < 600 && session.ScreenText().find("Printing Reports") != std::string::npos; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Update Department Sales")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
}

// The pipe to an office printer that docs/printing.md gives,
// `|qor-print-preview - - | lp`, on queues of A4 and of letter paper whose
// PDFs CUPS fits to the paper: each page comes out on the queue's paper,
// its ink whole and clear of the 5 mm along every edge, and where the
// preview put it (CUPS neither scaled nor cut it), for the month-end
// report's condensed lines of 121 columns and the price list alike.
TEST(PrintQueueEndToEnd, ThePreviewsPipeToPdfQueuesOfA4AndLetterPrintsWholePages) {
  const std::string why_not = WhyNoPdfQueue();
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  PrintServer cups;
  if (!cups.WaitUntilServing()) GTEST_SKIP() << "cupsd did not start serving on 127.0.0.1 here; its log:\n"
                                             << ReadFile(cups.Log());
  const struct {
    const char* paper;       // the system's paper, as PAPERSIZE gives it
    const char* page_size;   // the queue's
    Size size;
  } papers[] = {{"a4", "A4", {595.28, 841.89}}, {"letter", "Letter", {612, 792}}};
  constexpr double kEdge = 72 / 25.4 * 5, kTolerance = 1;
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.paper);
    const std::string queue = std::string("office-") + paper.paper;
    const std::string printed = cups.directory() + "/" + queue + ".pdf";
    // The file device is written by cupsd's user (lp, or the user it runs as).
    WriteFile(printed, "");
    chmod(printed.c_str(), 0666);
    chmod(cups.directory().c_str(), 0755);
    const CommandResult made = RunCommand("lpadmin -h " + cups.address() + " -p " + queue + " -E -v file://" + printed +
                                          " -P " + kPdfPrinterPpd + " -o PageSize=" + paper.page_size + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output << ReadFile(cups.Log());

    ScratchInstallation shop(true);
    shop.FakeProgram("QMENU");
    const std::string preview = BinDirectory() + "/qor-print-preview";
    const std::string pipe = "|tee job.prn | PAPERSIZE=" + std::string(paper.paper) + " " + preview +
                             " - - | lp -h " + cups.address() + " -d " + queue;
    {
      TmuxSession session = shop.Start("QMONTH", {{"QOR_PRINTER", pipe}});
      PrintCashSales(session);
    }
    // What the preview drew of the same job, to compare with what came out.
    const std::string drawn = shop.File("drawn.pdf");
    ASSERT_EQ(RunCommand("cd " + ShellQuoted(shop.path()) + " && " + preview + " --paper " + paper.paper +
                         " job.prn drawn.pdf").status, 0);
    std::vector<Size> sizes;
    for (int second = 0; second < 60 && (sizes = PageSizes(printed)).empty(); ++second)
      std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(sizes.empty()) << "the queue printed nothing\n" << ReadFile(cups.Log());
    for (std::size_t page = 0; page < sizes.size(); ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      EXPECT_NEAR(sizes[page].width, paper.size.width, kTolerance);
      EXPECT_NEAR(sizes[page].height, paper.size.height, kTolerance);
      const std::optional<Ink> ink = InkOfPage(printed, static_cast<int>(page + 1), cups.directory());
      const std::optional<Ink> meant = InkOfPage(drawn, static_cast<int>(page + 1), cups.directory());
      ASSERT_EQ(ink.has_value(), meant.has_value()) << "a page lost or gained its ink";
      if (!ink) continue;
      EXPECT_NEAR(ink->left, meant->left, kTolerance) << "scaled or cut";
      EXPECT_NEAR(ink->right, meant->right, kTolerance) << "scaled or cut";
      EXPECT_NEAR(ink->top, meant->top, kTolerance) << "scaled or cut";
      EXPECT_NEAR(ink->bottom, meant->bottom, kTolerance) << "scaled or cut";
      EXPECT_GE(ink->left, kEdge - kTolerance) << "ink in the left edge";
      EXPECT_LE(ink->right, paper.size.width - kEdge + kTolerance) << "ink in the right edge";
      EXPECT_GE(ink->top, kEdge - kTolerance) << "ink in the top edge";
      EXPECT_LE(ink->bottom, paper.size.height - kEdge + kTolerance) << "ink in the bottom edge";
    }
  }
}

}  // namespace
}  // namespace qor::e2e
