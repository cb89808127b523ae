// A station on another host, for the end-to-end tests: it reaches the
// installation only through an NFSv4 server, as a host with the export
// mounted would, and takes the byte of a record lock there.
//
//   nfs-station HOST PORT EXPORT
//
// Reads one command a line on standard input and answers each with one line:
//   hold FILE BYTE      "held", or "denied" when another station holds the byte
//   release FILE BYTE   "released"
//   try FILE BYTE       "free" (taken and let go at once) or "denied"
//   read FILE           the whole file as hexadecimal digits
// FILE is a name in the export's top directory. A command that fails
// answers "error" and the reason. At the end of its input the station ends
// without unlocking anything: the server keeps its locks until the lease
// runs out, as for a host that went away.

#include <fcntl.h>
#include <unistd.h>
#include <nfsc/libnfs.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

struct Server {
  std::string host, port, export_path;
};

// One NFSv4 client session with one file open (none for an empty name). The library keeps the
// sequence numbers of a session's open and lock state wrongly after a
// refused or released lock, and the server then refuses everything that
// session asks: so every lock held and every read gets a session of its
// own, ended when it is done. Each session is a client of its own to the
// server: a second session under the same client name would look like
// that client restarting, and the server would drop the first one's locks.
class Session {
 public:
  Session(const Server& server, const std::string& file, int flags) : file_(file) {
    nfs_ = nfs_init_context();
    if (!nfs_) throw std::runtime_error("no NFS context");
    static int sessions = 0;
    nfs4_set_client_name(nfs_, ("nfs-station-" + std::to_string(getpid()) + "-" + std::to_string(++sessions)).c_str());
    nfs_set_dircache(nfs_, 0);  // another host may rename files at any time
    nfs_url* url =
        nfs_parse_url_dir(nfs_, ("nfs://" + server.host + server.export_path + "?version=4&nfsport=" + server.port).c_str());
    if (!url) Fail("address");
    const int mounted = nfs_mount(nfs_, url->server, url->path);
    nfs_destroy_url(url);
    if (mounted != 0) Fail("mount");
    if (file.empty()) return;
    // The library's create is exclusive, so it is only for a missing file.
    const std::string path = "/" + file;
    if (nfs_open(nfs_, path.c_str(), flags & ~O_CREAT, &handle_) != 0 &&
        ((flags & O_CREAT) == 0 || nfs_open2(nfs_, path.c_str(), flags, 0660, &handle_) != 0))
      Fail("open");
  }
  ~Session() { nfs_destroy_context(nfs_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False when another station holds the byte. Right after the server
  // starts it may still be in its grace period, which refuses new locks
  // for a while: that is waited out.
  bool Lock(long byte) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!SetLock(byte, F_WRLCK)) {
      const std::string error = nfs_get_error(nfs_);
      if (error.find("DENIED") != std::string::npos) return false;
      if (error.find("GRACE") == std::string::npos || std::chrono::steady_clock::now() > until) Fail("lock");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }
  void Unlock(long byte) {
    if (!SetLock(byte, F_UNLCK)) Fail("unlock");
  }

  std::string ReadAll() {
    std::string bytes;
    char buffer[8192];
    for (;;) {
      const int got = nfs_pread(nfs_, handle_, bytes.size(), sizeof buffer, buffer);
      if (got < 0) Fail("read");
      if (got == 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  bool SetLock(long byte, int type) {
    nfs4_flock lock = {type, SEEK_SET, 0, static_cast<uint64_t>(byte), 1};
    return nfs_fcntl(nfs_, handle_, NFS4_F_SETLK, &lock) == 0;
  }
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " " + file_ + ": " + nfs_get_error(nfs_));
  }

  std::string file_;
  nfs_context* nfs_ = nullptr;
  nfsfh* handle_ = nullptr;
};

class Station {
 public:
  explicit Station(Server server) : server_(std::move(server)) {
    Session(server_, "", O_RDONLY);  // the export can be mounted
  }

  std::string Answer(const std::string& line) {
    std::istringstream words(line);
    std::string command, file;
    long byte = 0;
    words >> command >> file;
    if (command == "read") return Hex(Session(server_, file, O_RDONLY).ReadAll());
    if (!(words >> byte)) return "error: no byte in \"" + line + "\"";
    if (command == "hold") {
      auto session = std::make_unique<Session>(server_, file, O_RDWR | O_CREAT);
      if (!session->Lock(byte)) return "denied";
      held_[{file, byte}] = std::move(session);
      return "held";
    }
    if (command == "release") {
      auto found = held_.find({file, byte});
      if (found == held_.end()) return "error: byte " + std::to_string(byte) + " of " + file + " is not held";
      found->second->Unlock(byte);
      held_.erase(found);
      return "released";
    }
    if (command == "try") {
      Session session(server_, file, O_RDWR | O_CREAT);
      if (!session.Lock(byte)) return "denied";
      session.Unlock(byte);
      return "free";
    }
    return "error: unknown command \"" + command + "\"";
  }

 private:
  static std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", c);
      hex += digits;
    }
    return hex;
  }

  Server server_;
  std::map<std::pair<std::string, long>, std::unique_ptr<Session>> held_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: nfs-station HOST PORT EXPORT\n";
    return 2;
  }
  try {
    Station station({argv[1], argv[2], argv[3]});
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
      try {
        std::cout << station.Answer(line) << std::endl;
      } catch (const std::exception& e) {
        std::cout << "error: " << e.what() << std::endl;
      }
    }
  } catch (const std::exception& e) {
    std::cout << "error: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
