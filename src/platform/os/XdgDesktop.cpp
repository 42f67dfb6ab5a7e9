// The desktop back end: xdg-open for pages, SDL for the clipboard.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/DesktopBackend.h"

extern char** environ;

namespace ns {
namespace {

class XdgDesktop final : public DesktopBackend {
 public:
  ~XdgDesktop() override { reap(); }

  // xdg-open runs as its own process with the address as its only argument: no shell reads it.
  bool open(const std::string& url, std::string& error) override {
    reap();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::vector<char> program{'x', 'd', 'g', '-', 'o', 'p', 'e', 'n', '\0'};
    std::vector<char> address(url.begin(), url.end());
    address.push_back('\0');
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      error = std::string("xdg-open could not be started: ") + std::strerror(rc);
      return false;
    }
    children_.push_back(pid);
    return true;
  }

  void setClipboard(const std::string& text) override {
    memory_ = text;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
  }

  std::string clipboard() const override {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return memory_;
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }

  void quit() override {}

 private:
  // Finished browsers are collected without waiting for running ones.
  void reap() {
    std::vector<pid_t> running;
    for (pid_t pid : children_)
      if (waitpid(pid, nullptr, WNOHANG) == 0) running.push_back(pid);
    children_ = std::move(running);
  }
  std::vector<pid_t> children_;
  std::string memory_;
};

}  // namespace

std::unique_ptr<DesktopBackend> makeXdgDesktop() { return std::make_unique<XdgDesktop>(); }

}  // namespace ns
