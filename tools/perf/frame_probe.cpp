// Times a program's first complete frame on an X server. Starts the command,
// follows its top-level window of the given size from its creation, and grabs
// the window on every XDamage event. The frame the window settles on is the
// --reference picture (a binary PPM of the window's size, for example the
// game's picture drawn off screen by quarn-render) or else the grab taken
// --settle-ms after the map; the first complete frame is the first grab whose
// pixels equal it (inside the --compare rectangles, or the whole window
// without them). Every grab before that one must be blank (one
// colour) — a different picture shown first would be a half-drawn or
// wrong frame, and is counted. Prints, in milliseconds from the command's
// start:
//
//   pid N
//   map MS                  the window's MapNotify
//   frame MS                the first grab equal to the settled frame (-1: none)
//   earlier_different K     non-blank grabs before it that differ from it
//   grabs N                 grabs taken up to the settled one
//   grab_ms MS              the longest single grab (the figures' resolution)
//   dialog MS               when a --dialog sized window was mapped, or a rectangle of that
//                           size inside the window was drawn after the frame (-1: none), when asked
//
//   quarn-frame-probe [--timeout MS] [--settle-ms MS | --reference FILE.ppm] [--dialog WxH]
//                     [--compare X,Y,W,H]... [--dump DIR] --size WxH -- COMMAND ARGS...
//
// A grab's time is the moment its request was sent: the pixels it shows were
// on the window at that moment or later. --dump writes every grab as a PPM
// file, for looking at what was on the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int usage(const char* message) {
  std::fprintf(stderr, "quarn-frame-probe: %s\n", message);
  return 2;
}

struct Rect {
  int x, y, w, h;
};

// One grab: its time and the pixels of the compared rectangles, row by row.
struct Grab {
  double ms = 0;
  std::vector<std::uint32_t> pixels;
  bool blank = true;  // every compared pixel has one colour
};

// A window-sized image in memory shared with the X server, so that a grab
// costs no copy through the connection; null without MIT-SHM.
struct SharedImage {
  XImage* image = nullptr;
  XShmSegmentInfo info{};
  SharedImage(Display* dpy, int width, int height) {
    if (!XShmQueryExtension(dpy)) return;
    const int screen = DefaultScreen(dpy);
    image = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, nullptr, &info,
                            width, height);
    if (!image) return;
    info.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(info.shmid >= 0 ? shmat(info.shmid, nullptr, 0) : nullptr);
    info.readOnly = False;
    if (info.shmid >= 0) shmctl(info.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    if (!image->data || image->data == reinterpret_cast<char*>(-1) || !XShmAttach(dpy, &info)) {
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
    }
    XSync(dpy, False);
  }
};

Grab grabWindow(Display* dpy, Window win, int width, int height, const std::vector<Rect>& compare, double t0,
                const std::string& dumpDir, int index, double* longest, SharedImage& shared) {
  Grab g;
  const double start = nowMs();
  g.ms = start - t0;
  XImage* img = nullptr;
  if (shared.image && XShmGetImage(dpy, win, shared.image, 0, 0, AllPlanes))
    img = shared.image;
  else
    img = XGetImage(dpy, win, 0, 0, width, height, AllPlanes, ZPixmap);
  *longest = std::max(*longest, nowMs() - start);
  if (!img) return g;
  const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
  for (const Rect& r : compare)
    for (int y = r.y; y < r.y + r.h && y < height; ++y) {
      const int x1 = std::min(r.x + r.w, width);
      if (direct) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(img->data + std::size_t(y) * img->bytes_per_line);
        for (int x = r.x; x < x1; ++x) g.pixels.push_back(line[x] & 0xFFFFFF);
      } else {
        for (int x = r.x; x < x1; ++x) g.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF));
      }
    }
  for (std::uint32_t p : g.pixels)
    if (p != g.pixels.front()) {
      g.blank = false;
      break;
    }
  if (!dumpDir.empty()) {
    char name[64];
    std::snprintf(name, sizeof name, "/grab%03d_%07.1fms.ppm", index, g.ms);
    if (FILE* f = std::fopen((dumpDir + name).c_str(), "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", width, height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned long p = XGetPixel(img, x, y);
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                        static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, f);
        }
      std::fclose(f);
    }
  }
  if (img != shared.image) XDestroyImage(img);
  return g;
}

// The compared pixels of a binary PPM picture of the given size; empty when
// the file cannot be read or has another size.
std::vector<std::uint32_t> readReference(const std::string& path, int width, int height,
                                         const std::vector<Rect>& compare) {
  std::vector<std::uint32_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  int w = 0, h = 0, maxval = 0;
  const bool header = std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) == 3 && std::fgetc(f) != EOF;
  std::vector<unsigned char> rgb(std::size_t(std::max(w, 0)) * std::max(h, 0) * 3);
  const bool ok = header && w == width && h == height && maxval == 255 &&
                  std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
  std::fclose(f);
  if (!ok) return out;
  for (const Rect& r : compare)
    for (int y = r.y; y < r.y + r.h && y < height; ++y)
      for (int x = r.x; x < std::min(r.x + r.w, width); ++x) {
        const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
        out.push_back((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
      }
  return out;
}

bool parseSize(const char* s, int& w, int& h) { return std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, dialogW = 0, dialogH = 0;
  double timeoutMs = 15000, settleMs = 2000;
  std::vector<Rect> compare;
  std::string dumpDir, referencePath;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage("missing value");
    const char* v = argv[++i];
    if (a == "--size") {
      if (!parseSize(v, width, height)) return usage("bad --size");
    } else if (a == "--dialog") {
      if (!parseSize(v, dialogW, dialogH)) return usage("bad --dialog");
    } else if (a == "--compare") {
      Rect r{};
      if (std::sscanf(v, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0)
        return usage("bad --compare");
      compare.push_back(r);
    } else if (a == "--timeout") {
      timeoutMs = std::atof(v);
    } else if (a == "--settle-ms") {
      settleMs = std::atof(v);
    } else if (a == "--reference") {
      referencePath = v;
    } else if (a == "--dump") {
      dumpDir = v;
    } else {
      return usage("unknown option");
    }
  }
  if (i >= argc || width == 0) return usage("give --size and a command after --");
  if (compare.empty()) compare.push_back({0, 0, width, height});
  std::vector<std::uint32_t> reference;
  if (!referencePath.empty()) {
    reference = readReference(referencePath, width, height, compare);
    if (reference.empty()) return usage("the reference is no binary PPM of the window's size");
  }

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return usage("no X display");
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) return usage("the X server has no DAMAGE extension");
  const Window root = DefaultRootWindow(dpy);
  SharedImage shared(dpy, width, height);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const double t0 = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }
  Window win = 0;
  Damage damage = 0;
  double mapMs = -1, dialogMs = -1, longestGrab = 0;
  // After the frame: every rectangle drawn into the window, to see a dialog
  // that opens inside it (a child widget has no window of its own to map).
  Damage drawn = 0;
  std::vector<Grab> grabs;
  bool settled = false;
  const int fd = ConnectionNumber(dpy);
  auto dialogPending = [&] { return dialogW > 0 && dialogMs < 0; };
  bool damaged = false;  // damage reported and not yet grabbed (kept until the map)
  while (nowMs() - t0 < timeoutMs && (!settled || dialogPending())) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == CreateNotify) {
        // Followed from its creation, so that no drawing before the map is missed.
        if (!win && ev.xcreatewindow.width == width && ev.xcreatewindow.height == height &&
            ev.xcreatewindow.parent == root) {
          win = ev.xcreatewindow.window;
          damage = XDamageCreate(dpy, win, XDamageReportNonEmpty);
        }
      } else if (ev.type == MapNotify) {
        XWindowAttributes wa;
        if (!XGetWindowAttributes(dpy, ev.xmap.window, &wa)) continue;
        const double t = nowMs() - t0;
        if (mapMs < 0 && wa.width == width && wa.height == height && (!win || win == ev.xmap.window)) {
          mapMs = t;
          if (!win) {
            win = ev.xmap.window;
            damage = XDamageCreate(dpy, win, XDamageReportNonEmpty);
            damaged = true;  // whatever was drawn before the damage object existed
          }
        } else if (dialogPending() && wa.width == dialogW && wa.height == dialogH) {
          dialogMs = t;
        }
      } else if (ev.type == damageEvent + XDamageNotify) {
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
        if (drawn && d.damage == drawn) {
          if (dialogPending() && d.area.width == dialogW && d.area.height == dialogH) dialogMs = nowMs() - t0;
        } else if (damage) {
          damaged = true;
        }
      }
    }
    if (settled && dialogPending() && !drawn) drawn = XDamageCreate(dpy, win, XDamageReportRawRectangles);
    if (mapMs >= 0 && !settled) {
      if (reference.empty() && nowMs() - t0 >= mapMs + settleMs) {
        XDamageSubtract(dpy, damage, None, None);
        grabs.push_back(grabWindow(dpy, win, width, height, compare, t0, dumpDir, int(grabs.size()), &longestGrab, shared));
        settled = true;
        continue;
      }
      if (damaged) {
        damaged = false;
        XDamageSubtract(dpy, damage, None, None);
        grabs.push_back(grabWindow(dpy, win, width, height, compare, t0, dumpDir, int(grabs.size()), &longestGrab, shared));
        if (!reference.empty() && grabs.back().pixels == reference) settled = true;
        continue;
      }
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 1000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }

  double frameMs = -1;
  int earlierDifferent = 0;
  if (settled) {
    const std::vector<std::uint32_t>& last = reference.empty() ? grabs.back().pixels : reference;
    for (const Grab& g : grabs) {
      if (g.pixels == last) {
        frameMs = g.ms;
        break;
      }
      if (!g.blank) ++earlierDifferent;
    }
  }
  std::printf("pid %d\n", static_cast<int>(pid));
  std::printf("map %.1f\n", mapMs);
  std::printf("frame %.1f\n", frameMs);
  std::printf("earlier_different %d\n", earlierDifferent);
  std::printf("grabs %zu\n", grabs.size());
  std::printf("grab_ms %.1f\n", longestGrab);
  if (dialogW > 0) std::printf("dialog %.1f\n", dialogMs);
  std::fflush(stdout);
  if (drawn) XDamageDestroy(dpy, drawn);
  if (damage) XDamageDestroy(dpy, damage);
  XSync(dpy, False);
  kill(pid, SIGTERM);
  bool ended = false;
  for (int k = 0; k < 100 && !ended; ++k) {
    ended = waitpid(pid, nullptr, WNOHANG) == pid;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(dpy);
  return frameMs >= 0 ? 0 : 1;
}
