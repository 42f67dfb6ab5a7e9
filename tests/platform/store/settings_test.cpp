// The settings file: defaults written when absent, bad files and keys logged and left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/store/Settings.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using ns::colorToHex;
using ns::loadSettings;
using ns::saveSettings;
using ns::Settings;
using ns::settingsFile;

// Runs the settings loader and saver against real files in a folder that is cleared around each
// test. A test puts something at the settings path, calls loadSettings or saveSettings, then
// checks three things: the returned values, the list of problems, and what now stands on disk.
// Most of the rules concern the last, since a file the loader cannot use must stay as it was. The
// helpers read and write raw text, so the checks do not depend on the code under test.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folder first, because SetUp has removed it and an ofstream does not make
// folders. The temporary stream closes at the end of its statement, so the text is on disk before
// the loader runs.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  // Must stay declared before file_, which is computed from it: members are initialised in
  // declaration order.
  fs::path dir_ = nstest::tempPath("settings");
  fs::path file_ = settingsFile(dir_);
};

TEST_F(SettingsFile, AMissingFileIsWrittenWithDefaultsThatFeelRight) {
  std::vector<std::string> problems;
  const Settings s = loadSettings(file_, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s, Settings{});
  EXPECT_FLOAT_EQ(s.lookSensitivity, 1) << "the game's own drag rate";
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(colorToHex(s.crosshairColor), "#C8FF00");
  ASSERT_TRUE(fs::exists(file_));
  EXPECT_NE(slurp(file_).find("\"scopeSensitivity\""), std::string::npos);
  // The first load found no file and this one reads the file it wrote, so the pair checks writer
  // and parser against each other.
  EXPECT_EQ(loadSettings(file_, &problems), Settings{}) << "the written defaults read back as the defaults";
  EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsFile, ChangedValuesRoundTrip) {
  Settings s;
  // A field left at its default would compare equal even if saving dropped it. Hence values such
  // as 2.5 against the default 1, and vsync false against true.
  s.lookSensitivity = 2.5f;
  s.scopeSensitivity = 0.4f;
  s.invertLook = true;
  s.masterVolume = 0.3f;
  // Zero has to survive as a real value and not be taken for a missing one.
  s.effectsVolume = 0;
  s.voiceVolume = 0.75f;
  s.fullscreen = true;
  s.width = 1920;
  s.height = 1080;
  s.vsync = false;
  s.frameCap = 144;
  s.crosshairColor = {0, 1, 1, 1};
  s.keyBindings = {{"Fire", ns::Key::G}, {"Jump", ns::Key::Return}};
  ASSERT_TRUE(saveSettings(file_, s));
  EXPECT_FALSE(fs::exists(fs::path(file_.string() + ".tmp"))) << "the temporary file was renamed over the old one";
  std::vector<std::string> problems;
  EXPECT_EQ(loadSettings(file_, &problems), s);
  EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsFile, AFileThatIsNotJsonFallsBackToDefaultsAndIsNotOverwritten) {
  // The sensitivity of 2 is readable before the text breaks off, yet the result must be the plain
  // defaults: nothing is taken from a file that fails to parse.
  const std::string text = "{ \"lookSensitivity\": 2, oops";
  write(file_, text);
  std::vector<std::string> problems;
  EXPECT_EQ(loadSettings(file_, &problems), Settings{});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(file_.string()), std::string::npos) << problems[0];
  EXPECT_EQ(slurp(file_), text) << "the player's file is left as it was";
}

TEST_F(SettingsFile, ABadKeyIsNamedAndOnlyThatKeyFallsBack) {
  struct Case {
    const char* json;
    const char* key;
  };
  // Each line pairs one bad key with a good invertLook. The faults are a wrong type, a number out
  // of range, a list that is too short, an unknown key name and an unknown action. Either fault
  // inside keyBindings is reported under keyBindings itself.
  const Case cases[] = {
      {R"({"lookSensitivity": "fast", "invertLook": true})", "lookSensitivity"},
      {R"({"masterVolume": 1.5, "invertLook": true})", "masterVolume"},
      {R"({"resolution": [1280], "invertLook": true})", "resolution"},
      {R"({"frameCap": 5, "invertLook": true})", "frameCap"},
      {R"({"crosshairColor": "green", "invertLook": true})", "crosshairColor"},
      {R"({"vsync": 1, "invertLook": true})", "vsync"},
      {R"({"keyBindings": {"Fire": "NoSuchKey"}, "invertLook": true})", "keyBindings"},
      {R"({"keyBindings": {"Shoot": "G"}, "invertLook": true})", "keyBindings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    write(file_, c.json);
    std::vector<std::string> problems;
    const Settings s = loadSettings(file_, &problems);
    EXPECT_TRUE(s.invertLook) << "the good key is kept";
    Settings expected;
    expected.invertLook = true;
    // Comparing the whole struct shows that the bad key fell back and that no other field was
    // disturbed.
    EXPECT_EQ(s, expected) << "the bad key has its default";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(std::string("\"") + c.key + "\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(file_.string()), std::string::npos) << problems[0];
    EXPECT_EQ(slurp(file_), c.json);
  }
}

TEST_F(SettingsFile, UnknownKeysAreReportedButDoNotSpoilTheRest) {
  write(file_, R"({"lookSensitivty": 3, "scopeSensitivity": 0.5})");
  std::vector<std::string> problems;
  const Settings s = loadSettings(file_, &problems);
  EXPECT_FLOAT_EQ(s.scopeSensitivity, 0.5f);
  // The misspelt key's 3 must not reach the real setting. The absent real key adds no problem of
  // its own, so the count below is one.
  EXPECT_FLOAT_EQ(s.lookSensitivity, 1);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("lookSensitivty"), std::string::npos);
}

TEST_F(SettingsFile, AWriteThatCannotReplaceTheFileFailsAndLeavesNoTemporaryFileBehind) {
  // The inner folder keeps the path from being an empty directory and serves as the witness that
  // nothing was removed.
  fs::create_directories(file_ / "in-the-way");  // a folder where the file should go
  EXPECT_FALSE(saveSettings(file_, Settings{}));
  EXPECT_TRUE(fs::is_directory(file_ / "in-the-way")) << "what stood there is untouched";
  EXPECT_FALSE(fs::exists(fs::path(file_.string() + ".tmp")));
}

}  // namespace

namespace {

// What is in the place of settings.json, and what the message says about it.
struct Hostile {
  const char* name;
  // Has to create the parent folder itself, since the loop removes it before each call.
  std::function<void(const fs::path& file)> make;
  const char* message;
};

TEST_F(SettingsFile, AnythingButAReadableJsonFileGivesTheDefaultsWithAMessageAndIsLeftAlone) {
  // The last three are refused for one reason each. The large file is valid JSON of 1,048,576
  // spaces plus 16 other characters, so only its size is wrong. The brackets balance, so only
  // their depth is. 1e999 is well formed but beyond the largest double, about 1.8e308.
  const std::vector<Hostile> cases = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }, "is a folder"},
      {"a pipe that no one writes",
       [](const fs::path& f) {
         fs::create_directories(f.parent_path());
         // Opening a pipe for reading normally blocks until a writer comes, so a loader that just
         // opened it would hang here. A failed ASSERT leaves only this lambda, not the test.
         ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
       },
       "is a pipe"},
      {"larger than 1 MiB",
       [](const fs::path& f) { write(f, "{\"vsync\": false" + std::string(1024 * 1024, ' ') + "}"); },
       "is larger than 1 MiB"},
      {"nested 65,000 deep",
       [](const fs::path& f) { write(f, "{\"vsync\": " + std::string(65000, '[') + std::string(65000, ']') + "}"); },
       "nested deeper than 64 levels at vsync[0][0][0]...[0]"},
      {"a number past a double", [](const fs::path& f) { write(f, "{\"masterVolume\": 1e999}"); }, "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the previous case left at the path would make the next one fail, as mkfifo does on an
    // existing name.
    fs::remove_all(dir_);
    c.make(file_);
    // Only the type is compared, as reading the pipe back would block.
    const auto before = fs::symlink_status(file_).type();
    std::vector<std::string> problems;
    EXPECT_EQ(loadSettings(file_, &problems), Settings{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(file_.string()), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
    EXPECT_EQ(fs::symlink_status(file_).type(), before) << "nothing replaced it";
  }
}

// Unlike other unparsable content, an empty file holds nothing to preserve, so it is replaced and
// no problem is reported.
TEST_F(SettingsFile, AnEmptyFileLeftByAnInterruptedWriteIsRepairedWithTheDefaults) {
  write(file_, "");
  std::vector<std::string> problems;
  EXPECT_EQ(loadSettings(file_, &problems), Settings{});
  EXPECT_TRUE(problems.empty());
  std::vector<std::string> again;
  EXPECT_EQ(loadSettings(file_, &again), Settings{});
  EXPECT_TRUE(again.empty());
  // The search text includes the space after the colon, so it depends on how the writer formats
  // its output.
  EXPECT_NE(slurp(file_).find("\"vsync\": true"), std::string::npos) << "the defaults were written";
}

TEST_F(SettingsFile, SavingReplacesTheFileWholeAndNeverWritesThroughASymlink) {
  Settings s;
  s.vsync = false;
  write(file_, "{}");
  ASSERT_TRUE(saveSettings(file_, s));
  EXPECT_EQ(loadSettings(file_), s);
  // Looks at every name in the folder, so it catches a leftover temporary file whatever it is
  // called.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename(), "settings.json") << "no temporary file is left behind";

  // Created only after the loop above, which would have counted it as a stray file.
  const fs::path elsewhere = dir_ / "elsewhere.json";
  write(elsewhere, "keep");
  fs::remove(file_);
  fs::create_symlink(elsewhere, file_);
  // The save is refused outright. Renaming over the link would spare its target too, but would
  // destroy the link.
  EXPECT_FALSE(saveSettings(file_, s));
  EXPECT_EQ(slurp(elsewhere), "keep") << "the link's target is untouched";
  EXPECT_TRUE(fs::is_symlink(file_));
}

}  // namespace
