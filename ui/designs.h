// The ten designs: their table of colours and piece sets, and the pictures
// each one is drawn with, loaded from the program's assets folder.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "game/geometry.h"

namespace quarn::ui {

// The pictures' logical sizes are game/geometry.h's (kBackgroundWidth, ...).

// ---- The design table --------------------------------------------------------------------

struct DesignColours {
  QColor titleText, frameLine, computerLabel;
  char boardSet = 'A', stockSet = 'P', dragSet = 'U';
};

// The ten designs in their order of the design cycle.
inline constexpr std::array<int, 10> kDesigns{0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
bool isDesign(int design);

// The design table, as data. An unknown design reads as design 3.
DesignColours designColours(int design, bool plain);

// ---- Pictures ---------------------------------------------------------------------------------

// A design's pictures at `scale` device pixels per logical pixel (sizes below
// are logical), with their device pixel ratio set to the scale.
struct DesignPictures {
  int design = -1;
  int scale = 1;
  QImage background;  // 950 x 605
  // The background inside black rows to the window's size (950 x 670): the
  // canvas as paintBackground leaves it, which a canvas takes over whole,
  // sharing its pixels. `background` is its middle rows, sharing them too.
  // Null where the background was not read from its raw file.
  QImage framedBackground;
  QImage bar;         // 950 x 60
  QImage boardBlack, boardWhite;                          // 45 x 41
  QImage stockBlack, stockWhite, dragBlack, dragWhite;    // 45 x 45
  // At a scale above 1, the same design at scale 1: colours that the game
  // reads from a picture's pixels come from there at every scale.
  std::shared_ptr<const DesignPictures> at1x;
};

// The pictures that colours are read from: the scale-1 set.
inline const DesignPictures& colourSource(const DesignPictures& p) { return p.at1x ? *p.at1x : p; }

// One picture file as an RGB32 image of exactly width x height pixels: a
// missing file gives a null image, an odd-sized one is cut or padded with black.
// Every design picture is read through here.
QImage loadDesignPicture(const QString& path, int width, int height);

// Loads the pictures of a design from <assetsDir>/design<D>/{background,bar}.png and
// <assetsDir>/pieces/<SET>_{black,white}.png. On failure returns false and names the
// missing file (the pictures that did load are kept; a missing one is black, in its size).
// At scale 2 each picture is read from NAME@2x.png beside NAME.png, and the
// scale-1 set is loaded too (at1x).
bool loadDesignPictures(const QString& assetsDir, int design, bool plain, DesignPictures& out,
                        QString* missingFile, int scale = 1);

// The program icon's picture files, <assetsDir>/icon/quarn_<SIZE>.png, of the
// sizes up to `largest`, smallest first. At a scale above 1 each is followed
// by its quarn_<SIZE>@2x.png where there is one: the files an icon made with
// QIcon::addFile holds on a screen of a ratio above 1.
QStringList iconPictureFiles(const QString& assetsDir, int largest, int scale);

// One of those files' pictures: from the raw file beside it (NAME.qraw) where
// there is one, so that Qt's PNG reader (which would first load its image
// format plugins) is not needed, else from the PNG. An @2x picture has a device
// pixel ratio of 2 either way.
QImage loadIconPicture(const QString& pngPath);

// The picture at twice its size, each pixel a 2 x 2 block. Only a stand-in for
// a missing @2x picture: the art tool draws the real ones at twice the density.
QImage pixelDoubled(const QImage& image);

}  // namespace quarn::ui
