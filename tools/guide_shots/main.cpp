// qor-guide-shots DIRECTORY [SCENE...]: runs the user guide's scenes (all,
// or those named) and writes each picture into DIRECTORY as NAME.png and
// the screen it shows as NAME.screen (a print job: NAME.print), which the guide's test compares with
// the programs' screens. Run on all scenes, it removes the pictures of
// scenes that are gone. `make guide` runs it on docs/guide/pictures.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tools/guide_shots/picture_files.h"
#include "tools/guide_shots/scenes.h"

namespace {

using qor::guide::Scene;

bool Wanted(const Scene& scene, const std::vector<std::string>& names) {
  return names.empty() || std::find(names.begin(), names.end(), scene.name) != names.end();
}

void WriteShots(const Scene& scene, const std::string& directory) {
  for (const qor::guide::Picture& picture : qor::guide::RunScene(scene)) qor::guide::WritePictureFiles(picture, directory);
}

// The pictures of scenes that are gone, so that the directory holds
// exactly the scenes' pictures.
void RemoveStalePictures(const std::string& directory) {
  const std::set<std::string> taken = qor::guide::GuidePictureNames();
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (qor::guide::IsPictureFile(entry.path()) && !taken.count(entry.path().stem().string())) {
      std::cout << "removed " << entry.path().string() << ": no scene takes it\n";
      std::filesystem::remove(entry.path());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: qor-guide-shots DIRECTORY [SCENE...]\n";
    return 2;
  }
  const std::string directory = argv[1];
  const std::vector<std::string> names(argv + 2, argv + argc);
  qor::guide::ForgetShopSettings();

  std::vector<const Scene*> scenes;
  for (const Scene& scene : qor::guide::GuideScenes())
    if (Wanted(scene, names)) scenes.push_back(&scene);

  // A few scenes at a time: each is mostly waiting for its programs.
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> failed = false;
  std::mutex output;
  auto work = [&] {
    for (std::size_t i; (i = next++) < scenes.size();) {
      try {
        WriteShots(*scenes[i], directory);
        std::lock_guard lock(output);
        std::cout << "scene " << scenes[i]->name << ": done\n";
      } catch (const std::exception& error) {
        failed = true;
        std::lock_guard lock(output);
        std::cerr << error.what() << "\n";
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::clamp(std::thread::hardware_concurrency(), 1u, 8u); ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  if (failed) return 1;
  if (names.empty()) RemoveStalePictures(directory);
  return 0;
}
