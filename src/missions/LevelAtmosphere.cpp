/*
 * Writes this object's colours and fog density into the world's shared render settings whenever it
 * is enabled. The values are copied at that moment, so changing a field later has no effect until
 * the next enable, and the last writer of the settings wins.
 */
#include "missions/LevelAtmosphere.h"

#include "platform/core/Register.h"
#include "platform/core/RenderSettings.h"
#include "platform/core/World.h"

NS_REGISTER_COMPONENT(LevelAtmosphere) {
  t.field("skyColor", &LevelAtmosphere::skyColor);
  t.field("fogColor", &LevelAtmosphere::fogColor);
  t.field("fogDensity", &LevelAtmosphere::fogDensity);
  t.field("ambientLight", &LevelAtmosphere::ambientLight);
}

void LevelAtmosphere::onEnable() {
  ns::RenderSettings& r = world().renderSettings();
  r.fog = true;
  r.fogMode = ns::FogMode::Exponential;
  r.clearColor = skyColor;
  r.fogColor = fogColor;
  r.fogDensity = fogDensity;
  r.ambientLight = ambientLight;
}
