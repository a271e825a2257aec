// The game's view on the main window.
#include "ui/window_view.h"

#include <QPainter>

#include "ui/qt_geometry.h"

namespace quarn::ui {

namespace {

// The drag picture with its key colour (the top-left pixel) see-through.
QImage keyedPicture(const QImage& picture) {
  // ARGB32 gives each pixel one 32-bit QRgb, which the pointer casts below rely on. A null picture
  // stays null and is returned before its first line is read.
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  if (out.isNull()) return out;
  // Setting the alpha bits on both sides makes the comparison go by colour alone. The key is
  // copied out before the loop, which clears that very pixel. Pixels of the key colour become
  // transparent wherever they lie, also inside the piece.
  const QRgb key = reinterpret_cast<const QRgb*>(out.constScanLine(0))[0] | 0xFF000000u;
  for (int y = 0; y < out.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return out;
}

}  // namespace

// The window and the settings are held by reference and must outlive the view. The state is
// fetched through its function at each rendering pass, so a pass gets what the function returns at
// that moment.
WindowView::WindowView(MainWindow& window, SettingsStore& settings, std::function<const GameState&()> state,
                       std::function<bool()> dragTimerRunning)
    : window_(window), settings_(settings), state_(std::move(state)), dragTimerRunning_(std::move(dragTimerRunning)) {}

// Read from the settings at each call, so a changed colour counts from the next drawing on.
int WindowView::color() { return readInt(settings_, settings::kColor); }

// ---- Status --------------------------------------------------------------------------

void WindowView::setStatus(const std::string& text) { window_.statusLabel()->setText(QString::fromStdString(text)); }

void WindowView::showComputerLabel(bool visible) {
  window_.computerLabel()->setVisible(visible);
  if (visible) window_.computerLabel()->raise();
}

void WindowView::setClock(const std::string& text) { window_.clockLabel()->setText(QString::fromStdString(text)); }

void WindowView::inactiveSyms() { window_.inactiveSyms(); }
void WindowView::restoreActiveSyms() { window_.restoreActiveSyms(); }

void WindowView::setPointer(Pointer pointer) {
  // unsetCursor gives the window back its inherited or default pointer, so no earlier one has to
  // be remembered.
  if (pointer == Pointer::Busy)
    window_.setCursor(Qt::WaitCursor);
  else
    window_.unsetCursor();
}

// repaint() paints before it returns, while update() would wait for the event loop.
void WindowView::refresh() { window_.repaint(); }

void WindowView::bringToFront() {
  // Raising alone does not bring back a minimised window, so it is restored first.
  if (window_.isMinimized()) window_.showNormal();
  window_.raise();
  window_.activateWindow();
}

// ---- Board -----------------------------------------------------------------------------

void WindowView::drawPieces(const GameState& state) {
  // Without a timer function the drag timer counts as not running.
  window_.UpdateBoard(state, dragTimerRunning_ ? dragTimerRunning_() : false);
}

void WindowView::clearDrawings() {
  restoreBoardBox(window_.images());
  window_.boardBox()->update();
}

void WindowView::drawDropRing(int point) {
  // Points run from 0 to 23; others are ignored.
  if (point < 0 || point >= 24) return;
  // The ring goes into the board box's picture, not onto the widget, so it stays there until the
  // picture is painted over, as clearDrawings does by restoring it.
  QPainter painter(&window_.images().boardBox);
  drawPointRing(painter, point);
  // update() only queues the painting, so the painter on the picture is gone by the time the
  // widget paints.
  window_.boardBox()->update();
}

void WindowView::paintBackgroundOver(int point, int width, int height) {
  if (point < 0 || point >= 24) return;
  // The ui:: is needed: inside the class the bare name finds the member of the same name, which
  // hides the free function.
  ui::paintBackgroundOver(window_.images(), point, width, height);
  window_.boardBox()->update();
}

void WindowView::DrawMovingLine(int from, int to) {
  ui::DrawMovingLine(window_.images(), window_.plain(), from, to);
  window_.boardBox()->update();
}

void WindowView::refreshBoard() { window_.boardBox()->repaint(); }

// ---- Pieces, stocks, handles -------------------------------------------------------------

void WindowView::showPieceControl(PointValue side, int index, int point, int size) {
  QWidget* c = window_.pieceControl(side, index);
  if (!c || point < 0 || point >= 24) return;
  c->move(cellCorner(point));
  // A size of 0 or less leaves the control as large as it was.
  if (size > 0) c->resize(size, size);
  c->show();
  c->raise();
}

void WindowView::movePieceControl(PointValue side, int index, int point) {
  QWidget* c = window_.pieceControl(side, index);
  // Only the position changes: a hidden control stays hidden until showPieceControl shows it.
  if (c && point >= 0 && point < 24) c->move(cellCorner(point));
}

void WindowView::hidePieceControl(PointValue side, int index) {
  if (QWidget* c = window_.pieceControl(side, index)) c->hide();
}

void WindowView::hideAllPieceControls() {
  for (PointValue side : {kHuman, kComputer})
    for (int i = 0; i < 9; ++i) {
      QWidget* c = window_.pieceControl(side, i);
      c->hide();
      // The old position is not needed again, since showPieceControl places a control before it
      // shows it.
      c->move(0, 0);
    }
}

void WindowView::drawHumanStock(int pieces, int emptySlot) {
  // The pictures have to be there before they are passed on in the next call.
  window_.ensurePictures();
  ui::drawHumanStock(window_.images(), window_.pictures(), window_.flags(), color(), pieces, emptySlot);
  window_.leftColumn()->update();
}

void WindowView::drawComputerStock(int pieces) {
  window_.ensurePictures();
  ui::drawComputerStock(window_.images(), window_.pictures(), window_.flags(), color(), pieces);
  window_.rightColumn()->update();
}

void WindowView::setStockWidth(int width) {
  // Only the size changes here; showStockColumns sets the full width again together with the
  // position.
  for (QWidget* column : {window_.leftColumn(), window_.rightColumn()}) column->resize(width, kColumnHeight);
}

void WindowView::hideStocks() {
  window_.leftColumn()->hide();
  window_.rightColumn()->hide();
}

void WindowView::layoutStockHandles() {
  for (int k = 0; k < 9; ++k) {
    QWidget* h = window_.stockHandle(k);
    h->move(kStockHandleLeft, stockHandleTop(k));
    h->show();
    // Raised so that the handles lie above the columns, which would otherwise take the mouse if
    // stacked higher.
    h->raise();
  }
}

void WindowView::hideStockHandle(int k) {
  if (QWidget* h = window_.stockHandle(k)) h->hide();
}

// Composes the box's picture anew for each position, since the keyed piece needs the background
// that lies under the box just there. The piece itself comes from prepareDragPiece, which has to
// run first.
void WindowView::moveFloatingPiece(int x, int y) {
  QWidget* box = window_.floatingPiece();
  const int size = window_.plain() ? kStockPieceSize : kFloatingPieceSize;
  const WindowImages& w = window_.images();
  const int s = w.scale;
  QImage picture = scaledImage(size, size, s);
  QPainter painter(&picture);
  if (window_.plain()) {
    // A flat background and the piece as it is.
    painter.fillRect(picture.rect(), w.columnFlat.isValid() ? w.columnFlat : QColor(Qt::black));
    painter.drawImage(0, 0, dragPicture_);
  } else {
    // What lies beneath the box: the board box's picture over the board box, else the window's.
    // Source rectangles are in device pixels.
    painter.drawImage(0, 0, w.canvas, x * s, y * s, size * s, size * s);
    // The box's top-left corner alone decides whether the board picture is laid over the canvas.
    // Its source is counted from the board box's own corner: at scale 2, a box 10 to the right of
    // kBoardBoxLeft reads from pixel column 20.
    if (kBoardBoxRect.contains(x, y))
      painter.drawImage(0, 0, w.boardBox, (x - kBoardBoxLeft) * s, (y - kBoardBoxTop) * s, size * s, size * s);
    painter.drawImage(0, 0, keyedDragPicture_);
  }
  // Ended by hand, as the painter would otherwise still be active on the picture while it is
  // handed to the window.
  painter.end();
  window_.setFloatingPicture(picture);
  box->resize(size, size);
  box->move(x, y);
  box->raise();
}

void WindowView::showFloatingPiece() {
  window_.floatingPiece()->show();
  window_.floatingPiece()->raise();
}

void WindowView::hideFloatingPiece() { window_.floatingPiece()->hide(); }

// ---- The picture side of a game start ------------------------------------------------------

void WindowView::prepareBoard() {
  // The hook is asked first because it also stops the delayed rendering; the pass that was due
  // then runs here, before the flag is cleared and the board cache is rendered.
  if (pendingRender_ && pendingRender_()) window_.RenderPass(state_());
  window_.flags().SkipNextRender = 0;
  window_.RenderBoardCache();
}

void WindowView::layoutStockColumns() {
  showStockColumns();
  // The line is taken out of view by its position; its height and its shown state stay as they
  // are.
  window_.rightFrameLine()->move(10000, window_.rightFrameLine()->y());
}

void WindowView::showStockColumns() {
  window_.leftColumn()->setGeometry(kLeftColumnLeft, kColumnTop, kColumnWidth, kColumnHeight);
  window_.rightColumn()->setGeometry(kRightColumnLeft, kColumnTop, kColumnWidth, kColumnHeight);
  window_.leftColumn()->show();
  window_.rightColumn()->show();
}

void WindowView::prepareDragPiece() {
  window_.ensurePictures();
  // The colour is read here, so a later change reaches the floating piece only with the next call.
  dragPicture_ = dragPieceFor(window_.pictures(), color());
  keyedDragPicture_ = keyedPicture(dragPicture_);
  // The same choice of size as in moveFloatingPiece, so the box does not change size at its first
  // move.
  const int size = window_.plain() ? kStockPieceSize : kFloatingPieceSize;
  window_.floatingPiece()->resize(size, size);
}

void WindowView::drawFullStocks(bool firstStart) {
  // A first start keeps the stocks when they are already marked as drawn in the current colour; a
  // later start draws them again even if the colour is the same.
  if (firstStart && color() == window_.flags().StockDrawnColor) return;
  drawHumanStock(kPiecesPerSide, -1);
  drawComputerStock(kPiecesPerSide);
}

void WindowView::enterGame() {
  // The hook runs before the window's signs are made active and may be unset.
  if (enterGameHook_) enterGameHook_();
  window_.setActiveSyms();
}

// The board box at a game start is the canvas's board area (the pass has just
// restored it), and the canvas keeps that background through the whole game:
// only a design step, between games, paints another. So the patches that
// cover a lifted or moved piece come from the canvas (paintBackgroundOver),
// and no copy of the board box is kept (4.6 MB at 2x).
void WindowView::keepBoardBackground() {}

void WindowView::refreshStocks() {
  // The stock drawings only queue an update; repaint() brings them to the screen at once.
  window_.leftColumn()->repaint();
  window_.rightColumn()->repaint();
}

void WindowView::finishStart(bool firstStart) {
  if (firstStart) return;
  // Only a later start gets here: the right column goes back to its place, keeping its size,
  // before the pass renders the current state.
  window_.rightColumn()->move(kRightColumnLeft, kColumnTop);
  window_.RenderPass(state_());
}

}  // namespace quarn::ui
