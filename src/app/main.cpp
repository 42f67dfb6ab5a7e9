// nightscope: parses the flags and runs the game (see App.h).
#include "App.h"
#include "Options.h"

int main(int argc, char** argv) {
  Options options;
  if (auto code = parseOptions(argc, argv, options)) return *code;
  return runApp(options);
}
