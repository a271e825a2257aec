// Times a program's start-up on an X server: starts the command and waits for
// top-level windows of given sizes to be mapped, then prints, per size, the
// milliseconds from the start of the command to its window's map. The
// program is ended afterwards (SIGTERM, then SIGKILL).
//
//   quarn-startup-probe [--timeout MS] [--wait-ms MS] --size 950x670 [--size 222x292] -- COMMAND ARGS...
//
// With --wait-ms the program is left running that long after the last
// window appeared (for idle measurements by the caller); its pid is printed
// first as "pid N".
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int usage(const char* message) {
  std::fprintf(stderr, "quarn-startup-probe: %s\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  double timeoutMs = 10000, waitMs = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage("missing value");
    if (a == "--size") {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2) return usage("bad --size");
      sizes.emplace_back(w, h);
    } else if (a == "--timeout") {
      timeoutMs = std::atof(argv[++i]);
    } else if (a == "--wait-ms") {
      waitMs = std::atof(argv[++i]);
    } else {
      return usage("unknown option");
    }
  }
  if (i >= argc || sizes.empty()) return usage("give --size and a command after --");

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return usage("no X display");
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const double t0 = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }
  std::vector<double> seen(sizes.size(), -1);
  std::size_t found = 0;
  const int fd = ConnectionNumber(dpy);
  while (found < sizes.size() && nowMs() - t0 < timeoutMs) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type != MapNotify) continue;
      XWindowAttributes wa;
      if (!XGetWindowAttributes(dpy, ev.xmap.window, &wa)) continue;
      for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (seen[k] < 0 && wa.width == sizes[k].first && wa.height == sizes[k].second) {
          seen[k] = nowMs() - t0;
          ++found;
        }
      }
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 2000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
  std::printf("pid %d\n", static_cast<int>(pid));
  for (std::size_t k = 0; k < sizes.size(); ++k)
    std::printf("%dx%d %.1f\n", sizes[k].first, sizes[k].second, seen[k]);
  std::fflush(stdout);
  if (waitMs > 0) usleep(static_cast<useconds_t>(waitMs * 1000));
  kill(pid, SIGTERM);
  for (int k = 0; k < 100; ++k) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return found == sizes.size() ? 0 : 1;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(dpy);
  return found == sizes.size() ? 0 : 1;
}
