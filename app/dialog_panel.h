// A dialog of the program inside the main window: a child widget above the
// overlay, at a place of its own relative to the window, so no window system
// has a say in where it appears. While it is open it is modal through a
// ui::ModalLayer: the main window's input reaches only the dialog, the keys
// stay in it and Tab goes round its own controls. Its answer is a signal of
// the concrete dialog; the modal calls wait for that signal in a local event
// loop, so the game's timers keep running while a dialog is open.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <type_traits>
#include <utility>

#include "ui/overlay.h"

namespace quarn {

class DialogPanel : public QWidget {
 public:
  // A hidden child of the main window.
  explicit DialogPanel(QWidget* mainWindow);
  ~DialogPanel() override;

  // Shows the dialog above everything else in the main window, takes the
  // window's input and gives the keyboard focus to the initial focus widget
  // (the dialog itself when there is none).
  void open();
  // The dialog hidden, the focus handed back to where it was before and the
  // layer taken away. The concrete dialog emits its answer after this.
  void finish();
  bool isOpen() const { return layer_ != nullptr; }

  // Opens a dialog made with new and returns at once: at its answer the
  // dialog is finished, goes away once the call that answered is over, and
  // `then` runs, with the answer's arguments if it takes them.
  template <class D, class... A, class F>
  void openThen(void (D::*answered)(A...), F then) {
    auto* dialog = static_cast<D*>(this);
    QObject::connect(
        dialog, answered, dialog,
        [dialog, then = std::move(then)](A... args) mutable {
          dialog->finish();
          dialog->deleteLater();
          if constexpr (std::is_invocable_v<F&, A...>)
            then(args...);
          else
            then();
        },
        Qt::SingleShotConnection);
    open();
  }

  // Hiding an open dialog (a game starting from the start dialog hides it
  // before its first turn) hands the focus back first, so that no key
  // reaches a hidden dialog; it stays open (modal) until it is finished.
  void setVisible(bool visible) override;

 protected:
  void setInitialFocus(QWidget* w) { initialFocus_ = w; }

  // The modal call: opens the dialog and waits until `answered` is emitted
  // (or the program's event loops end, or the dialog goes away); an open
  // dialog is finished afterwards.
  template <class D, class... A>
  void runModal(void (D::*answered)(A...)) {
    QPointer<DialogPanel> guard(this);
    QEventLoop loop;
    QObject::connect(static_cast<D*>(this), answered, &loop, &QEventLoop::quit);
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    open();
    loop.exec();
    if (guard) finish();
  }

  // Keys the dialog does not handle end here instead of reaching the game.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void handFocusBack();

  std::unique_ptr<ui::ModalLayer> layer_;
  QPointer<QWidget> initialFocus_;
  QPointer<QWidget> focusBefore_;
};

// The top-left corner, in the coordinates of `parent`, that centres a widget
// of the given size on it, raised by `raise` pixels.
QPoint centredIn(const QWidget* parent, QSize size, int raise = 0);

}  // namespace quarn
