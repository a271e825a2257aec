#include "app/startup.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quarn {

void choosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const bool wayland =
      qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
      qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  if (wayland) qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace quarn
