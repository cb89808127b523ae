#include "tools/guide_shots/scene.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "tests/e2e/device_simulator.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/stopped_clock.h"
#include "tests/e2e/tmux_session.h"
#include "tools/guide_shots/demo_months.h"
#include "tools/screenshot/screen_capture.h"

namespace qor::guide {

namespace {

using e2e::TmuxSession;

Step Make(Step::Kind kind, std::string text, int station) { return {kind, std::move(text), station, 0}; }

std::string AsanOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return (given && *given ? std::string(given) + ":" : std::string()) + "verify_asan_link_order=0";
}

// The fixed clock: the programs' clock stopped at the scene's date and time.
// The terminal erases only in the default colours (scene-terminal.terminfo):
// the programs write the blanks of their bars in the bars' colours, which
// the capture of the pane keeps, where it keeps no colour of an erased cell.
std::map<std::string, std::string> SceneSettings(int station) {
  std::map<std::string, std::string> settings = e2e::StoppedClockSettings(QOR_FAKETIME_LIBRARY, kSceneClock);
  settings.insert({{"QOR_STATION", std::to_string(station)},
                   {"TERM", "xterm-256color-scene"},
                   {"TERMINFO", QOR_SCENE_TERMINFO},
                   {"LC_ALL", "C.UTF-8"},
                   // Programs built with AddressSanitizer (make check-sanitize)
                   // accept a library preloaded before theirs.
                   {"ASAN_OPTIONS", AsanOptions()}});
  return settings;
}

struct Capture {
  std::vector<std::string> rows;
  TmuxSession::CursorPlace cursor;
  bool operator==(const Capture& other) const {
    return rows == other.rows && cursor.row == other.cursor.row && cursor.column == other.cursor.column &&
           cursor.visible == other.cursor.visible;
  }
};

Capture CaptureOf(const TmuxSession& session) { return {session.ScreenWithColours(), session.Cursor()}; }

// The screen once two captures a little apart agree: the program has
// drawn all it draws before it waits for the next key.
std::optional<Capture> Settled(const TmuxSession& session) {
  constexpr auto kPause = std::chrono::milliseconds(150);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Capture last = CaptureOf(session);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kPause);
    Capture now = CaptureOf(session);
    if (now == last) return now;
    last = std::move(now);
  }
  return std::nullopt;
}

// The bytes of the job with the highest number in PRINT/ (JOB0001.PRN,
// JOB0002.PRN, ...); empty when there is none.
std::string NewestPrintJob(const std::string& shop) {
  std::string newest;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(shop + "/PRINT", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("JOB", 0) == 0 && name > std::filesystem::path(newest).filename().string()) newest = entry.path().string();
  }
  return newest.empty() ? "" : e2e::ReadFile(newest);
}

std::string Describe(const Scene& scene, std::size_t step) {
  return "scene " + scene.name + ", step " + std::to_string(step + 1) + " (\"" + scene.steps[step].text +
         "\" at station " + std::to_string(scene.steps[step].station) + ")";
}

}  // namespace

Step Type(std::string text, int station) { return Make(Step::Kind::kType, std::move(text), station); }
Step Key(std::string name, int station) { return Make(Step::Kind::kKey, std::move(name), station); }
Step WaitFor(std::string text, int station) { return Make(Step::Kind::kWaitFor, std::move(text), station); }
Step Shot(std::string picture, int station) { return Make(Step::Kind::kShot, std::move(picture), station); }
Step Printout(std::string picture, int printer_type) {
  return {Step::Kind::kPrintout, std::move(picture), 1, printer_type};
}
Step Hold(std::string file, long record) { return {Step::Kind::kHold, std::move(file), 0, record}; }
Step LetGo() { return {Step::Kind::kLetGo, "", 0, 0}; }
Step Remove(std::string file) { return {Step::Kind::kRemove, std::move(file), 0, 0}; }
Step KeepMonths(int count) { return {Step::Kind::kKeepMonths, "", 0, count}; }
Step Chart(std::string picture, int months) { return {Step::Kind::kChart, std::move(picture), 0, months}; }

namespace {

// One run of a scene: its shop, its stations' sessions, the records it
// holds and the pictures taken so far.
class SceneRun {
 public:
  explicit SceneRun(const Scene& scene) : scene_(scene), shop_(/*demo=*/true) {
    for (const Device& device : scene.devices) {
      devices_.push_back(std::make_unique<e2e::DeviceSimulator>(device.simulator));
      if (devices_.back()->path().empty())
        throw std::runtime_error("scene " + scene.name + ": qor-device-sim gave no device for COM" +
                                 std::to_string(device.port));
      ports_["QOR_COM" + std::to_string(device.port)] = devices_.back()->path();
    }
  }

  std::vector<Picture> Run() {
    for (std::size_t i = 0; i < scene_.steps.size(); ++i) Do(i);
    return std::move(pictures_);
  }

 private:
  void Do(std::size_t i) {
    const Step& step = scene_.steps[i];
    switch (step.kind) {
      case Step::Kind::kType: At(step.station).Type(step.text); break;
      case Step::Kind::kKey: At(step.station).Key(step.text); break;
      case Step::Kind::kWaitFor:
        if (!At(step.station).WaitFor(step.text))
          throw std::runtime_error(Describe(scene_, i) + ": the screen never showed it:\n" +
                                   At(step.station).ScreenText());
        break;
      case Step::Kind::kShot: {
        std::optional<Capture> capture = Settled(At(step.station));
        if (!capture) throw std::runtime_error(Describe(scene_, i) + ": the screen never settled");
        const screenshot::Cursor cursor{capture->cursor.row, capture->cursor.column, capture->cursor.visible};
        pictures_.push_back({step.text, screenshot::ParseCapture(capture->rows, cursor), "", 0, ""});
        break;
      }
      case Step::Kind::kPrintout: {
        std::string job = NewestPrintJob(shop_.path());
        if (job.empty()) throw std::runtime_error(Describe(scene_, i) + ": the shop has no print job");
        pictures_.push_back({step.text, {}, std::move(job), static_cast<int>(step.number), ""});
        break;
      }
      case Step::Kind::kHold: held_.push_back(std::make_unique<e2e::StationLock>(shop_.path(), step.text, step.number)); break;
      case Step::Kind::kLetGo: held_.clear(); break;
      case Step::Kind::kRemove: std::filesystem::remove(shop_.File(step.text)); break;
      case Step::Kind::kKeepMonths: KeepDemoMonths(shop_.path(), static_cast<int>(step.number)); break;
      case Step::Kind::kChart: {
        const std::string pdf = shop_.File("chart.pdf");
        const e2e::CommandResult made =
            e2e::RunCommand(e2e::BinDirectory() + "/qor-report " + e2e::ShellQuoted(shop_.path()) + " --chart " +
                            e2e::ShellQuoted(pdf) + " --months " + std::to_string(step.number) + " 2>&1");
        if (made.status != 0) throw std::runtime_error(Describe(scene_, i) + ": qor-report failed: " + made.output);
        pictures_.push_back({step.text, {}, "", 0, e2e::ReadFile(pdf)});
        break;
      }
    }
  }

  // The station's session, the scene's program started there when the
  // station first acts.
  TmuxSession& At(int station) {
    std::unique_ptr<TmuxSession>& session = stations_[station];
    // A session cannot be moved: it is made in place.
    if (!session) {
      std::map<std::string, std::string> settings = SceneSettings(station);
      settings.insert(ports_.begin(), ports_.end());
      session.reset(new TmuxSession(shop_.Start(scene_.program, settings)));
    }
    return *session;
  }

  const Scene& scene_;
  e2e::ScratchInstallation shop_;
  // The devices outlive the stations that use them.
  std::vector<std::unique_ptr<e2e::DeviceSimulator>> devices_;
  std::map<std::string, std::string> ports_;
  std::map<int, std::unique_ptr<TmuxSession>> stations_;
  std::vector<std::unique_ptr<e2e::StationLock>> held_;
  std::vector<Picture> pictures_;
};

}  // namespace

std::vector<Picture> RunScene(const Scene& scene) { return SceneRun(scene).Run(); }

void ForgetShopSettings() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry; ++entry) {
    const std::string setting = *entry;
    if (setting.rfind("QOR_", 0) == 0) names.push_back(setting.substr(0, setting.find('=')));
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

}  // namespace qor::guide
