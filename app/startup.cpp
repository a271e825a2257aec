#include "app/startup.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef QUARN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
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

}  // namespace quarn
