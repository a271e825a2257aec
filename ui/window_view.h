// The view port of the game on the main window: status texts, the board box,
// piece controls, stocks, drag handles, the floating piece, the drop ring, the
// trail and the picture side of a game start.
#pragma once

#include <functional>

#include "game/ports.h"
#include "ui/main_window.h"

namespace quarn::ui {

class WindowView : public quarn::ViewPort {
 public:
  WindowView(MainWindow& window, SettingsStore& settings, std::function<const GameState&()> state,
             std::function<bool()> dragTimerRunning);

  // StatusView
  void setStatus(const std::string& text) override;
  void showComputerLabel(bool visible) override;
  void setClock(const std::string& text) override;
  void inactiveSyms() override;
  void restoreActiveSyms() override;
  void setPointer(Pointer pointer) override;
  void refresh() override;
  void bringToFront() override;
  // BoardView
  void drawPieces(const GameState& state) override;
  void clearDrawings() override;
  void drawDropRing(int point) override;
  void paintBackgroundOver(int point, int width, int height) override;
  void DrawMovingLine(int from, int to) override;
  void refreshBoard() override;
  // PieceView
  void showPieceControl(PointValue side, int index, int point, int size) override;
  void movePieceControl(PointValue side, int index, int point) override;
  void hidePieceControl(PointValue side, int index) override;
  void hideAllPieceControls() override;
  void drawHumanStock(int pieces, int emptySlot) override;
  void drawComputerStock(int pieces) override;
  void setStockWidth(int width) override;
  void hideStocks() override;
  void layoutStockHandles() override;
  void hideStockHandle(int k) override;
  void moveFloatingPiece(int x, int y) override;
  void showFloatingPiece() override;
  void hideFloatingPiece() override;
  // StartView
  void prepareBoard() override;
  void layoutStockColumns() override;
  // The columns in their places and shown; the right frame line stays (a game
  // start takes it away when it lays the columns out).
  void showStockColumns();
  void prepareDragPiece() override;
  void drawFullStocks(bool firstStart) override;
  void enterGame() override;
  void keepBoardBackground() override;
  void refreshStocks() override;
  void finishStart(bool firstStart) override;

  // Called when the start dialog and the overlay are to be hidden (enterGame).
  void setEnterGameHook(std::function<void()> hook) { enterGameHook_ = std::move(hook); }
  // Stops the start dialog's delayed rendering when it is pending and tells
  // whether it was; a game start then runs the rendering pass at once.
  void setPendingRenderHook(std::function<bool()> hook) { pendingRender_ = std::move(hook); }

 private:
  MainWindow& window_;
  SettingsStore& settings_;
  std::function<const GameState&()> state_;
  std::function<bool()> dragTimerRunning_;
  std::function<void()> enterGameHook_;
  std::function<bool()> pendingRender_;
  QImage dragPicture_, keyedDragPicture_;  // the floating piece's picture, as it is and keyed

  int color();
};

}  // namespace quarn::ui
