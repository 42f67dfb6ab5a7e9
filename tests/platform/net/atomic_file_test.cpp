/*
 * Writes real files below a temporary folder and judges ns::writeFileAtomically by what is left on
 * disk: the contents of the target, and the number of entries beside it. One test writes the same
 * path twice with success, the other makes the last step fail.
 */
#include "platform/net/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TempPath.h"

namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AtomicFile, ReplacesTheOldFileAndLeavesNoTemporary) {
  const auto dir = nstest::tempPath("atomic");
  std::filesystem::remove_all(dir);
  const auto file = dir / "sub" / "AdsetupXML.xml";
  std::string error;
  // Neither `dir` nor `sub` exists here, so this call must create the folders too; the second call
  // finds a file to replace.
  ASSERT_TRUE(ns::writeFileAtomically(file, "first", error)) << error;
  ASSERT_TRUE(ns::writeFileAtomically(file, "second", error)) << error;
  EXPECT_EQ(read(file), "second");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
  std::filesystem::remove_all(dir);
}

TEST(AtomicFile, AFailedRenameLeavesWhatWasThereAndNoTemporary) {
  // The target is a folder with a file in it: the rename must fail (also for root).
  const auto dir = nstest::tempPath("atomic-dir");
  std::filesystem::remove_all(dir);
  const auto file = dir / "AdsetupXML.xml";
  std::filesystem::create_directories(file);
  std::ofstream(file / "inside") << "kept";
  std::string error;
  EXPECT_FALSE(ns::writeFileAtomically(file, "lost", error));
  EXPECT_NE(error.find("AdsetupXML.xml"), std::string::npos) << error;
  EXPECT_EQ(read(file / "inside"), "kept");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  // The one entry is the target folder itself; a leftover beside it would make two.
  EXPECT_EQ(entries, 1) << "the temporary file was removed";
  std::filesystem::remove_all(dir);
}

}  // namespace
