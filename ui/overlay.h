// The dimming overlay: a layer over the main window's content, painted in the
// title bar's colour, laid over the board whenever the program leaves it for
// the start dialog or the result dialog. While it lies there the main window
// takes no input (keys, clicks, the close sign, the title bar, the window
// system's close). What opens under it is the between-games flow's
// (game/dialog_flow.h).
#pragma once

#include <QColor>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quarn::ui {

class Overlay : public QWidget {
 public:
  inline static constexpr int kTimer1Ms = 100;  // Timer1: the pause before the layer dims

  // colour: the title bar pixel (450, 15) of the last rendering pass, so a
  // design step under the layer recolours it.
  Overlay(QWidget* mainWindow, std::function<QColor()> colour);
  ~Overlay() override;

  // initForm: the content area of the main window, between the title bar
  // container (41) and the status bar (29).
  void initForm();
  // Lays the layer over the content, still see-through, takes the main
  // window's input and returns once its Timer1 has run (100 ms): the layer
  // is then half opaque.
  void lay();
  // Takes the layer away and gives the main window its input back.
  void lift();

  // The opacity of the layer, 0 (invisible, before Timer1) or 128.
  int alpha() const { return alpha_; }
  QColor colour() const { return colour_(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isMainWindowInput(QObject* watched, QEvent* event) const;

  std::function<QColor()> colour_;
  int alpha_ = 0;
  QTimer timer1_;  // Timer1: the pause before the layer dims
  Overlay* outer_ = nullptr;
  bool laid_ = false;
};

// SetTransparent's opacity: (100 - percent) * 2.55 rounded to a byte.
int transparencyAlpha(int percent);

// The overlay lying over the main window at the moment (the innermost), or null.
Overlay* currentOverlay();

}  // namespace quarn::ui
