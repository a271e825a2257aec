// The game window's frame: its title bar (title_bar.cpp) and status bar,
// frame lines, stock columns, board box and floating piece; the close
// request, re-layout and the screen watch.
#include "ui/main_window.h"

#include "game/game_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <utility>

#include "game/texts.h"
#include "ui/board_control.h"
#include "ui/qt_geometry.h"

namespace quarn::ui {

namespace {

void setTextColour(QLabel* label, const QColor& c) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, c);
  label->setPalette(pal);
}

void setFlat(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// The colour of the bar texts while nothing dims them.
QColor activeSymColourOf(int design) {
  return (design == 0 || design == 9 || design == 99) ? QColor(24, 24, 24) : QColor(248, 248, 242);
}

// The program icon from its picture files of the sizes up to `largest`
// (QIcon adds the @2x file beside each on a screen of a ratio above 1).
QIcon programIcon(const QString& assetsDir, int largest = 1 << 16) {
  QIcon icon;
  for (const QString& file : iconPictureFiles(assetsDir, largest, 1)) icon.addFile(file);
  return icon;
}

// The same icon from pictures already read.
QIcon iconOf(const std::vector<QImage>& pictures) {
  QIcon icon;
  for (const QImage& picture : pictures) icon.addPixmap(QPixmap::fromImage(picture));
  return icon;
}

}  // namespace

MainWindow::MainWindow(SettingsStore& settings, const QString& assetsDir, bool plain, FirstFrame* firstFrame,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      settings_(settings),
      assetsDir_(assetsDir),
      images_(1, WindowImages::Start::Unmade) {
  flags_.plain = plain;
  setWindowTitle(QStringLiteral("Quarn"));
  // The icon's small sizes, read ahead with the first frame when there is
  // one for the scale this window draws at.
  const std::vector<QImage> iconPictures = firstFrame && firstFrame->key().scale == imageScaleFor(devicePixelRatioF())
                                               ? firstFrame->takeIconPictures()
                                               : std::vector<QImage>{};
  setWindowIcon(iconPictures.empty() ? programIcon(assetsDir_, kFirstIconSizes) : iconOf(iconPictures));
  resize(kWindowWidth, kWindowHeight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  buildWidgets();
  if (!firstFrame || !takeFirstFrame(*firstFrame)) images_ = WindowImages(imageScaleFor(devicePixelRatioF()));
  ensurePictures();
  ScreenSignature = currentScreenSignature();

  timer6_.setSingleShot(true);
  timer6_.setInterval(500);
  connect(&timer6_, &QTimer::timeout, this, [this] {
    if (state_) {
      RenderPass(*state_);
    } else {
      GameState empty;
      RenderPass(empty);
    }
  });
  timer11_.setInterval(3000);
  connect(&timer11_, &QTimer::timeout, this, &MainWindow::screenWatch);
  timer11_.start();
}

void MainWindow::buildWidgets() {
  canvas_ = new ImageBox(this);
  canvas_->setGeometry(0, 0, kWindowWidth, kWindowHeight);
  canvas_->setImage(&images_.canvas);

  titleContainer_ = new QWidget(this);
  titleContainer_->setGeometry(0, 0, kWindowWidth, kTitleContainerHeight);
  titleBar_ = new TitleBar(windowIcon(), titleContainer_);
  titleBar_->setGeometry(kTitleBarLeft, kTitleBarTop, kTitleBarWidth, kTitleBarHeight);
  titleBar_->setImage(&images_.titleBar);
  connect(titleBar_, &TitleBar::closeRequested, this, &MainWindow::closeRequested);
  connect(titleBar_, &TitleBar::keysToBoard, this, [this] { boardBox_->setFocus(Qt::MouseFocusReason); });
  connect(titleBar_, &TitleBar::minimiseRequested, this, &MainWindow::minimise);

  statusBar_ = new ImageBox(this);
  statusBar_->setGeometry(0, kStatusBarTop, kStatusBarWidth, kStatusBarHeight);
  statusBar_->setImage(&images_.statusBar);
  clockLabel_ = new QLabel(QStringLiteral("0:00"), statusBar_);
  clockLabel_->setGeometry(8, 8, 34, 14);
  clockLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  clockLabel_->setFont(statusFont());
  statusLabel_ = new QLabel(statusBar_);
  statusLabel_->setGeometry(48, 8, kStatusBarWidth - 48 - 8, 14);
  statusLabel_->setFont(statusFont());

  leftColumn_ = new ImageBox(this);
  leftColumn_->setGeometry(kLeftColumnLeft, kColumnTop, kColumnWidth, kColumnHeight);
  leftColumn_->setImage(&images_.leftColumn);
  rightColumn_ = new ImageBox(this);
  rightColumn_->setGeometry(kRightColumnLeft, kColumnTop, kColumnWidth, kColumnHeight);
  rightColumn_->setImage(&images_.rightColumn);
  for (int k = 0; k < kPiecesPerSide; ++k) {
    auto* handle = new BoardControl(BoardControl::Role::Stock, k, leftColumn_);
    handle->setGeometry(kStockHandleLeft, stockHandleTop(k), kStockHandleSize, kStockHandleSize);
    handle->hide();
    stockHandles_[k] = handle;
  }

  boardBox_ = new BoardBox(this);
  boardBox_->setGeometry(kBoardBoxRect);
  boardBox_->setImage(&images_.boardBox);
  boardBox_->setFocusPolicy(Qt::StrongFocus);
  // The selected piece wears the drop ring's ring, except while it is
  // dragged; the keyboard's focus point its own ring. Both are painted over
  // the board box's image, never into it.
  boardBox_->setPaintOver([this](QPainter& painter) {
    if (state_ && isPoint(state_->SelectedPoint)) {
      const bool dragged =
          state_->SelectedPoint == state_->DragFromPoint && dragTimerRunning_ && dragTimerRunning_();
      if (!dragged) drawPointRing(painter, state_->SelectedPoint);
    }
    drawFocusRing(painter, boardBox_->focusPoint());
  });
  for (int p = 0; p < kPoints; ++p) {
    auto* target = new BoardControl(BoardControl::Role::Point, p, boardBox_);
    target->setGeometry(cellRect(p));
    pointTargets_[p] = target;
  }
  for (int i = 0; i < kPiecesPerSide; ++i) {
    humanPieces_[i] = new BoardControl(BoardControl::Role::Schwarz, i, boardBox_);
    computerPieces_[i] = new BoardControl(BoardControl::Role::Weiss, i, boardBox_);
    for (QWidget* c : {humanPieces_[i], computerPieces_[i]}) {
      c->setGeometry(0, 0, kPieceControlSize, kPieceControlSize);
      c->hide();
    }
  }

  // These boxes show opaque images of their own size: the canvas and the
  // window under them need not be painted first.
  for (ImageBox* box : {canvas_, static_cast<ImageBox*>(titleBar_), statusBar_, leftColumn_, rightColumn_, static_cast<ImageBox*>(boardBox_)})
    box->setCoversItself();
  // Once the first frame is painted, the window on the desktop gets the
  // icon's larger sizes. They go to the native window alone: the widget keeps
  // the small sizes, which the dialogs take over, so showing a dialog does
  // not send the large pictures to the display again.
  canvas_->setPaintOver([this](QPainter&) {
    if (std::exchange(wholeIcon_, true)) return;
    QTimer::singleShot(0, this, [this] {
      if (QWindow* window = windowHandle()) window->setIcon(programIcon(assetsDir_));
      emit firstFramePainted();
    });
  });

  // The frame lines: left, right, below the status bar and at its right end.
  frameLeft_ = new QWidget(this);
  frameLeft_->setGeometry(0, 0, 1, kWindowHeight);
  frameRight_ = new QWidget(this);
  frameRight_->setGeometry(kWindowWidth - 1, 0, 1, kWindowHeight);
  frameBottom_ = new QWidget(this);
  frameBottom_->setGeometry(0, kWindowHeight - 1, kWindowWidth, 1);
  frameStatusEnd_ = new QWidget(this);
  frameStatusEnd_->setGeometry(kWindowWidth - 1, kStatusBarTop, 1, kStatusBarHeight);

  computerLabel_ = new QLabel(this);
  computerLabel_->setFont(computerLabelFont());
  computerLabel_->setAlignment(Qt::AlignCenter);
  // Between the title bar and the board box, centred over the board.
  computerLabel_->setGeometry(kBoardBoxLeft, kTitleContainerHeight + 22, kBoardBoxWidth, 20);
  computerLabel_->hide();
  setLanguageEnglish(true);

  floating_ = new ImageBox(this);
  const int floatingSize = flags_.plain ? kStockPieceSize : kFloatingPieceSize;
  floating_->setGeometry(0, 0, floatingSize, floatingSize);
  floating_->setAttribute(Qt::WA_TransparentForMouseEvents);
  floating_->hide();

  for (QWidget* w : {static_cast<QWidget*>(statusBar_), static_cast<QWidget*>(clockLabel_),
                     static_cast<QWidget*>(leftColumn_), static_cast<QWidget*>(rightColumn_)})
    w->installEventFilter(this);
}

bool MainWindow::takeFirstFrame(FirstFrame& firstFrame) {
  const int d = design();
  const FirstFrameKey wanted{assetsDir_, isDesign(d) ? d : 3, flags_.plain, color(),
                             imageScaleFor(devicePixelRatioF())};
  if (!(firstFrame.key() == wanted)) return false;
  std::unique_ptr<ComposedFrame> frame = firstFrame.take();
  if (!frame) return false;
  images_ = std::move(frame->images);
  pictures_ = std::move(frame->pictures);
  picturesLoaded_ = true;
  composed_ = std::move(frame);
  composedColour_ = wanted.color;
  composedDesign_ = pictures_.design;
  composedBars_ = true;
  return true;
}

bool MainWindow::picturesMissing(QString* missingFile) const {
  if (missingFile) *missingFile = missingFile_;
  return !missingFile_.isEmpty();
}

int MainWindow::design() { return readInt(settings_, settings::kDesign); }
int MainWindow::color() { return readInt(settings_, settings::kColor); }

void MainWindow::ensurePictures() {
  const int d = design();
  const int wanted = isDesign(d) ? d : 3;
  if (picturesLoaded_ && pictures_.design == wanted) return;
  QString missing;
  missingFile_.clear();
  if (!loadDesignPictures(assetsDir_, wanted, flags_.plain, pictures_, &missing, images_.scale))
    missingFile_ = missing;
  picturesLoaded_ = true;
}

void MainWindow::showImages() {
  canvas_->update();
  boardBox_->update();
  leftColumn_->setFlatColour(images_.columnFlat);
  rightColumn_->setFlatColour(images_.columnFlat);
  leftColumn_->update();
  rightColumn_->update();
  titleBar_->update();
  statusBar_->update();
  floating_->update();
}

void MainWindow::RenderPass(const GameState& s) {
  ensurePictures();
  const bool dragging = dragTimerRunning_ ? dragTimerRunning_() : false;
  PassResult r;
  if (const std::unique_ptr<ComposedFrame> frame = std::move(composed_);
      frame && !dragging && pictures_.design == frame->pictures.design && color() == composedColour_ &&
      flags_.SkipNextRender == frame->flagsBefore.SkipNextRender &&
      flags_.LayoutFrozen == frame->flagsBefore.LayoutFrozen &&
      flags_.StockDrawnColor == frame->flagsBefore.StockDrawnColor && sameBoardForPass(s, *frame->state)) {
    // The images already hold this pass: it was composed ahead with the same inputs.
    flags_ = frame->flagsAfter;
    r = PassResult::Full;
  } else {
    if (frame) {
      // Asked for another pass: the window starts from black images, as
      // without a frame composed ahead, and draws its own bars too.
      images_ = WindowImages(images_.scale);
      composedBars_ = false;
    }
    r = ui::RenderPass(images_, pictures_, flags_, s, color(), dragging);
  }
  if (passDrawn_ && &s == state_) passDrawn_(r == PassResult::Skipped, flags_.LayoutFrozen != 0);
  if (r == PassResult::Full) {
    const int emptied = kPiecesPerSide - s.pos().HumanPlaced;
    if (emptied >= 0 && emptied < kPiecesPerSide) stockHandles_[emptied]->hide();
  }
  if (r != PassResult::Skipped) showImages();
  emit rendered(r);
}

void MainWindow::RenderBoardCache() {
  ensurePictures();
  ui::RenderBoardCache(images_, pictures_, color());
  boardBox_->update();
}

void MainWindow::UpdateBoard(const GameState& s, bool dragTimerRunning) {
  ui::UpdateBoard(images_, s, dragTimerRunning);
  boardBox_->update();
}

void MainWindow::releaseGameImages() { images_.mask = QImage(); }

void MainWindow::renderGUI() {
  ensurePictures();
  // The bars composed ahead are these pictures' bars, until the design changes.
  if (!std::exchange(composedBars_, false) || pictures_.design != composedDesign_)
    ui::renderGUI(images_, pictures_);
  applyBarColours();
  titleBar_->update();
  statusBar_->update();
}

void MainWindow::applyBarColours() {
  const DesignColours c = designColours(design(), flags_.plain);
  setFlat(titleContainer_, c.frameLine);
  for (QWidget* line : {frameLeft_, frameRight_, frameBottom_, frameStatusEnd_}) setFlat(line, c.frameLine);
  setTextColour(titleBar_->titleText(), c.titleText);
  setComputerLabelColour(c.computerLabel);
  if (!symsInactive_) setSymColour(activeSymColourOf(design()));
}

void MainWindow::setSymColour(const QColor& c) {
  for (QLabel* l : {minimiseSign(), closeSign(), clockLabel_, statusLabel_}) setTextColour(l, c);
}

void MainWindow::inactiveSyms() {
  setSymColour(inactiveSymColour(images_, design()));
  symsInactive_ = true;
}

void MainWindow::restoreActiveSyms() {
  const QColor current = closeSign()->palette().color(QPalette::WindowText);
  if (current != QColor(24, 24, 24) && current != QColor(248, 248, 242)) setSymColour(activeSymColourOf(design()));
  symsInactive_ = false;
}

void MainWindow::setActiveSyms() {
  setSymColour(activeSymColourOf(design()));
  symsInactive_ = false;
}

void MainWindow::designPreview() {
  ensurePictures();
  paintBackground(images_, pictures_);
  renderGUI();
  inactiveSyms();
  images_.columnFlat = QColor();
  const int s = images_.scale;
  images_.leftColumn = images_.canvas.copy(kLeftColumnLeft * s, kColumnTop * s, kColumnWidth * s, kColumnHeight * s);
  images_.rightColumn = images_.canvas.copy(kRightColumnLeft * s, kColumnTop * s, kColumnWidth * s, kColumnHeight * s);
  showImages();
}

void MainWindow::setLanguageEnglish(bool english) {
  // The label over the board reads as the status bar does during the computer's turn.
  computerLabel_->setText(QString::fromUtf8(texts::kComputerTurn.in(english)));
}

void MainWindow::setComputerLabelColour(const QColor& c) { setTextColour(computerLabel_, c); }

QColor MainWindow::overlayColour() const { return images_.overlayColour; }

int MainWindow::currentScreenSignature() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect g = screen->geometry();
  return g.width() * 4 + g.height();
}

void MainWindow::relayout() {
  if (flags_.LayoutFrozen || isMinimized()) return;
  ScreenSignature = currentScreenSignature();
  if (size() != QSize(kWindowWidth, kWindowHeight)) resize(kWindowWidth, kWindowHeight);
  timer6_.stop();
  timer6_.start();
}

void MainWindow::screenWatch() {
  if (currentScreenSignature() != ScreenSignature) {
    ScreenChanged = true;
    relayout();
  }
}

QWidget* MainWindow::pointTarget(int p) { return p >= 0 && p < kPoints ? pointTargets_[p] : nullptr; }

QWidget* MainWindow::pieceControl(PointValue side, int index) {
  if (index < 0 || index >= kPiecesPerSide) return nullptr;
  if (side == kHuman) return humanPieces_[index];
  if (side == kComputer) return computerPieces_[index];
  return nullptr;
}

QWidget* MainWindow::stockHandle(int k) { return k >= 0 && k < kPiecesPerSide ? stockHandles_[k] : nullptr; }

void MainWindow::setFloatingPicture(const QImage& img) {
  floatingImage_ = img;
  floating_->setImage(&floatingImage_);
}

// A left release on the status bar, the clock or a stock column gives the board the keys again.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    boardBox_->setFocus(Qt::MouseFocusReason);
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  emit closeRequested();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  relayout();
}

void MainWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  relayout();
}

void MainWindow::minimise() {
  minimiseAsked_ = true;
  showMinimized();
}

void MainWindow::restored() {
  minimiseAsked_ = false;
  // A Wayland compositor shows the window again without a word: the window
  // is active, so it is no longer minimised.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  relayout();
}

void MainWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) {
    // An X window manager reports the restore as a change of state.
    auto* sc = static_cast<QWindowStateChangeEvent*>(e);
    if ((sc->oldState() & Qt::WindowMinimized) && !isMinimized()) restored();
  } else if (e->type() == QEvent::ActivationChange) {
    // Wayland reports no minimised state: the window active again after a
    // minimise is the restore.
    if (isActiveWindow() && minimiseAsked_) restored();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* e) { emit keyPressed(e->key(), e->isAutoRepeat()); }

void MainWindow::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) emit keyReleased(e->key());
}

}  // namespace quarn::ui
