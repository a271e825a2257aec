// The dimming overlay: a layer over the main window's content, painted in the
// title bar's colour, laid over the board whenever the program leaves it for
// the start dialog or the result dialog. While it lies there the main window
// takes no input (keys, clicks, the close sign, the title bar, the window
// system's close). What opens under it is the between-games flow's
// (game/dialog_flow.h).
//
// The dialogs lie inside the main window too, above the overlay, each as a
// ModalLayer that lets through only the input aimed at it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace quarn::ui {

// A modal layer over the main window: while it exists, the main window's input
// (mouse, wheel, touch, keys, shortcuts, the window system's close) reaches
// only `takes` and its children, and nothing when `takes` is null (the
// overlay). Layers nest; the innermost (the last made) decides. Other windows
// of the program (a list's popup, a tooltip) are not touched.
class ModalLayer {
 public:
  ModalLayer(QWidget* mainWindow, QWidget* takes);
  ~ModalLayer();
  ModalLayer(const ModalLayer&) = delete;
  ModalLayer& operator=(const ModalLayer&) = delete;

  QWidget* mainWindow() const { return main_; }
  QWidget* takes() const { return takes_; }
  // Whether the event may go on to `watched`.
  bool lets(QObject* watched, QEvent* event);

 private:
  bool inside(const QWidget* w) const;
  bool pointerInside(QEvent* event) const;

  QPointer<QWidget> main_;
  QPointer<QWidget> takes_;
  bool pressedInside_ = false;  // a button went down on `takes` and is still held
};

// The dialog the innermost modal layer with a visible dialog lets input reach,
// or null: what QApplication::activeModalWidget() is for windows of their own.
QWidget* modalWidget();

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
  // The same as a step: returns at once, and `laid` follows from the event
  // loop once Timer1 has run and the layer is half opaque. Lifting the
  // layer before then drops `laid`.
  void layThen(std::function<void()> laid);
  // Takes the layer away and gives the main window its input back.
  void lift();
  // Hides the layer and gives the main window its input back; it stays the
  // current overlay until it is lifted.
  void hideLettingInputThrough();

  // The opacity of the layer, 0 (invisible, before Timer1) or 128.
  int alpha() const { return alpha_; }
  QColor colour() const { return colour_(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QColor()> colour_;
  int alpha_ = 0;
  QTimer timer1_;  // Timer1: the pause before the layer dims
  Overlay* outer_ = nullptr;
  bool laid_ = false;
  std::unique_ptr<ModalLayer> layer_;  // while laid and taking the input
};

// SetTransparent's opacity: (100 - percent) * 2.55 rounded to a byte.
int transparencyAlpha(int percent);

// The overlay lying over the main window at the moment (the innermost), or null.
Overlay* currentOverlay();

}  // namespace quarn::ui
