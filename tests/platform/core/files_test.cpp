// Reading and writing files from outside: regular files of bounded size, whole replacements,
// bounded JSON nesting, well-formed UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/core/Files.h"
#include "platform/core/JsonDocument.h"
#include "platform/core/Utf8.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

// An empty folder for one test. It is cleared on entry as well as on exit, because an aborted run
// leaves its files behind and the directory counts below would see them.
struct Folder {
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path = nstest::tempPath("files");
};

// The limit is 1000 bytes, so the file of 2000 is refused. A link to a regular file is followed.
// Opening a pipe that has no writer would normally block, so the kind of file must be found out
// without waiting on it.
TEST(Files, OnlyRegularFilesWithinTheLimitAreRead) {
  Folder dir;
  std::ofstream(dir.path / "ok.json") << "{}";
  std::ofstream(dir.path / "big") << std::string(2000, 'x');
  ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0644), 0);
  fs::create_symlink(dir.path / "ok.json", dir.path / "link");
  struct Case {
    const char* name;
    const char* error;  // nullptr: read
  };
  for (const Case& c : {Case{"ok.json", nullptr}, Case{"link", nullptr}, Case{"big", "is larger than 1000 bytes"},
                        Case{"pipe", "is a pipe, not a file"}, Case{".", "is a folder, not a file"},
                        Case{"missing", "cannot be read: No such file"}}) {
    std::string error;
    const auto bytes = ns::readRegularFile(dir.path / c.name, 1000, error);
    EXPECT_EQ(bytes.has_value(), c.error == nullptr) << c.name;
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
  std::string error;
  // /dev/zero never ends and reports no useful size, so a size check alone would not stop the
  // read.
  EXPECT_FALSE(ns::readRegularFile("/dev/zero", 1000, error)) << "a device is never read";
}

// The first write also has to create the missing folder "sub". The second must leave exactly one
// entry there, the report itself, with the new text.
TEST(Files, AnAtomicWriteReplacesTheFileWholeAndRefusesWhatIsNotARegularFile) {
  Folder dir;
  const auto file = dir.path / "sub" / "report.json";
  std::string error;
  ASSERT_TRUE(ns::writeFileAtomic(file, "first", error)) << error;
  ASSERT_TRUE(ns::writeFileAtomic(file, "second", error)) << error;
  std::string error2;
  EXPECT_EQ(ns::readRegularFile(file, 100, error2), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1) << "no temporary file is left";

  fs::create_symlink(file, dir.path / "link.json");
  // Writing is stricter than reading: a link is refused, even one that leads to a regular file.
  EXPECT_FALSE(ns::writeFileAtomic(dir.path / "link.json", "through", error));
  EXPECT_NE(error.find("is a symlink"), std::string::npos) << error;
  EXPECT_EQ(ns::readRegularFile(file, 100, error2), "second") << "the link's target is untouched";
  EXPECT_FALSE(ns::writeFileAtomic("/dev/full", "x", error));
  EXPECT_NE(error.find("is a device"), std::string::npos) << error;
  EXPECT_FALSE(ns::writeFileAtomic(dir.path, "x", error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST(JsonDocument, NestingPastTheLimitIsRefusedNamingWhereItHappened) {
  struct Case {
    std::string text;
    int depth;
    const char* error;  // nullptr: parsed
  };
  // Each round opens an object and an array, so 200 rounds and the outer pair make 402 levels.
  // Nothing is closed, so the depth error must come before the parser finds the text unfinished.
  const std::string deepScene = R"({"objects": [)" + [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += R"({"name": "a", "children": [)";
    return s;
  }();
  // The limit itself is allowed: 64 brackets pass and the 65th is refused. In the a.b[1].c case,
  // the outer object, a, b and b[1] use up the four levels, so the array at c is the fifth. Long
  // paths keep their first and last four steps. 1e999 is valid JSON but does not fit a double.
  const Case cases[] = {
      {std::string(64, '[') + std::string(64, ']'), 64, nullptr},
      {std::string(65, '[') + std::string(65, ']'), 64, "nested deeper than 64 levels at [0][0][0][0]...[0][0][0][0]"},
      {std::string(100000, '[') + std::string(100000, ']'), 256, "nested deeper than 256 levels"},
      {R"({"a": {"b": [1, {"c": [[]]}]}})", 4, "nested deeper than 4 levels at a.b[1].c"},
      {deepScene, 256, "at objects[0].children[0]...children[0].children[0]"},
      {R"({"a": 1e999})", 8, "a number too large"},
      {R"({"a": )", 8, "not valid JSON at byte"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto doc = ns::parseJson(c.text, c.depth, error);
    EXPECT_EQ(doc.has_value(), c.error == nullptr) << c.text.substr(0, 40);
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(Utf8, WellFormedTextOnly) {
  for (const char* good : {"", "totalCoins", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x92\xb0"})
    EXPECT_TRUE(ns::validUtf8(good)) << good;
  // The explicit length keeps the zero byte in the text; a plain C string would end at "a".
  EXPECT_TRUE(ns::validUtf8(std::string("a\0b", 3)));
  // In order: a byte UTF-8 never uses, a lead byte with nothing after it, one followed by a plain
  // character, an overlong slash, a surrogate, a code point above U+10FFFF, and a three-byte
  // character missing its last byte.
  for (const char* bad : {"\xff", "\xc3", "\xc3\x28", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
    EXPECT_FALSE(ns::validUtf8(bad)) << bad;
}

}  // namespace
