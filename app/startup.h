// The start-up helpers: the program folder, the player's profile folder from
// the environment, the single-instance guard with its minute stamp, and the
// look, before the application object exists, at whether any window system
// can be reached. The helpers declared inline here are plain C++, so the
// core tests check them too.
#pragma once

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/profile.h"
#include "base/settings.h"

namespace quarn {

// The folder with a separator at its end.
inline std::string withTrailingSeparator(std::string folder, char separator = '/') {
  if (folder.empty() || folder.back() != separator) folder += separator;
  return folder;
}

// The rest of the first of the environment entries ("name=value", the first
// 255 looked at) whose name is `name` without regard to case; found tells
// whether there was one.
inline std::string environmentValue(const std::vector<std::string>& environment, std::string_view name,
                                    bool* found) {
  const std::size_t n = std::min<std::size_t>(environment.size(), 255);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& e = environment[i];
    if (e.size() <= name.size() || e[name.size()] != '=') continue;
    const bool same = std::equal(name.begin(), name.end(), e.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (same) {
      *found = true;
      return e.substr(name.size() + 1);
    }
  }
  *found = false;
  return {};
}

// The home-path scan: the system root is the first two characters of
// appFolder followed by "\Windows\", or the first "SystemRoot=" entry; the
// home folder is the first "HomePath=" entry (empty without one), with the
// system root's drive put in front when it begins with a backslash. The
// profile folder is the home folder + "Quarn\".
inline std::string homePathProfileFolder(const std::vector<std::string>& environment, const std::string& appFolder) {
  bool found = false;
  std::string systemRoot = environmentValue(environment, "systemroot", &found);
  if (!found) systemRoot = appFolder.substr(0, 2) + "\\Windows\\";
  systemRoot = withTrailingSeparator(systemRoot, '\\');
  std::string home = environmentValue(environment, "homepath", &found);
  // A home path without its drive lies on the system's drive; none at all
  // is the root of the current drive.
  if (!home.empty() && home[0] == '\\') home = systemRoot.substr(0, 2) + home;
  return withTrailingSeparator(home, '\\') + "Quarn\\";
}

// This platform's scan: the first "HOME=" entry is the home folder; the
// profile folder is $HOME/Quarn/ ("/Quarn/" without one).
inline std::string homeProfileFolder(const std::vector<std::string>& environment) {
  bool found = false;
  return withTrailingSeparator(environmentValue(environment, "home", &found)) + "Quarn/";
}

// The scan of the platform the program runs on.
inline std::string profileFolderFromEnvironment(const std::vector<std::string>& environment,
                                                const std::string& appFolder) {
#ifdef _WIN32
  return homePathProfileFolder(environment, appFolder);
#else
  (void)appFolder;
  return homeProfileFolder(environment);
#endif
}

// The single-instance guard. "Temporary" "timestamp" holds the date text and
// hour and minute of the last refresh of a running copy.
class InstanceGuard {
 public:
  explicit InstanceGuard(SettingsStore& settings) : settings_(settings) {}
  // False when another copy has refreshed the stamp within this minute: the
  // program then ends at once, having written nothing. Otherwise the stamp
  // is written.
  bool claim(const LocalDateTime& now) {
    if (taken(now)) return false;
    settings_.write(settings::kTimestamp, minuteStamp(now));
    return true;
  }
  // Another copy has refreshed the stamp within this minute (nothing is written).
  bool taken(const LocalDateTime& now) {
    return settings_.read(settings::kTimestamp).value_or("") == minuteStamp(now);
  }
  // The stamp written: once the window's first frame is shown, then by
  // Timer7 every second.
  void refresh(const LocalDateTime& now) { settings_.write(settings::kTimestamp, minuteStamp(now)); }
  // The exit routine: a new start is allowed at once.
  void release() { settings_.write(settings::kTimestamp, ""); }

 private:
  SettingsStore& settings_;
};

// The Xft.dpi of the X resources text the desktop puts on the root window
// ("name:\tvalue" lines, as xrdb writes them), or 0 when it sets none or no
// positive number. Qt reads the same entry for the screen's logical dots per
// inch, which sets the device pixel ratio.
inline double xftDpiOf(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kName.size()) != kName) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double value = 0;
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) {
      value = value * 10 + (line[digits] - '0');
      if (value > 1e6) return 0;
      ++digits;
    }
    return digits > 0 ? value : 0;
  }
  return 0;
}

// The desktop's Xft.dpi, read over a short connection of its own to the X
// display in DISPLAY, before the application object exists; 0 when there is
// none or no display answers. One round trip: call it on a thread.
double desktopXftDpi();

// The window systems Qt's platform can open, and where each one listens.
enum class WindowSystem { None, Wayland, X11, Other };

// What the platform choice reads: QT_QPA_PLATFORM (or a -platform argument,
// which wins), WAYLAND_DISPLAY, WAYLAND_SOCKET, XDG_RUNTIME_DIR, DISPLAY and
// XDG_SESSION_TYPE; nullopt for a variable that is not set.
struct PlatformEnvironment {
  std::optional<std::string> platform{}, waylandDisplay{}, waylandSocket{}, runtimeDir{}, display{}, sessionType{};
};

// One window system the platform will try, in Qt's order, with the Unix
// sockets it connects to (one answering is enough; "@name" is an abstract
// socket). `unchecked`: one this look cannot try cheaply (offscreen, a
// remote X server, a Wayland socket handed down), taken as reachable.
struct DisplayRoute {
  WindowSystem system = WindowSystem::None;
  std::vector<std::string> sockets;
  bool unchecked = false;
};

// The Wayland compositor's socket as libwayland finds it: WAYLAND_DISPLAY
// ("wayland-0" when unset) below XDG_RUNTIME_DIR, or as it is when it is a
// path; none without a runtime folder for a name.
inline DisplayRoute waylandRoute(const PlatformEnvironment& env) {
  DisplayRoute route{WindowSystem::Wayland, {}, env.waylandSocket.has_value()};
  const std::string name = env.waylandDisplay.value_or("wayland-0");
  if (!name.empty() && name.front() == '/')
    route.sockets.push_back(name);
  else if (env.runtimeDir && !env.runtimeDir->empty())
    route.sockets.push_back(withTrailingSeparator(*env.runtimeDir) + name);
  return route;
}

// The X server's sockets for a local DISPLAY (":N", ":N.S", "unix:N"): the
// abstract one libxcb tries first and the file; a display on another host
// is not tried. None without DISPLAY.
inline DisplayRoute x11Route(const PlatformEnvironment& env) {
  DisplayRoute route{WindowSystem::X11, {}, false};
  if (!env.display || env.display->empty()) return route;
  std::string_view d = *env.display;
  const std::size_t colon = d.rfind(':');
  const std::string_view host = colon == std::string_view::npos ? d : d.substr(0, colon);
  if (colon == std::string_view::npos || !(host.empty() || host == "unix")) {
    route.unchecked = true;
    return route;
  }
  std::string_view number = d.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    route.unchecked = true;  // a form of DISPLAY this look does not know: left to libxcb
    return route;
  }
  const std::string file = "/tmp/.X11-unix/X" + std::string(number);
  route.sockets = {"@" + file, file};
  return route;
}

// The window systems in the order Qt tries them: the platforms of the
// platform list ("wayland;xcb", each perhaps with ":options") when one is
// given, otherwise Wayland when WAYLAND_DISPLAY is set or the session is a
// Wayland one, then X11.
inline std::vector<DisplayRoute> displayRoutes(const PlatformEnvironment& env) {
  std::vector<DisplayRoute> routes;
  if (env.platform && !env.platform->empty()) {
    std::string_view list = *env.platform;
    while (!list.empty()) {
      const std::size_t end = std::min(list.find(';'), list.size());
      std::string_view name = list.substr(0, end);
      list.remove_prefix(std::min(end + 1, list.size()));
      name = name.substr(0, name.find(':'));
      if (name.empty()) continue;
      if (name.substr(0, 7) == "wayland")
        routes.push_back(waylandRoute(env));
      else if (name == "xcb")
        routes.push_back(x11Route(env));
      else
        routes.push_back({WindowSystem::Other, {}, true});
    }
    return routes;
  }
  std::string session = env.sessionType.value_or("");
  std::transform(session.begin(), session.end(), session.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (env.waylandDisplay || session == "wayland") routes.push_back(waylandRoute(env));
  routes.push_back(x11Route(env));
  return routes;
}

// The first window system of `routes` that is unchecked or has a socket for
// which `answers` is true; None when there is none.
template <typename Answers>
WindowSystem firstReachable(const std::vector<DisplayRoute>& routes, Answers&& answers) {
  for (const DisplayRoute& route : routes) {
    if (route.unchecked) return route.system;
    for (const std::string& socket : route.sockets)
      if (answers(socket)) return route.system;
  }
  return WindowSystem::None;
}

// The one line standard error gets when no window system can be reached.
inline std::string noWindowSystemMessage(const PlatformEnvironment& env) {
  auto named = [](const char* variable, const std::optional<std::string>& value) {
    return std::string(variable) + (value ? "=" + *value : " unset");
  };
  std::string line = "quarn: no window system to show the game on: no Wayland compositor or X server answers (" +
                     named("WAYLAND_DISPLAY", env.waylandDisplay) + ", " + named("DISPLAY", env.display);
  if (env.platform) line += ", platform " + *env.platform;
  return line + ")";
}

// The environment and the -platform argument of this process.
PlatformEnvironment platformEnvironment(int argc, char** argv);

// Whether a Unix socket (an "@" first: an abstract one) has a server
// listening; a connection is opened and closed at once, without a word.
bool socketAnswers(const std::string& address);

// The window system Qt's platform will open, found with no more than a
// socket connection or two: call before the application object is made,
// whose constructor aborts the program when it can open none.
WindowSystem reachableWindowSystem(const PlatformEnvironment& env);

// The dots per inch of the desktop the game will show on (96 times its
// scale), for the first frame composed ahead: on X11 the desktop's Xft.dpi,
// on Wayland the compositor's output scale; 0 when unknown. One or two
// round trips: call it on a thread.
double desktopDpi(WindowSystem system);

// Starts, on a thread of its own, the work of the first font match (the
// fonts' index and configuration) while Qt connects to the display, before a
// QFont or a window can exist. (The first picture reads, which set up the
// image readers, are the icon's, on the first frame's threads.) Join the
// thread before the first window is built.
std::thread warmUp();

// A warm-up that runs on a thread of its own from the object's making; the
// object's end waits for it.
class WarmUpThread {
 public:
  explicit WarmUpThread(void (*work)());
  ~WarmUpThread();
  WarmUpThread(const WarmUpThread&) = delete;
  WarmUpThread& operator=(const WarmUpThread&) = delete;

 private:
  std::thread thread_;
};

// Made before the application object, it connects to the desktop's session
// bus. Qt's accessibility bridge asks for that connection when the window's
// first label gets its text, and Qt keeps the connection it made first (or
// the failure to make one) for the whole program, so the window no longer
// waits for it there. Without a session bus libdbus tries to launch one
// (dbus-launch), which forks the program: done here, the fork is of a
// program that has not loaded Qt's platform yet, and it runs beside the
// application object.
struct SessionBusWarmUp : WarmUpThread {
  SessionBusWarmUp();
};

// Made right after the application object, while the main thread builds the
// window, it fills Qt's font database: the database is read in full at the
// first font's use, which would otherwise be the window's first label. Make
// it after the application object, so that it ends first.
struct ApplicationWarmUp : WarmUpThread {
  ApplicationWarmUp();
};

}  // namespace quarn
