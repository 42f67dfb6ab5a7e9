// The missions benchmark's scene at several sizes, timed in turns so that every size meets the same
// state of the machine:
//   mission_turns [--sizes 200,1000,50,2000] [--rounds 5] [--turn 60] [--skip 5] [--against PROGRAM]
//
// On a shared host the speed of a core can change by half within a second, far more than the
// difference between two builds or two sizes, so sizes run one after the other (as bench_missions
// does) can be compared only in a quiet hour. Here each size runs in a process of its own (the
// game's static slots allow one world a process), all built and run to the chase as in
// bench_missions, and then they take turns on the same cores: each runs `--turn` frames and hands on,
// until each has run the same 600 frames. The first `--skip` frames of a turn are run but not timed,
// as they refill the caches the other sizes emptied. A turn of one size and the turns of the others
// around it ran within a fraction of a second of each other, so the ratio of their costs a zombie is
// measured in the same conditions; the program prints, per size, the median and the least of its
// turns' frame costs, and the median and quartiles of the ratios of its cost a zombie to that of
// the first size (200 by default) in the same turn.
//
// `--against` names the mission_turns program of another build (a worktree's, say): its sizes run in
// the same turns as this build's, in processes started from that program, and the program prints,
// size by size, the ratio of that build's frame cost to this one's in the same turn: an A/B
// comparison that the host's changes of speed touch far less than two runs one after the other.
// Pin it to two cores, as bench_missions: `taskset -c 2,3 build/bench/missions/mission_turns`.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "enemies/ZombieBehaviour.h"
#include "support/MissionChase.h"

namespace {

constexpr int kMeasuredFrames = 600;

struct Options {
  std::vector<int> sizes{200, 1000, 50, 2000};
  int rounds = 5;
  int turn = 60;
  int skip = 5;
  std::string against;  // another build's program, or empty
  int child = 0;        // > 0: run as a size's process of another build's coordinator
};

// A child started from another build's program reads its commands on this descriptor and writes
// its replies on the next.
constexpr int kChildCommands = 3, kChildReplies = 4;

std::vector<int> parseSizes(const char* text) {
  std::vector<int> sizes;
  for (const char* p = text; *p;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v <= 0) return {};
    sizes.push_back(static_cast<int>(v));
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return {};
  }
  return sizes;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (flag == "--sizes") {
      o.sizes = parseSizes(argv[i + 1]);
    } else if (flag == "--against") {
      o.against = argv[i + 1];
    } else if (flag == "--child") {
      o.child = v;
    } else if (flag == "--rounds") {
      o.rounds = v;
    } else if (flag == "--turn") {
      o.turn = v;
    } else if (flag == "--skip") {
      o.skip = v;
    } else {
      return false;
    }
  }
  return (argc % 2 == 1) && !o.sizes.empty() && o.rounds > 0 && o.turn > 0 && o.skip >= 0 && o.skip < o.turn &&
         kMeasuredFrames % o.turn == 0;
}

// What a turn reports: the mean cost of its timed frames, and the zombies alive at its end.
struct TurnResult {
  double frameMs = 0;
  int zombies = 0;
};

void readAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) std::_Exit(3);  // the other side is gone
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}
void writeAll(int fd, const void* data, std::size_t size) {
  if (write(fd, data, size) != static_cast<ssize_t>(size)) std::_Exit(3);
}

// A size's process: builds the scene, says it is ready, then runs a turn at each word from the
// coordinator until told to stop.
[[noreturn]] void runSize(int zombies, const Options& o, int commands, int replies) {
  auto tw = nsbench::missionChase(zombies);
  const char ready = 'r';
  writeAll(replies, &ready, 1);
  for (;;) {
    char word = 0;
    readAll(commands, &word, 1);
    if (word != 'g') break;
    for (int f = 0; f < o.skip; ++f) tw->world.step(1.0f / 60.0f);
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = o.skip; f < o.turn; ++f) tw->world.step(1.0f / 60.0f);
    TurnResult r;
    r.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                (o.turn - o.skip);
    r.zombies = static_cast<int>(tw->world.findObjectsOfType<ZombieBehaviour>().size());
    writeAll(replies, &r, sizeof r);
  }
  tw.reset();
  std::_Exit(0);
}

struct Child {
  pid_t pid = -1;
  int commands = -1;
  int replies = -1;
};

// A size's process: forked from this program, or started from `program` (another build's). It
// closes the coordinator's ends of its siblings' pipes, so that when the coordinator ends, every
// child reads the end of its commands and stops.
Child spawn(int zombies, const Options& o, const std::string& program, const std::vector<Child>& siblings) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) std::_Exit(3);
  const pid_t pid = fork();
  if (pid < 0) std::_Exit(3);
  if (pid == 0) {
    for (const Child& c : siblings) {
      close(c.commands);
      close(c.replies);
    }
    close(down[1]);
    close(up[0]);
    if (program.empty()) runSize(zombies, o, down[0], up[1]);
    if (dup2(down[0], kChildCommands) < 0 || dup2(up[1], kChildReplies) < 0) std::_Exit(3);
    const std::string n = std::to_string(zombies), turn = std::to_string(o.turn), skip = std::to_string(o.skip);
    execl(program.c_str(), program.c_str(), "--child", n.c_str(), "--turn", turn.c_str(), "--skip", skip.c_str(),
          static_cast<char*>(nullptr));
    std::perror(program.c_str());
    std::_Exit(3);
  }
  close(down[0]);
  close(up[1]);
  return Child{pid, down[1], up[0]};
}

// One round: fresh scenes of every size, then turns until each has run the measured frames; the
// order of the sizes turns by one each turn, so no size always follows the same one.
// With another build, its sizes follow this build's: process i + sizes is that build's size i.
std::vector<std::vector<TurnResult>> runRound(const Options& o) {
  std::vector<Child> children;
  for (int z : o.sizes) children.push_back(spawn(z, o, {}, children));
  if (!o.against.empty())
    for (int z : o.sizes) children.push_back(spawn(z, o, o.against, children));
  for (Child& c : children) {
    char ready = 0;
    readAll(c.replies, &ready, 1);
  }
  const std::size_t n = children.size();
  std::vector<std::vector<TurnResult>> results(n);
  for (int t = 0; t < kMeasuredFrames / o.turn; ++t) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(t)) % n;
      const char go = 'g';
      writeAll(children[i].commands, &go, 1);
      TurnResult r;
      readAll(children[i].replies, &r, sizeof r);
      results[i].push_back(r);
    }
  }
  for (Child& c : children) {
    const char stop = 's';
    writeAll(c.commands, &stop, 1);
    close(c.commands);
    close(c.replies);
    waitpid(c.pid, nullptr, 0);
  }
  return results;
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

struct Series {
  std::vector<double> frameMs, usPerZombie, ratio;
  int zombies = 0;
};

void printSeries(const std::vector<Series>& series, std::size_t from, std::size_t count) {
  std::printf("%8s %12s %12s %14s   %s\n", "zombies", "median ms", "least ms", "median us/z",
              "us/z against the first size, same turn: median [quartiles]");
  for (std::size_t i = from; i < from + count; ++i) {
    const Series& s = series[i];
    std::printf("%8d %12.3f %12.3f %14.3f   %.3f [%.3f %.3f]\n", s.zombies, quantile(s.frameMs, 0.5),
                quantile(s.frameMs, 0), quantile(s.usPerZombie, 0.5), quantile(s.ratio, 0.5), quantile(s.ratio, 0.25),
                quantile(s.ratio, 0.75));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: mission_turns [--sizes 200,1000,50,2000] [--rounds 5] [--turn 60] [--skip 5] "
                 "[--against PROGRAM]\n  (--turn must divide 600, --skip be less than --turn)\n");
    return 2;
  }
  if (o.child > 0) runSize(o.child, o, kChildCommands, kChildReplies);
  const std::size_t sizes = o.sizes.size(), n = o.against.empty() ? sizes : 2 * sizes;
  std::vector<Series> series(n);
  std::vector<std::vector<double>> versus(sizes);  // the other build's frame cost over this one's
  for (int r = 0; r < o.rounds; ++r) {
    const auto results = runRound(o);
    for (std::size_t t = 0; t < results[0].size(); ++t)
      for (std::size_t i = 0; i < n; ++i) {
        const TurnResult& tr = results[i][t];
        const TurnResult& ref = results[i < sizes ? 0 : sizes][t];
        Series& s = series[i];
        s.zombies = tr.zombies;
        s.frameMs.push_back(tr.frameMs);
        s.usPerZombie.push_back(tr.frameMs * 1000.0 / tr.zombies);
        s.ratio.push_back((tr.frameMs / tr.zombies) / (ref.frameMs / ref.zombies));
        if (i >= sizes) versus[i - sizes].push_back(tr.frameMs / results[i - sizes][t].frameMs);
      }
  }
  std::printf("%d rounds of %d frames in turns of %d (%d timed), sizes in turns on the same cores\n", o.rounds,
              kMeasuredFrames, o.turn, o.turn - o.skip);
  if (o.against.empty()) {
    printSeries(series, 0, sizes);
    return 0;
  }
  std::printf("this build:\n");
  printSeries(series, 0, sizes);
  std::printf("%s:\n", o.against.c_str());
  printSeries(series, sizes, sizes);
  std::printf("its frame cost over this build's, same turn: median [quartiles]\n");
  for (std::size_t i = 0; i < sizes; ++i)
    std::printf("%8d   %.3f [%.3f %.3f]\n", series[i].zombies, quantile(versus[i], 0.5), quantile(versus[i], 0.25),
                quantile(versus[i], 0.75));
}
