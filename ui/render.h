// The board on screen: the rendering pass, the per-point piece cache, the
// board update, the two bars and the move trail. Plain functions over the
// window's persistent images, so the window, the tests and quarn-render all
// draw with the same code. Every per-pixel rule works on scanlines.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <optional>

#include "game/geometry.h"
#include "ui/designs.h"
#include "ui/qt_geometry.h"

class QPainter;

namespace quarn {
struct GameState;
}

namespace quarn::ui {

// The window's geometry is game/geometry.h's, in logical pixels (as Qt
// values in ui/qt_geometry.h).

// Where the lines of point p meet on the board picture (board-box pixels).
inline QPoint trailAnchor(int p) { return {quarn::kTrailAnchors[p].x, quarn::kTrailAnchors[p].y}; }

// ---- Render state ----------------------------------------------------------------------

struct RenderFlags {
  int SkipNextRender = 0;
  int LayoutFrozen = 0;
  int StockDrawnColor = -1;
  bool plain = false;
};

// The persistent images of the main window and of the off-screen cache window.
//
// They are composed at `scale` device pixels per logical pixel (1, or 2 on a
// high-resolution screen), with the device pixel ratio set to match, so a
// painter draws them at their logical size. Every per-pixel rule below works
// on the device pixels with the geometry scaled; positions that input uses
// stay logical.
struct WindowImages {
  int scale = 1;
  QImage canvas;    // the window's own picture
  // The background picture the canvas shows (its cacheKey), so that a pass
  // draws it again only when the picture is another; none yet when empty.
  std::optional<qint64> canvasBackground;
  QImage boardBox;  // Picture1
  // The side columns: their persistent picture (the darkened background) and
  // what they show (that picture with the stock on it). Picture4 is the
  // player's (left), Picture5 the computer's (right).
  QImage leftColumnBackground, rightColumnBackground;
  QImage leftColumn, rightColumn;
  QColor columnFlat;  // the flat column colour of plain mode (invalid otherwise)
  QImage titleBar, statusBar;
  // The title bar as it is at scale 1, which the colours read from the bar
  // come from at every scale (null at scale 1, where titleBar is that picture).
  QImage titleBarAt1x;
  QColor overlayColour;  // the title bar pixel (450, 15) after renderGUI
  // The cache window "Render". These are null until first used, and then
  // start black (blackOnFirstUse): the first frame needs none of them.
  QImage work;
  std::array<QImage, 24> Cache_S;  // the player's piece on point i
  std::array<QImage, 24> Cache_W;  // the computer's piece on point i
  QImage mask;  // the trail's mask canvas

  // What the persistent images hold when they are made: black; or nothing
  // yet, for images that a full rendering pass and renderGUI are about to
  // cover (every pixel of them but the canvas rows outside the background,
  // which are made black all the same); or no images are made at all yet
  // (null, to be given their pictures by assignment).
  enum class Start { Black, ToBeCovered, Unmade };
  explicit WindowImages(int scale = 1, Start start = Start::Black);
};

// The scale the window's images are composed at on a screen of the given
// device pixel ratio: 1 up to ratio 1, else 2 (drawn smoothly scaled at
// ratios between 1 and 2, and above 2).
int imageScaleFor(qreal devicePixelRatio);

// A black RGB32 image of the logical size at the scale, its device pixel ratio set.
QImage scaledImage(int width, int height, int scale);
// The same image with its pixels left as they come, for one about to be covered whole.
QImage uncoveredImage(int width, int height, int scale);

// The image, made a black image of the logical size at the scale if it is still null.
QImage& blackOnFirstUse(QImage& image, int width, int height, int scale);

// What a rendering pass did, so the window knows what to show anew.
enum class PassResult { Skipped, BoardOnly, Full };

// ---- Colour arithmetic -------------------------------------------------------------------

// Each part divided by 1.1, rounded to nearest.
QRgb darkenBy11(QRgb c);
// Each part reduced by s with a floor of 0.
QRgb subtractShade(QRgb c, int s);

// ---- Drawing ------------------------------------------------------------------------------

// The board pictures for a side: with "Color" 0 the player (side 1) is black.
const QImage& boardPieceFor(const DesignPictures& p, int color, PointValue side);
const QImage& stockPieceFor(const DesignPictures& p, int color, PointValue side);
const QImage& dragPieceFor(const DesignPictures& p, int color);

// The background onto the canvas (centred, top at the title bar container's
// bottom). Only when the canvas shows another picture (canvasBackground).
// A background read framed to the canvas's size (framedBackground) becomes
// the canvas itself, its pixels shared; any other is copied in.
void paintBackground(WindowImages& w, const DesignPictures& p);
// The board box restored to the canvas area it covers: the empty board.
void restoreBoardBox(WindowImages& w);
// The canvas over width x height pixels at a point's cell, into the board box.
void paintBackgroundOver(WindowImages& w, int point, int width, int height);
// Pass step 6: both columns' persistent pictures (darkened canvas, or flat in plain mode).
void renderColumns(WindowImages& w, const DesignPictures& p, const RenderFlags& f);
// Pass steps 7 and 8: a stock column cleared to its persistent picture with
// `pieces` pieces from y = 15, every 50 pixels; slot emptySlot (or -1) left
// out. The computer's stock sets StockDrawnColor for every piece painted.
void drawHumanStock(WindowImages& w, const DesignPictures& p, const RenderFlags& f, int color, int pieces,
                    int emptySlot = -1);
void drawComputerStock(WindowImages& w, const DesignPictures& p, RenderFlags& f, int color, int pieces);

// The rendering pass: everything but the bars. Reads the design's pictures
// and "Color"; with QuitEarly set in the game state it stops after the board.
// What a pass that ran uses up in the game state (the trail's start point
// and QuitEarly) is the game's to clear: FlowFlags::passDrawn.
PassResult RenderPass(WindowImages& w, const DesignPictures& p, RenderFlags& f, const GameState& s, int color,
                      bool dragTimerRunning);
// Cache_S and Cache_W for the design and "Color" (restores the board box first).
void RenderBoardCache(WindowImages& w, const DesignPictures& p, int color);
// The pieces of Board from the cache onto the board box; never erases. The
// piece on AnimFromPoint, and the dragged one while the drag timer runs, are left out.
void UpdateBoard(WindowImages& w, const GameState& s, bool dragTimerRunning);
// Title bar and status bar for the design, with their dark edges; sets the overlay colour.
void renderGUI(WindowImages& w, const DesignPictures& p);
// The move trail from one point to another, on the board box.
void DrawMovingLine(WindowImages& w, bool plain, int from, int to);
// The green ring around a point, in board-box coordinates: the drop ring of a
// drag and the ring around the selected piece.
void drawPointRing(QPainter& painter, int point);
// The keyboard's focus point: a ring of the same kind in a blue of its own,
// kFocusRingRadius across, inside the green one, so a selected piece under
// the focus shows both. Nothing for a point outside 0..23 (no focus shown).
inline const QColor kFocusRingColour{72, 176, 255};
inline constexpr int kFocusRingRadius = 32;
void drawFocusRing(QPainter& painter, int point);

// The title bar that colours are read from: the one composed at scale 1.
const QImage& titleBarColours(const WindowImages& w);
// The colour of the bar texts after a question is asked (inactiveSyms).
QColor inactiveSymColour(const WindowImages& w, int design);

}  // namespace quarn::ui
