// nightscope-config-server: serves the promotion layer's configuration document and pictures to the
// game during development and tests, on 127.0.0.1 only. The files of one folder (default
// assets/promo) are served by name; in .xml files the sample address http://127.0.0.1:8765 is
// replaced by the server's own, so the pictures they name come from this server whatever its port.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr const char* kSampleBase = "http://127.0.0.1:8765";
httplib::Server* running = nullptr;

std::string contentType(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".xml") return "text/xml";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

std::string withBase(std::string text, const std::string& base) {
  for (std::size_t at = text.find(kSampleBase); at != std::string::npos; at = text.find(kSampleBase, at + base.size()))
    text.replace(at, std::string(kSampleBase).size(), base);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Serves the promotion layer's configuration on 127.0.0.1", "nightscope-config-server"};
  int port = 8765;
  std::string root = NS_DEFAULT_PROMO_DIR;
  app.add_option("--port", port, "Port on 127.0.0.1 (0: any free port, printed at start)")->check(CLI::Range(0, 65535));
  app.add_option("--root", root, "Folder of the files to serve")->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);

  httplib::Server server;
  const fs::path folder = fs::canonical(root);
  std::string base;
  // Only plain file names of the folder: no sub-folders, no way out of it.
  server.Get(R"(/([A-Za-z0-9_.-]+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const fs::path file = folder / name;
    std::ifstream in(file, std::ios::binary);
    if (name.front() == '.' || !fs::is_regular_file(file) || !in) {
      res.status = 404;
      return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string type = contentType(file);
    res.set_content(type == "text/xml" ? withBase(bytes.str(), base) : bytes.str(), type);
  });
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::cerr << "nightscope-config-server: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  base = "http://127.0.0.1:" + std::to_string(bound);
  std::cout << "serving " << folder.string() << " at " << base << "/AdsetupXML.xml" << std::endl;
  running = &server;
  std::signal(SIGTERM, [](int) { running->stop(); });
  std::signal(SIGINT, [](int) { running->stop(); });
  server.listen_after_bind();
  return 0;
}
