// Stations on several hosts: the installation directory is exported by a
// real NFSv4 server on 127.0.0.1, a station "on another host" reaches it
// only through that server, and the programs run here on the directory
// itself. The server turns the remote station's byte locks into local
// locks on the lock files, so the two kinds of station keep each other
// out of a record, and a remote station that dies loses its locks when
// its lease runs out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/child_process.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

constexpr int kLeaseSeconds = 10;
constexpr const char* kExport = "/qor";

std::string GaneshaPlugins() {
  for (const char* directory : {"/usr/lib/x86_64-linux-gnu/ganesha", "/usr/lib/aarch64-linux-gnu/ganesha",
                                "/usr/lib64/ganesha", "/usr/lib/ganesha"})
    if (std::filesystem::exists(std::string(directory) + "/libfsalvfs.so")) return directory;
  return "";
}

// Empty when an NFS server and its user-space client can run here; else
// why not.
std::string WhyNoNfs() {
#ifndef QOR_NFS_STATION
  return "libnfs-dev is not installed (scripts/install-deps.sh installs it): no NFS client to play the other host";
#else
  if (FindProgram("ganesha.nfsd").empty()) return "nfs-ganesha is not installed (scripts/install-deps.sh installs it)";
  if (GaneshaPlugins().empty()) return "nfs-ganesha-vfs is not installed: the server cannot export a directory";
  if (geteuid() != 0) return "the NFS server's VFS back end opens files by handle, which needs root";
  return "";
#endif
}

// An NFSv4 server on 127.0.0.1 that exports `directory` as /qor, with a
// short lease and grace period; it stops when it goes out of scope.
class NfsServer {
 public:
  explicit NfsServer(const std::string& directory) : port_(FreePort()) {
    const std::string config = scratch_.path() + "/ganesha.conf";
    std::filesystem::create_directories(scratch_.path() + "/recovery");
    WriteFile(config, Config(directory));
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"ganesha.nfsd", "-F", "-f", config, "-L", Log(), "-p", scratch_.path() + "/pid"},
        false);
  }
  int port() const { return port_; }
  bool WaitUntilServing() const { return WaitForPort(port_, std::chrono::seconds(20)); }
  std::string Log() const { return scratch_.path() + "/ganesha.log"; }

 private:
  std::string Config(const std::string& directory) const {
    return "NFS_CORE_PARAM {\n"
           "  Protocols = 4; NFS_Port = " + std::to_string(port_) + "; Bind_Addr = 127.0.0.1;\n"
           "  Enable_NLM = false; Enable_RQUOTA = false; Enable_UDP = false;\n"
           "  Plugins_Dir = \"" + GaneshaPlugins() + "\";\n"
           "}\n"
           "NFSv4 {\n"
           "  Lease_Lifetime = " + std::to_string(kLeaseSeconds) + "; Grace_Period = 1;\n"
           "  RecoveryRoot = \"" + scratch_.path() + "/recovery\";\n"
           "}\n"
           "NFS_KRB5 { Active_krb5 = false; }\n"
           "EXPORT {\n"
           "  Export_Id = 1; Path = \"" + directory + "\"; Pseudo = " + kExport + ";\n"
           "  Protocols = 4; Transports = TCP; Access_Type = RW; Squash = No_Root_Squash; SecType = sys;\n"
           // The programs here change the directory behind the server's back.
           "  Attr_Expiration_Time = 0;\n"
           "  FSAL { Name = VFS; }\n"
           "}\n"
           "LOG { Default_Log_Level = EVENT; }\n";
  }

  ScratchDirectory scratch_;
  int port_;
  std::unique_ptr<ChildProcess> process_;
};

// A station on another host: the nfs-station helper, talked to one
// command at a time.
class RemoteStation {
 public:
  explicit RemoteStation(int port)
      : process_({station_program(), "127.0.0.1", std::to_string(port), kExport}, true),
        ready_(process_.ReadLine().value_or("no answer")) {}
  // "ready", or why the station could not mount the export.
  const std::string& ready() const { return ready_; }
  std::string Ask(const std::string& command) { return process_.Ask(command).value_or("no answer"); }
  // The whole file as the server gives it.
  std::string Read(const std::string& file) {
    const std::string hex = Ask("read " + file);
    if (hex.find_first_not_of("0123456789abcdef") != std::string::npos) return hex;  // an error
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
  }
  // The host loses power: no unlock, no goodbye to the server.
  void Die() { process_.Kill(); }

 private:
  static std::string station_program() {
#ifdef QOR_NFS_STATION
    return QOR_NFS_STATION;
#else
    return "nfs-station";
#endif
  }
  ChildProcess process_;
  std::string ready_;
};

void Report(const std::string& figure) {
  std::cout << "[ figures  ] " << figure << std::endl;
  ::testing::Test::RecordProperty("figure", figure);
}

class HostsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why_not = WhyNoNfs();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    shop_.FakeProgram("QMENU");
    server_ = std::make_unique<NfsServer>(shop_.path());
    if (!server_->WaitUntilServing())
      GTEST_SKIP() << "nfs-ganesha did not start serving on 127.0.0.1 here; its log:\n" << ReadFile(server_->Log());
    remote_ = std::make_unique<RemoteStation>(server_->port());
    if (remote_->ready() != "ready") {
      // A machine whose file systems the server cannot list (a chroot
      // without /etc/mtab) gives it nothing to export: the machine's lack.
      const std::string log = ReadFile(server_->Log());
      if (const std::size_t failed = log.find("Could not create export"); failed != std::string::npos) {
        const std::size_t begin = log.rfind('\n', failed) + 1;
        GTEST_SKIP() << "nfs-ganesha cannot export a directory on this machine: "
                     << log.substr(begin, log.find('\n', failed) - begin);
      }
      FAIL() << "the remote station could not mount the export: " << remote_->ready() << "\n" << log;
    }
  }
  // The remote station is the first to go, as it goes before its server.
  void TearDown() override { remote_.reset(); }

  ScratchInstallation shop_{true};
  std::unique_ptr<NfsServer> server_;
  std::unique_ptr<RemoteStation> remote_;
};

TEST_F(HostsEndToEnd, ALockHeldThroughTheServerAndALocalOneKeepEachOtherOut) {
  ASSERT_EQ(remote_->Ask("hold .QD2.MAS.lck 1"), "held");
  shop_.WriteHandOver(2, 6, 1);
  TmuxSession local = shop_.Start("QUTIL", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(local.WaitFor("Select Option")) << local.ScreenText();
  local.Type("1");
  ASSERT_TRUE(local.WaitFor("* Peripheral File Locked *")) << "the remote lock did not keep the local station out\n"
                                                           << local.ScreenText();
  local.Key("Escape");
  ASSERT_TRUE(local.WaitFor("Select Option")) << local.ScreenText();

  ASSERT_EQ(remote_->Ask("release .QD2.MAS.lck 1"), "released");
  local.Type("1");
  ASSERT_TRUE(local.WaitFor("Select Station To Assign")) << local.ScreenText();
  EXPECT_EQ(remote_->Ask("try .QD2.MAS.lck 1"), "denied") << "the local lock did not keep the remote station out";
  EXPECT_EQ(remote_->Ask("try .QD2.MAS.lck 2"), "free") << "only the record's byte is locked";

  local.Key("Escape");
  ASSERT_TRUE(local.WaitFor("Select Option")) << local.ScreenText();
  EXPECT_EQ(remote_->Ask("try .QD2.MAS.lck 1"), "free") << "leaving the job lets the record go";
  local.Key("Escape");
  EXPECT_EQ(local.WaitForExit(), 0) << local.ScreenText();
}

// The month-end update waits for a record the remote station holds, goes
// on when it is let go, and the remote station reads the records the
// update wrote in place.
TEST_F(HostsEndToEnd, TheMonthEndUpdateWaitsForTheRemoteHolderWhichThenReadsWhatItWrote) {
  const std::string cash = ReadFile(shop_.File("QdP3.Trn"));
  ASSERT_EQ(remote_->Ask("hold .QDP3.TRN.lck 37"), "held");
  TmuxSession local = shop_.Start("QMONTH", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(local.WaitFor("Select Option")) << local.ScreenText();
  local.Type("2");
  ASSERT_TRUE(local.WaitFor("Press <+> To Update Departments")) << local.ScreenText();
  local.Type("+");
  ASSERT_TRUE(local.WaitFor("Waiting for record 37 of C:QdP3.Trn, held by another station")) << local.ScreenText();

  ASSERT_EQ(remote_->Ask("release .QDP3.TRN.lck 37"), "released");
  ASSERT_TRUE(local.WaitFor("Select Option")) << local.ScreenText();
  local.Key("Escape");
  EXPECT_EQ(local.WaitForExit(), 0) << local.ScreenText();

  const std::string updated = ReadFile(shop_.File("QdP3.Trn"));
  ASSERT_NE(updated, cash) << "the update changed nothing";
  EXPECT_EQ(remote_->Read("QdP3.Trn"), updated);
  EXPECT_EQ(remote_->Read("QdP4.Trn"), ReadFile(shop_.File("QdP4.Trn")));
}

// The company save waits for the remote holder of its record, and the
// remote station reads the file that the save put in place by rename.
TEST_F(HostsEndToEnd, TheCompanySaveWaitsForTheRemoteHolderWhichThenReadsTheNewFile) {
  ASSERT_EQ(remote_->Ask("hold .QDB1.MAS.lck 1"), "held");
  TmuxSession local = shop_.Start("QCOMPANY", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(local.WaitFor("Edit Company Information, then press <Esc>")) << local.ScreenText();
  for (int row = 1; row < 5; ++row) local.Key("Down");
  local.Type("SUNRISE VALET");
  local.Key("Enter");
  const std::string before = ReadFile(shop_.File("QdB1.MAS"));
  local.Key("Escape");
  EXPECT_EQ(local.WaitForExit(std::chrono::seconds(2)), -1) << "the save did not wait for the remote lock";
  EXPECT_EQ(ReadFile(shop_.File("QdB1.MAS")), before);

  ASSERT_EQ(remote_->Ask("release .QDB1.MAS.lck 1"), "released");
  EXPECT_EQ(local.WaitForExit(), 0) << local.ScreenText();
  const std::string saved = ReadFile(shop_.File("QdB1.MAS"));
  EXPECT_NE(saved.find("\"SUNRISE VALET           \""), std::string::npos) << saved;
  EXPECT_EQ(remote_->Read("QdB1.MAS"), saved);
}

// A remote station dies holding a record that a local update waits for,
// and the peripheral file: the server lets its locks go when the dead
// host's lease runs out, the update finishes, and the station devices open.
TEST_F(HostsEndToEnd, AStationWhoseHostDiesLosesItsLocksWithinTheLease) {
  ASSERT_EQ(remote_->Ask("hold .QDP3.TRN.lck 1"), "held");
  ASSERT_EQ(remote_->Ask("hold .QD2.MAS.lck 1"), "held");
  TmuxSession local = shop_.Start("QMONTH", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(local.WaitFor("Select Option")) << local.ScreenText();
  local.Type("2");
  ASSERT_TRUE(local.WaitFor("Press <+> To Update Departments")) << local.ScreenText();
  local.Type("+");
  ASSERT_TRUE(local.WaitFor("Waiting for record 1 of C:QdP3.Trn, held by another station")) << local.ScreenText();

  remote_->Die();
  const auto died = std::chrono::steady_clock::now();
  ASSERT_TRUE(local.WaitFor("Select Option", std::chrono::seconds(3 * kLeaseSeconds)))
      << "the dead station's lock never went\n" << local.ScreenText();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - died).count();
  char figure[120];
  std::snprintf(figure, sizeof figure, "the lock of a dead remote station went %.1f s after it died (lease %d s)",
                seconds, kLeaseSeconds);
  Report(figure);
  EXPECT_LE(seconds, 1.5 * kLeaseSeconds) << figure;
  local.Key("Escape");
  EXPECT_EQ(local.WaitForExit(), 0) << local.ScreenText();

  shop_.WriteHandOver(2, 6, 1);
  TmuxSession devices = shop_.Start("QUTIL", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(devices.WaitFor("Select Option")) << devices.ScreenText();
  devices.Type("1");
  EXPECT_TRUE(devices.WaitFor("Select Station To Assign")) << devices.ScreenText();
}

}  // namespace
}  // namespace qor::e2e
