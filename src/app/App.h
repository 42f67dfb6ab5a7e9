#pragma once
// The program behind main(): sets up the engine services and the first scene, runs the loop and
// returns the exit code (0; 1 when the game cannot start, or a screenshot fails or the run ends
// before its time; 2 for a usage error such as no display or a level out of range; 3 when a script
// step failed).
#include "Options.h"

int runApp(const Options& options);

/// A display to open a window on ($DISPLAY or $WAYLAND_DISPLAY).
bool haveDisplay();
