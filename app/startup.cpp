#include "app/startup.h"

#include <QByteArray>
#include <QImage>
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
    // A one-pixel PNG read from memory sets up the image readers the icon's
    // pictures are read with.
    static const uchar kOnePixel[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
        "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x00\x02\x00\x00\x05\x00\x01"
        "\x7a\x5e\xab\x3f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    QImage::fromData(kOnePixel, sizeof kOnePixel - 1, "PNG");
  });
}

}  // namespace quarn
