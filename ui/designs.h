// The ten designs: their table of colours and piece sets, and the pictures
// each one is drawn with, loaded from the program's assets folder.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <array>

namespace quarn::ui {

// ---- The pictures' sizes ---------------------------------------------------------------

inline constexpr int kBackgroundWidth = 950;
inline constexpr int kBackgroundHeight = 605;
inline constexpr int kBarStripHeight = 60;
inline constexpr int kBoardPieceWidth = 45;
inline constexpr int kBoardPieceHeight = 41;
inline constexpr int kStockPieceSize = 45;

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

struct DesignPictures {
  int design = -1;
  QImage background;  // 950 x 605
  QImage bar;         // 950 x 60
  QImage boardBlack, boardWhite;                          // 45 x 41
  QImage stockBlack, stockWhite, dragBlack, dragWhite;    // 45 x 45
};

// One picture file as an RGB32 image of exactly width x height pixels: a
// missing file gives a null image, an odd-sized one is cut or padded with black.
// Every design picture is read through here.
QImage loadDesignPicture(const QString& path, int width, int height);

// Loads the pictures of a design from <assetsDir>/design<D>/{background,bar}.png and
// <assetsDir>/pieces/<SET>_{black,white}.png. On failure returns false and names the
// missing file (the pictures that did load are kept; a missing one is black, in its size).
bool loadDesignPictures(const QString& assetsDir, int design, bool plain, DesignPictures& out,
                        QString* missingFile);

}  // namespace quarn::ui
