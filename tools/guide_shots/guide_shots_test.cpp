// Every picture of the user guide still shows its program's screen: each
// scene runs against the real programs and every screen it meets must be
// the one stored beside the picture. After a wanted change of a screen,
// `make guide` takes the pictures anew.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <fstream>
#include <sstream>

#include "tools/guide_shots/picture_files.h"
#include "tools/guide_shots/scenes.h"
#include "tools/screenshot/screen_text.h"

namespace qor::guide {

// A failing scene is named, not dumped as bytes.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

namespace {

std::string Stored(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GuidePictures : public ::testing::TestWithParam<Scene> {
 protected:
  static void SetUpTestSuite() { ForgetShopSettings(); }
};

TEST_P(GuidePictures, ShowTheProgramsScreens) {
  for (const Picture& picture : RunScene(GetParam())) {
    SCOPED_TRACE(picture.name);
    const std::string directory = QOR_GUIDE_PICTURES;
    const std::string png = directory + "/" + picture.name + ".png", text = directory + "/" + TextFileName(picture);
    EXPECT_TRUE(std::filesystem::exists(png)) << png << " is missing: run make guide";
    const std::vector<std::string> differing = screenshot::DifferingLines(Stored(text), PictureText(picture));
    std::string report;
    for (const std::string& line : differing) report += "  " + line + "\n";
    EXPECT_TRUE(differing.empty()) << text << " no longer shows what the program shows (if the change is "
                                   << "wanted, run make guide):\n" << report;
  }
}

std::string NameOf(const ::testing::TestParamInfo<Scene>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Guide, GuidePictures, ::testing::ValuesIn(GuideScenes()), NameOf);

// The title bar and the message bar are grey across all 80 columns, as
// every terminal shows them: the programs erase them with the bar's
// background, and the pictures keep that colour in the erased cells.
TEST(GuideScenes, ShowTheBarsInTheirColourAcrossAllColumns) {
  ForgetShopSettings();
  const Scene menu{"menu", "QMENU", {WaitFor("Select Menu"), Shot("menu-main")}};
  const std::vector<Picture> pictures = RunScene(menu);
  ASSERT_EQ(pictures.size(), 1u);
  const platform::CellBuffer& screen = pictures[0].screen;
  for (int row : {1, 22}) {
    std::string backgrounds;
    for (int column = 1; column <= platform::kColumns; ++column)
      backgrounds += "0123456789ABCDEF"[(screen.At(row, column).attribute >> 4) & 7];
    EXPECT_EQ(backgrounds, std::string(platform::kColumns, '7')) << "row " << row;
  }
}

// A picture whose scene is gone would no longer be checked; a page that
// shows a picture no scene takes shows a broken image.
TEST(GuidePages, ShowEveryPictureOfTheScenesAndNoOther) {
  const std::filesystem::path guide = std::filesystem::path(QOR_GUIDE_PICTURES).parent_path();
  std::set<std::string> stored, shown;
  for (const auto& entry : std::filesystem::directory_iterator(QOR_GUIDE_PICTURES))
    if (entry.path().extension() == ".png") stored.insert(entry.path().stem().string());
  const std::regex picture(R"(\(pictures/([A-Za-z0-9_-]+)\.png\))");
  for (const auto& entry : std::filesystem::directory_iterator(guide)) {
    if (entry.path().extension() != ".md") continue;
    const std::string page = Stored(entry.path().string());
    for (std::sregex_iterator it(page.begin(), page.end(), picture), end; it != end; ++it) shown.insert((*it)[1]);
  }
  const std::set<std::string> taken = GuidePictureNames();
  EXPECT_EQ(stored, taken) << "a stored picture without its scene, or a scene's picture not taken: run make guide";
  EXPECT_EQ(shown, taken) << "a page shows a picture that no scene takes, or a picture is shown on no page";
}

}  // namespace
}  // namespace qor::guide
