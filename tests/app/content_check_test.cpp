// `--check-content`: every scene and resource of an assets folder built, their errors counted.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ContentCheck.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// The scene count is fixed here, so adding a scene to the shipped build list means changing this
// number too.
TEST(ContentCheck, TheShippedAssetsAreClean) {
  std::ostringstream out;
  EXPECT_EQ(checkContent(nstest::gameAssets(), out), 0);
  EXPECT_NE(out.str().find("5 scenes"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("no errors"), std::string::npos) << out.str();
}

// Every error of a broken scene, and those of a resource no scene uses, are found.
TEST(ContentCheck, EachBrokenSceneAndResourceIsCounted) {
  const fs::path dir = nstest::tempPath("content-check");
  // Clears what a run that stopped midway left behind, since a stray resource file would change
  // the counts below.
  fs::remove_all(dir);
  write(dir / "scenes/build.json", R"({"scenes": ["Good", "Bad"]})");
  write(dir / "scenes/Good.json", R"({"objects": [{"name": "Box", "instance": "Crate"}]})");
  // Holds two separate errors, a misspelt key on one object and an unknown component type on
  // another, so the check has to go on after the first.
  write(dir / "scenes/Bad.json",
        R"({"objects": [{"name": "A", "positon": [0, 0, 0]}, {"name": "B", "components": [{"type": "Nope"}]}]})");
  write(dir / "resources/Crate.json", R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]})");
  // No scene uses this resource, so its error is found only if resources are checked in their own
  // right.
  write(dir / "resources/Unused.json", R"({"objects": [{"name": "U", "components": [{"type": "BoxColider"}]}]})");
  std::ostringstream out;
  // The result is 1 although three errors are found: it is a status, and the count appears only in
  // the text.
  EXPECT_EQ(checkContent(dir, out), 1);
  EXPECT_NE(out.str().find("checked 2 scenes and 2 resources"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(": 3 errors"), std::string::npos) << "two in one scene, one in a resource: " << out.str();
  fs::remove_all(dir);
}

}  // namespace
