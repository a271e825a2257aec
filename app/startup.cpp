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

#include <cstdlib>
#endif

namespace quarn {

void choosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const bool wayland =
      qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
      qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  if (wayland) qputenv("QT_QPA_PLATFORM", "xcb");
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

}  // namespace quarn
