/*
 * Checks how a rifle's tilt and rotation answer the turning of a camera. A rig builds both objects
 * and runs one frame for the first reading; each later turn moves the camera and then steps the
 * world once, so the sway sees a known rate. The tests cover the tilt's rounding and limits, the
 * swing and its return, and a frame of zero length.
 */
#include "player/weaponSway.h"

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

struct SwayRig {
  nstest::TestWorld tw;
  ns::GameObject& camera = tw.world.createObject("Camera");
  ns::GameObject& rifle = tw.world.createObject("Rifle");
  weaponSway& sway = rifle.addComponent<weaponSway>();

  SwayRig() {
    camera.transform().setEulerAngles({0, 180, 0});  // away from the 0/360 seam
    sway.myCamera = &camera;
    tw.frames(1);  // start: rest pose and first camera reading
  }
  /// Turns the camera by `degPerSec` about the vertical axis during one frame of `dt`.
  void turn(float degPerSec, float dt = 1.0f / 60.0f) {
    ns::Vec3 e = camera.transform().eulerAngles();
    e.y += degPerSec * dt;
    camera.transform().setEulerAngles(e);
    tw.world.step(dt);
  }
};

TEST(weaponSway, TiltFollowsTheCameraTurnRateRoundedDownAndLimited) {
  struct Case {
    float rate;
    bool aiming;
    float ytilt;
  };
  // The values fit a twentieth of the rate, rounded down and then limited: 30 gives 1.5 and so 1,
  // -30 gives -1.5 and so -2, and 400 gives 20, cut to 15, or to 2.5 when aiming.
  const Case cases[] = {{100, false, 5},  {400, false, 15},   {400, true, 2.5f}, {30, false, 1},
                        {-30, false, -2}, {-400, false, -15}, {0, false, 0}};
  for (const Case& c : cases) {
    // A new rig for each case, so that no earlier turn carries over.
    SwayRig rig;
    rig.sway.doaim = c.aiming;
    rig.turn(c.rate);
    EXPECT_FLOAT_EQ(rig.sway.Ytilt, c.ytilt) << "rate " << c.rate << " aiming " << c.aiming;
    EXPECT_FLOAT_EQ(rig.sway.clamp, c.aiming ? 2.5f : 15.0f);
  }
}

TEST(weaponSway, TurningRightSwingsTheGunLeftAndItSettlesBack) {
  SwayRig rig;
  for (int i = 0; i < 10; ++i) rig.turn(400);
  const float yaw = rig.rifle.transform().localEulerAngles().y;
  EXPECT_GT(yaw, 180.0f);  // negative yaw, read back in [0, 360)
  EXPECT_LT(yaw, 359.99f);
  for (int i = 0; i < 2000; ++i) rig.turn(0);
  // The half turn added before wrapping keeps a tiny negative yaw near zero: 359.995 becomes
  // 539.995, wraps to 179.995 and ends as -0.005, not as nearly 360.
  EXPECT_NEAR(ns::wrapDegrees(rig.rifle.transform().localEulerAngles().y + 180) - 180, 0.0f, 0.01f);
}

TEST(weaponSway, PausedFrameLeavesTheRotationAndTheReadingUnchanged) {
  SwayRig rig;
  for (int i = 0; i < 5; ++i) rig.turn(400);
  const ns::Quat before = rig.rifle.transform().localRotation();
  const float tilt = rig.sway.Ytilt;
  rig.tw.world.time().timeScale = 0;
  rig.turn(400);  // the camera still moves, but the frame time is 0
  const ns::Quat after = rig.rifle.transform().localRotation();
  EXPECT_FLOAT_EQ(after.w, before.w);
  EXPECT_FLOAT_EQ(after.y, before.y);
  EXPECT_FLOAT_EQ(rig.sway.Ytilt, tilt);
}

}  // namespace
