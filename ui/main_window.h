// The game window: borderless, fixed at 950 x 670, with its own title bar and
// status bar, the two stock columns, the board box with its point targets and
// piece controls, and the floating drag piece. The widgets only show the
// prepared pictures of render.h; the game's input is wired from outside
// through the accessors and the key signals.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "base/settings.h"
#include "ui/board_control.h"
#include "ui/first_frame.h"
#include "ui/image_box.h"
#include "ui/render.h"
#include "ui/title_bar.h"

namespace quarn {
struct GameState;
}

namespace quarn::ui {

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // With a first frame composed ahead (first_frame.h), the window takes its
  // pictures and images from it when they are the ones it would compose.
  MainWindow(SettingsStore& settings, const QString& assetsDir, bool plain, FirstFrame* firstFrame = nullptr,
             QWidget* parent = nullptr);

  ui::RenderFlags& flags() { return flags_; }  // (QWidget has a RenderFlags of its own)
  WindowImages& images() { return images_; }
  const DesignPictures& pictures() const { return pictures_; }
  const QString& assetsDir() const { return assetsDir_; }
  bool plain() const { return flags_.plain; }
  // A design picture could not be loaded.
  bool picturesMissing(QString* missingFile) const;
  // "Design" and "Color" as the settings hold them now.
  int design();
  int color();
  // The design's pictures are loaded again when "Design" differs from the loaded one.
  void ensurePictures();

  // Drawing entry points; each updates the widgets that show the result.
  void RenderPass(const GameState& s);  // reads "Design"/"Color" from the settings
  void RenderBoardCache();                                      // the piece pictures for the design and colour
  void UpdateBoard(const GameState& s, bool dragTimerRunning);  // the pieces onto the board box
  void renderGUI();                                             // title bar and status bar for the design
  // Lets go of the trail mask, which only a computer's move in a game uses,
  // while the result dialog is open; the next trail makes it again. (The
  // piece cache stays: a pass between games still draws the last board.)
  void releaseGameImages();
  void inactiveSyms();                                          // dims the bar texts while a question is open
  void restoreActiveSyms();  // undoes the dimming when it is in effect
  void setActiveSyms();      // the bar texts in the design's colour (game start)
  // The start dialog's quick preview after a design step: new background on
  // the canvas, renderGUI, inactiveSyms, canvas strips copied into both columns.
  void designPreview();
  void setComputerLabelColour(const QColor& c);
  // The window's texts in English (the default) or German.
  void setLanguageEnglish(bool english);
  QColor overlayColour() const;  // the title bar pixel (450, 15) after renderGUI
  void relayout();               // the resize handler's re-layout (Timer6 restart etc.)
  void minimise();               // the minimise sign's press
  // The game state the rendering pass of Timer6 draws; without one Timer6 draws an empty board.
  void setGameState(const GameState* s) { state_ = s; }
  // Clears the game's one-shot marks after a pass over the window's game
  // state (FlowFlags::passDrawn); the game's to give.
  void setPassDrawn(std::function<void(bool skipped, bool layoutFrozen)> passDrawn) {
    passDrawn_ = std::move(passDrawn);
  }
  void setDragTimerQuery(std::function<bool()> q) { dragTimerRunning_ = std::move(q); }

  int ScreenSignature = 0;
  bool ScreenChanged = false;
  static int currentScreenSignature();

  // The widgets, for input wiring.
  BoardBox* boardBox() { return boardBox_; }                // Picture1; keyboard focus target, focus point
  QWidget* pointTarget(int p);                              // Image1(p), child of boardBox
  QWidget* pieceControl(PointValue side, int index);        // Schwarz(index) / Weiss(index)
  QWidget* stockHandle(int k);                              // Schwarz2(k), in the left column
  QWidget* floatingPiece() { return floating_; }            // Picture8
  QWidget* leftColumn() { return leftColumn_; }             // Picture4
  QWidget* rightColumn() { return rightColumn_; }           // Picture5
  QWidget* titleBarContainer() { return titleContainer_; }
  QWidget* titleBar() { return titleBar_; }
  QWidget* iconArea() { return titleBar_->iconArea(); }
  QLabel* titleText() { return titleBar_->titleText(); }
  QLabel* minimiseSign() { return titleBar_->minimiseSign(); }
  QLabel* closeSign() { return titleBar_->closeSign(); }
  QWidget* statusBar() { return statusBar_; }
  QLabel* clockLabel() { return clockLabel_; }        // Label2
  QLabel* statusLabel() { return statusLabel_; }      // Label3
  QLabel* computerLabel() { return computerLabel_; }  // Label4
  QWidget* rightFrameLine() { return frameRight_; }         // Picture12
  QTimer* timer6() { return &timer6_; }    // Timer6: the rendering pass after a resize
  QTimer* timer11() { return &timer11_; }  // Timer11: the screen watch

  // The floating piece's picture (set by the view at a game start).
  void setFloatingPicture(const QImage& img);
  // The board box, the columns and the bars show their images anew.
  void showImages();

 signals:
  // Close sign press, icon-area double-click, the window system's close. The
  // window never closes itself.
  void closeRequested();
  // The first frame has been painted (once, just after that paint).
  void firstFramePainted();
  void keyPressed(int qtKey, bool autoRepeat);
  void keyReleased(int qtKey);
  void rendered(PassResult result);  // after every rendering pass

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void buildWidgets();
  bool takeFirstFrame(FirstFrame& firstFrame);
  void applyBarColours();
  void screenWatch();
  void setSymColour(const QColor& c);
  // Shown again after a minimise: the re-layout and its rendering pass.
  void restored();

  SettingsStore& settings_;
  QString assetsDir_;
  ui::RenderFlags flags_;
  WindowImages images_;
  DesignPictures pictures_;
  bool picturesLoaded_ = false;
  QString missingFile_;
  // A first frame taken from FirstFrame: the first RenderPass and renderGUI
  // find their work done when they are asked for exactly what it holds.
  std::unique_ptr<ComposedFrame> composed_;
  int composedColour_ = -1, composedDesign_ = -1;
  bool composedBars_ = false;
  bool wholeIcon_ = false;  // the icon's larger sizes are set (after the first paint)
  const GameState* state_ = nullptr;
  std::function<void(bool, bool)> passDrawn_;
  std::function<bool()> dragTimerRunning_;
  bool symsInactive_ = false;
  bool minimiseAsked_ = false;  // minimised by the sign and not shown again yet
  QImage floatingImage_;

  ImageBox* canvas_ = nullptr;
  QWidget* titleContainer_ = nullptr;
  TitleBar* titleBar_ = nullptr;
  ImageBox* statusBar_ = nullptr;
  QLabel* clockLabel_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* computerLabel_ = nullptr;
  BoardBox* boardBox_ = nullptr;
  ImageBox* leftColumn_ = nullptr;
  ImageBox* rightColumn_ = nullptr;
  ImageBox* floating_ = nullptr;
  QWidget* frameLeft_ = nullptr;
  QWidget* frameRight_ = nullptr;
  QWidget* frameBottom_ = nullptr;
  QWidget* frameStatusEnd_ = nullptr;
  std::array<QWidget*, kPoints> pointTargets_{};
  std::array<QWidget*, kPiecesPerSide> humanPieces_{};
  std::array<QWidget*, kPiecesPerSide> computerPieces_{};
  std::array<QWidget*, kPiecesPerSide> stockHandles_{};
  QTimer timer6_;   // Timer6: one rendering pass, 500 ms after the last re-layout
  QTimer timer11_;  // Timer11: every 3 s, checks whether the screen changed
};

}  // namespace quarn::ui
