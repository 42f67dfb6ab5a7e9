// Hit zones below an animated figure share one box around the figure and are posed only
// when something reaches it: rays, the mover and falling bodies must still meet each zone wherever its
// bones carry it, however far the figure walks, jumps, grows or is scaled.
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace {
using namespace ns;

struct Figure {
  GameObject* root;
  GameObject* bone;
  GameObject* torso;  // a 0.5 m box on the bone
  GameObject* hand;   // a 0.15 m sphere 1 m to the bone's side
};

class FigureTest : public nstest::PhysicsTest {
 protected:
  Figure figure(Vec3 at) {
    GameObject& root = world().createObject("Figure");
    root.transform().setPosition(at);
    GameObject& bone = world().createObject("Bone", &root);
    bone.transform().setLocalPosition({0, 1, 0});
    GameObject& torso = world().createObject("Torso", &bone);
    torso.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    GameObject& hand = world().createObject("Hand", &bone);
    hand.transform().setLocalPosition({1, 0, 0});
    hand.addComponent<SphereCollider>().radius = 0.15f;
    return {&root, &bone, &torso, &hand};
  }
  /// Figures whose zones share an entry, and how many zones they hold.
  std::vector<std::size_t> figures() const {
    std::vector<std::size_t> out;
    for (const AnchorGroup& g : physics.impl().groups)
      if (g.anchor) out.push_back(g.members.size());
    return out;
  }
  /// What a ray straight down onto `p` from 20 m above meets first, and the height of the hit.
  GameObject* below(Vec3 p, float& top) {
    RaycastHit h;
    if (!ray(p + Vec3(0, 20, 0), {0, -1, 0}, h)) return nullptr;
    top = h.point.y;
    return h.colliderObject;
  }
  void expectMet(const Figure& f, float torsoHalf, float handRadius, const std::string& when) {
    const Vec3 torso = f.torso->transform().position(), hand = f.hand->transform().position();
    float top = 0;
    EXPECT_EQ(below(torso, top), f.torso) << when;
    EXPECT_NEAR(top, torso.y + torsoHalf, 0.01f) << when;  // the library's ray stops within ~6 mm
    EXPECT_EQ(below(hand, top), f.hand) << when;
    EXPECT_NEAR(top, hand.y + handRadius, 0.01f) << when;
  }
};

TEST_F(FigureTest, ZonesAreMetWhereverTheFigureCarriesThem) {
  Figure f = figure({0, 0, 0});
  tw.frames(2);
  ASSERT_EQ(figures(), std::vector<std::size_t>{2}) << "both zones share the figure's entry";
  Vec3 at(0);
  for (int i = 1; i <= 240; ++i) {
    // It walks, jumps ahead now and then, turns its bone and bobs it up and down; after the frame it
    // moves once more, so the query comes between syncs.
    at += i % 80 == 0 ? Vec3(15, 0, -9) : Vec3(0.03f, 0, 0.02f);
    f.root->transform().setPosition(at);
    f.bone->transform().setLocalEulerAngles({0, 7.0f * static_cast<float>(i), 0});
    f.bone->transform().setLocalPosition({0, 1 + 0.05f * std::sin(0.3f * static_cast<float>(i)), 0});
    tw.frames(1);
    at += Vec3(0.3f, 0, 0);  // more than the hand's radius: a stale pose would be missed
    f.root->transform().setPosition(at);
    expectMet(f, 0.25f, 0.15f, "frame " + std::to_string(i));
  }
  EXPECT_EQ(figures(), std::vector<std::size_t>{2});
}

// Figures are looked for apart from the other shapes: a ray still meets whichever comes first, and a
// ray through a figure's box that misses its zones goes on to what lies behind.
TEST_F(FigureTest, ARayMeetsWhicheverComesFirstAFiguresZoneOrAWall) {
  Figure f = figure({0, 0, 0});
  GameObject& near = box("Near", {0, 1, -3}, {4, 4, 0.2f});
  GameObject& far = box("Far", {0, 1, 3}, {4, 4, 0.2f});
  tw.frames(2);
  ASSERT_EQ(figures(), std::vector<std::size_t>{2});
  struct Case {
    Vec3 from;
    GameObject* first;
    float at;  // z of the hit
  };
  for (const Case& c : {Case{{0, 1, -10}, &near, -3.1f}, Case{{0, 1, -2}, f.torso, -0.25f},
                        Case{{0, 2.3f, -2}, &far, 2.9f}, Case{{1, 1, -2}, f.hand, -0.15f}}) {
    RaycastHit h;
    ASSERT_TRUE(ray(c.from, {0, 0, 1}, h));
    EXPECT_EQ(h.colliderObject, c.first) << "from z " << c.from.z << " at y " << c.from.y;
    EXPECT_NEAR(h.point.z, c.at, 0.01f) << "from z " << c.from.z << " at y " << c.from.y;
  }
  std::vector<GameObject*> met;
  for (const RaycastHit& h : physics.raycastAll({0, 1, -10}, {0, 0, 1})) met.push_back(h.colliderObject);
  EXPECT_EQ(met, (std::vector<GameObject*>{&near, f.torso, &far}));
}

TEST_F(FigureTest, AFigureThatGrowsPastAnAnchorsSizeLetsItsZonesGoTheirOwnWay) {
  Figure f = figure({5, 0, 5});
  tw.frames(2);
  ASSERT_EQ(figures().size(), 1u);
  f.hand->transform().setLocalPosition({6, 0, 0});  // an arm stretched far beyond a person's size
  for (int i = 0; i < 30; ++i) {
    f.root->transform().translate({0.1f, 0, 0});
    tw.frames(1);
    expectMet(f, 0.25f, 0.15f, "frame " + std::to_string(i));
  }
  EXPECT_TRUE(figures().empty()) << "no ancestor is near enough to share an entry";
}

TEST_F(FigureTest, ScalingAFigureRebuildsItsZonesAtTheNewSize) {
  Figure f = figure({0, 0, 0});
  tw.frames(2);
  f.root->transform().setLocalScale({2, 2, 2});
  tw.frames(1);
  expectMet(f, 0.5f, 0.3f, "twice the size");
  f.bone->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  f.root->transform().translate({3, 0, 0});
  tw.frames(1);
  expectMet(f, 0.25f, 0.15f, "back to its size, further on");
}

// A zone's fields tell the physics world when they are written, and only then are they compared with
// what its shape was built from: every kind of change reaches the next frame's rays, and a ray later
// in the same frame (after the frame's sync), and the zone rejoins a figure.
TEST_F(FigureTest, ChangedZoneFieldsReachTheNextRay) {
  struct Case {
    const char* what;
    std::function<void(const Figure&)> change;
    float torsoTop, handTop;  // above each zone's origin; below 0: the ray passes through
  };
  const std::vector<Case> cases = {
      {"the torso's box grows",
       [](const Figure& f) {
         f.torso->getComponent<BoxCollider>()->size = {1, 1, 1};
       },
       0.5f, 0.15f},
      {"the hand's sphere grows", [](const Figure& f) { f.hand->getComponent<SphereCollider>()->radius = 0.3f; }, 0.25f,
       0.3f},
      {"the torso's centre rises",
       [](const Figure& f) {
         f.torso->getComponent<BoxCollider>()->center = {0, 0.5f, 0};
       },
       0.75f, 0.15f},
      {"the hand becomes a trigger", [](const Figure& f) { f.hand->getComponent<SphereCollider>()->isTrigger = true; },
       0.25f, -1},
  };
  float x = 0;
  for (const bool sameFrame : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (sameFrame ? ", in the same frame" : "");
      Figure f = figure({x += 10, 0, 0});
      tw.frames(2);
      float top = 0;
      ASSERT_EQ(below(f.hand->transform().position(), top), f.hand) << what;  // synced, the figure closed
      c.change(f);
      if (!sameFrame) {
        f.root->transform().translate({0.2f, 0, 0});
        tw.frames(1);
      }
      const Vec3 torso = f.torso->transform().position(), hand = f.hand->transform().position();
      EXPECT_EQ(below(torso, top), f.torso) << what;
      EXPECT_NEAR(top, torso.y + c.torsoTop, 0.01f) << what;
      GameObject* met = below(hand, top);
      if (c.handTop < 0) {
        EXPECT_NE(met, f.hand) << what;
      } else {
        EXPECT_EQ(met, f.hand) << what;
        EXPECT_NEAR(top, hand.y + c.handTop, 0.01f) << what;
      }
      tw.frames(1);
      EXPECT_EQ(physics.impl().colliders[f.torso->getComponent<BoxCollider>()->handle().index].anchored, true)
          << what << ": the rebuilt zone is anchored again";
      world().destroy(*f.root);
    }
}

TEST_F(FigureTest, TheMoverStopsAtAFiguresZone) {
  box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  figure({0, 0, 0});  // the torso spans z -0.25..0.25 at heights 0.75..1.25
  CharacterMover& m = character({0, 0, -3});
  tw.frames(2);
  ASSERT_EQ(figures().size(), 1u);
  for (int i = 0; i < 60; ++i) m.move({0, -0.01f, 0.1f});
  EXPECT_NEAR(m.transform().position().z, -0.25f - 0.5f, 0.1f);
  EXPECT_LT(m.transform().position().z, -0.74f) << "never into the zone";
}

TEST_F(FigureTest, ABodyFallingOntoAFigureRestsOnItsZone) {
  Figure f = figure({0, 0, 0});
  tw.frames(2);
  ASSERT_EQ(figures().size(), 1u);
  GameObject& crate = box("Crate", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  crate.addComponent<Rigidbody>().mass = 1;
  tw.frames(150);
  EXPECT_NEAR(crate.transform().position().y, 1.25f + 0.1f, 0.03f) << "on the torso's top";
  float top = 0;
  EXPECT_EQ(below(f.hand->transform().position(), top), f.hand) << "the figure is whole after the fall";
}

}  // namespace
