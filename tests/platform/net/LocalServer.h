#pragma once
// An HTTP server on 127.0.0.1 (a free port) running on its own thread for the life of the object.
#include <httplib.h>

#include <string>
#include <thread>

namespace nettest {

struct LocalServer {
  httplib::Server http;
  int port = 0;
  std::thread thread;

  /// Starts serving; routes may be added before.
  void start() {
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::yield();
  }
  ~LocalServer() {
    http.stop();
    if (thread.joinable()) thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

}  // namespace nettest
