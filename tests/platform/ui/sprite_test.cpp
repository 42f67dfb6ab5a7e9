// Sprites decoded from picture files, and what happens with bad ones.
#include <gtest/gtest.h>

#include <stdexcept>

#include "UiRig.h"
#include "platform/ui/Sprite.h"

namespace {

using uitest::UiRig;

TEST(Sprite, LoadsPixelsOfATinyPng) {
  UiRig r;
  auto s = r.world.assets().load<ns::Sprite>("sprites/tiny.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width(), 2);
  EXPECT_EQ(s->height(), 3);
  ASSERT_EQ(s->pixels().size(), 2u * 3u * 4u);
  const std::vector<std::uint8_t> firstRow = {255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_EQ(std::vector<std::uint8_t>(s->pixels().begin(), s->pixels().begin() + 8), firstRow);
  // A row is 2 pixels of 4 bytes, so row 2 starts at byte 16 and its first alpha is byte 19; rows
  // therefore run from the top of the picture down.
  EXPECT_EQ(s->pixels()[2 * 8 + 3], 128);                               // bottom-left alpha
  EXPECT_EQ(r.world.assets().load<ns::Sprite>("sprites/tiny.png"), s);  // loaded once
}

TEST(Sprite, BadPictureFilesGiveAClearErrorNaming) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {{"sprites/broken.png", "not a picture"},
                        {"sprites/huge.png", "9000x9000"},
                        {"sprites/truncated.png", "cannot decode"},
                        {"sprites/missing.png", "cannot read the file"}};
  for (const Case& c : cases) {
    try {
      // This goes straight to the file, past the asset cache. The message must hold the path with
      // its "sprites/" folder, not just the bare file name.
      ns::Sprite::load(nstest::fixtures() / "ui" / c.file);
      // Reached when load returns without throwing. ADD_FAILURE records the miss and goes on, so
      // the remaining cases still run.
      ADD_FAILURE() << c.file << " loaded";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(c.file), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    }
  }
  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_THROW(ns::Sprite::decode(junk, sizeof junk, "download"), std::runtime_error);
  EXPECT_THROW(ns::Sprite::decode(nullptr, 0, "download"), std::runtime_error);
}

TEST(Sprite, ASceneWithABadPictureIsRefusedWithoutACrash) {
  UiRig r;
  EXPECT_EQ(r.world.assets().tryLoad<ns::Sprite>("sprites/broken.png"), nullptr);
  // One bad picture fails the whole scene: loadNow returns false, and no half-built Canvas/Pic may
  // be left for find to return.
  EXPECT_FALSE(r.world.scenes().loadNow("BadSprite"));
  EXPECT_EQ(r.world.find("Canvas/Pic"), nullptr);
}

}  // namespace
