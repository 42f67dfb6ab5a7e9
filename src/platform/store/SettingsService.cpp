/*
 * Takes a settings change into memory first, then saves it; equal settings return early.
 */
#include "platform/store/SettingsService.h"

namespace ns {

bool SettingsService::change(const Settings& changed) {
  if (changed == current_) return true;
  current_ = changed;
  ++revision_;
  return file_.empty() || saveSettings(file_, current_);
}

}  // namespace ns
