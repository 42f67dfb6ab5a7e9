#pragma once
// Sanitizer builds only: the GL driver's libraries stay loaded until the process ends.
//
// SDL and the GL dispatch library unload the driver when the last context goes. The leak check runs
// at exit, after that, and can then no longer name the library behind a frame (it reads
// "<unknown module>"), so memory the driver keeps for the life of the process could not be told
// apart from a leak of ours. Kept loaded, its frames name the driver's libraries and
// tests/lsan.supp matches them by name. In other builds this does nothing.

namespace ns {

/// Marks every shared library loaded so far (call it once a GL context exists, so the driver is
/// among them) as never to be unloaded.
void keepGlDriverLoaded();

}  // namespace ns
