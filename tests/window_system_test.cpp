// Which window system the platform will open, worked out from the
// environment before the application object exists, for a given set of
// sockets that have a server listening.
#include <gtest/gtest.h>

#include <set>

#include "app/startup.h"

namespace quarn {
namespace {

// One row of the table: an environment, the sockets that answer in it, and the window system that
// must come out. Nothing here touches the real environment or a real socket, so the rows give the
// same result on any machine.
struct RouteCase {
  const char* what;
  // Rows name just the fields they set, the rest keep their defaults. Designated initializers must
  // follow the declaration order of the fields.
  PlatformEnvironment env;
  // Full socket names, compared as exact strings; a leading "@" marks an abstract socket.
  std::set<std::string> listening;
  WindowSystem expected;
};

TEST(WindowSystem, FirstReachableInQtsOrder) {
  // Display number 5 gives X5; the screen in ":5.0" is not part of the name.
  const std::string x5 = "/tmp/.X11-unix/X5";
  const RouteCase cases[] = {
      {"nothing set", {}, {}, WindowSystem::None},
      {"X server on the abstract socket", {.display = ":5"}, {"@" + x5}, WindowSystem::X11},
      {"X server on the file, screen given", {.display = ":5.0"}, {x5}, WindowSystem::X11},
      {"unix: prefix", {.display = "unix:5"}, {x5}, WindowSystem::X11},
      {"DISPLAY names a server that is not there", {.display = ":5"}, {"/tmp/.X11-unix/X6"}, WindowSystem::None},
      {"a remote X server is left to libxcb", {.display = "otherhost:0"}, {}, WindowSystem::X11},
      {"Wayland first when both answer",
       {.waylandDisplay = "wayland-1", .runtimeDir = "/run/u", .display = ":5"},
       {"/run/u/wayland-1", x5},
       WindowSystem::Wayland},
      {"a runtime folder with its separator",
       {.waylandDisplay = "wayland-1", .runtimeDir = "/run/u/"},
       {"/run/u/wayland-1"},
       WindowSystem::Wayland},
      {"a silent compositor falls back to X",
       {.waylandDisplay = "wayland-1", .runtimeDir = "/run/u", .display = ":5"},
       {x5},
       WindowSystem::X11},
      {"a Wayland session without WAYLAND_DISPLAY tries wayland-0",
       {.runtimeDir = "/run/u", .sessionType = "Wayland"},
       {"/run/u/wayland-0"},
       WindowSystem::Wayland},
      {"wayland-0 is not tried outside a Wayland session", {.runtimeDir = "/run/u"}, {"/run/u/wayland-0"},
       WindowSystem::None},
      {"a socket path needs no runtime folder", {.waylandDisplay = "/srv/w"}, {"/srv/w"}, WindowSystem::Wayland},
      {"a socket name without a runtime folder", {.waylandDisplay = "wayland-0"}, {"wayland-0"}, WindowSystem::None},
      {"a socket handed down is taken as it is", {.waylandDisplay = "wayland-0", .waylandSocket = "3"}, {},
       WindowSystem::Wayland},
      {"platform xcb does not try Wayland",
       {.platform = "xcb", .waylandDisplay = "wayland-1", .runtimeDir = "/run/u", .display = ":5"},
       {"/run/u/wayland-1"},
       WindowSystem::None},
      {"platform offscreen needs no display", {.platform = "offscreen"}, {}, WindowSystem::Other},
      {"a platform list with options, in its order",
       {.platform = "wayland-egl:option;xcb", .waylandDisplay = "wayland-1", .runtimeDir = "/run/u", .display = ":5"},
       {x5},
       WindowSystem::X11},
      {"an empty platform is Qt's own choice", {.platform = "", .display = ":5"}, {x5}, WindowSystem::X11},
  };
  for (const RouteCase& c : cases) {
    // The lambda stands in for connecting to a socket. With wayland-1, /run/u and :5 set but only
    // X5 listening, /run/u/wayland-1 is not in the set, X5 is, and the result is X11.
    // "otherhost:0" must give X11 although its set is empty.
    const WindowSystem got =
        firstReachable(displayRoutes(c.env), [&](const std::string& socket) { return c.listening.count(socket) > 0; });
    // EXPECT rather than ASSERT, so one failing row does not hide those after it; the row's text
    // tells which one failed.
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quarn
