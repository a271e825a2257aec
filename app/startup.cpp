#include "app/startup.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#ifdef QUARN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef QUARN_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef QUARN_HAVE_WAYLAND
#include <wayland-client.h>
#endif
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quarn {

PlatformEnvironment platformEnvironment(int argc, char** argv) {
  auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  PlatformEnvironment env{variable("QT_QPA_PLATFORM"), variable("WAYLAND_DISPLAY"), variable("WAYLAND_SOCKET"),
                          variable("XDG_RUNTIME_DIR"), variable("DISPLAY"),         variable("XDG_SESSION_TYPE")};
  // Qt takes "-platform NAME" (or "--platform NAME") over the variable.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) env.platform = argv[i + 1];
  return env;
}

bool socketAnswers(const std::string& address) {
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  const bool abstract = !address.empty() && address.front() == '@';
  const std::string path = abstract ? address.substr(1) : address;
  const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
  if (path.empty() || path.size() + offset >= sizeof(name.sun_path)) return false;
  std::memcpy(name.sun_path + offset, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  // A server whose queue of new connections is full still listens (EAGAIN).
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&name), length) == 0 || errno == EAGAIN;
  ::close(fd);
  return answers;
}

WindowSystem reachableWindowSystem(const PlatformEnvironment& env) {
  return firstReachable(displayRoutes(env), socketAnswers);
}

std::thread warmUp() {
  return std::thread([] {
#ifdef QUARN_HAVE_FONTCONFIG
    // The match Qt makes for the window's first label: the family it asks for
    // and the fallback that answers it here.
    if (FcInit()) {
      if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"))) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The matched font is discarded; what remains is the configuration and font list loaded
        // into fontconfig's process-wide state, which later matches reuse.
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
      }
    }
#endif
  });
}

WarmUpThread::WarmUpThread(void (*work)()) {
  // The calling thread asks for its Qt thread data first, so that Qt never
  // takes the warm-up's thread for the main thread.
  QThread::currentThread();
  thread_ = std::thread(work);
}

WarmUpThread::~WarmUpThread() {
  if (thread_.joinable()) thread_.join();
}

SessionBusWarmUp::SessionBusWarmUp() : WarmUpThread([] { (void)QDBusConnection::sessionBus().isConnected(); }) {}

ApplicationWarmUp::ApplicationWarmUp() : WarmUpThread([] { (void)QFontDatabase::families(); }) {}

double desktopXftDpi() {
#ifdef QUARN_HAVE_XCB
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return 0;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  double dpi = 0;
  if (!xcb_connection_has_error(connection)) {
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
    if (screen.rem > 0) {
      // The resources are a few kilobytes; 64 kB is read at most.
      const xcb_get_property_cookie_t cookie = xcb_get_property(
          connection, 0, screen.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
      if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
          dpi = xftDpiOf(std::string_view(static_cast<const char*>(xcb_get_property_value(reply)),
                                          static_cast<std::size_t>(length)));
        std::free(reply);
      }
    }
  }
  xcb_disconnect(connection);
  return dpi;
#else
  return 0;
#endif
}

#ifdef QUARN_HAVE_WAYLAND
namespace {

// The scale of the compositor's first output, which Qt makes its primary
// screen: the wl_output's scale event (version 2 on) before its done event.
struct OutputScale {
  wl_output* output = nullptr;
  int scale = 0;
};

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {}
void outputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, int32_t factor) { static_cast<OutputScale*>(data)->scale = factor; }
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

void registryGlobal(void* data, wl_registry* registry, uint32_t id, const char* interface, uint32_t version) {
  auto* first = static_cast<OutputScale*>(data);
  if (first->output || std::strcmp(interface, wl_output_interface.name) != 0 || version < 2) return;
  first->output = static_cast<wl_output*>(wl_registry_bind(registry, id, &wl_output_interface, 2));
  wl_output_add_listener(first->output, &kOutputListener, first);
}
void registryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

int waylandOutputScale() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 0;
  OutputScale first;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &first);
  // The first round trip brings the globals, the second the output's events.
  if (wl_display_roundtrip(display) >= 0 && first.output) wl_display_roundtrip(display);
  if (first.output) wl_output_destroy(first.output);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return first.scale;
}

}  // namespace
#endif

double desktopDpi(WindowSystem system) {
  switch (system) {
    case WindowSystem::X11:
      return desktopXftDpi();
    case WindowSystem::Wayland:
#ifdef QUARN_HAVE_WAYLAND
      // Qt draws a Wayland window at its output's scale; Xft.dpi is for X clients.
      if (const int scale = waylandOutputScale(); scale > 0) return 96.0 * scale;
#endif
      return 0;
    default:
      return 0;
  }
}

}  // namespace quarn
