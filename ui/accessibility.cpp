#include "ui/accessibility.h"

#include "game/game_state.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "game/geometry.h"
#include "game/texts.h"
#include "ui/main_window.h"
#include "ui/overlay.h"

namespace quarn::ui {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// One window's interfaces: what they read, and what was last announced, so
// a repaint sends only the names that changed.
class Registration : public QObject {
 public:
  Registration(MainWindow& window, AccessibleGame game) : QObject(&window), window_(&window), game_(std::move(game)) {
    // The clock keeps one name; its time is its description. (A label whose
    // accessible name is set does not announce its text at every change.)
    window.clockLabel()->setAccessibleName(q(texts::kClockName.english));
    for (QWidget* w : {static_cast<QWidget*>(window.boardBox()), window.leftColumn(), window.rightColumn()})
      w->installEventFilter(this);
    connect(window.boardBox(), &BoardBox::focusPointChanged, this, &Registration::focusPointChanged);
  }

  MainWindow* window() const { return window_; }
  const AccessibleGame& game() const { return game_; }
  bool english() const { return !game_.english || game_.english(); }
  int focusPoint() const { return window_ ? window_->boardBox()->focusPoint() : -1; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && QAccessible::isActive()) announceChanges(watched);
    return false;
  }

 private:
  // A screen reader follows the focus point (the window hands the arrow
  // keys to the board from wherever its keyboard focus is).
  void focusPointChanged(int p) {
    if (!isPoint(p) || !QAccessible::isActive()) return;
    QAccessibleEvent event(window_->pointTarget(p), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  }

  // The names that changed since the last paint of the widget, sent as name
  // changes (and the selection as a state change).
  void announceChanges(QObject* watched) {
    const GameState& s = game_.state();
    if (watched == window_->boardBox()) {
      for (int p = 0; p < kPoints; ++p) {
        if (std::exchange(board_[p], s.pos().Board[p]) != s.pos().Board[p]) nameChanged(window_->pointTarget(p));
      }
      const int before = std::exchange(selected_, s.SelectedPoint);
      for (const int p : {before, selected_}) {
        if (before == selected_ || !isPoint(p)) continue;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(window_->pointTarget(p), changed);
        QAccessible::updateAccessibility(&event);
      }
    } else if (watched == window_->leftColumn()) {
      if (std::exchange(humanPlaced_, s.pos().HumanPlaced) != s.pos().HumanPlaced) nameChanged(window_->leftColumn());
    } else if (watched == window_->rightColumn()) {
      if (std::exchange(computerPlaced_, s.pos().ComputerPlaced) != s.pos().ComputerPlaced) nameChanged(window_->rightColumn());
    }
    // The status line announces its changes itself (a label's text change is a name change).
  }

  static void nameChanged(QObject* object) {
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }

  QPointer<MainWindow> window_;
  AccessibleGame game_;
  BoardArray board_{};
  int selected_ = kNoPoint;
  int humanPlaced_ = 0, computerPlaced_ = 0;
};

std::vector<QPointer<Registration>>& registrations() {
  static std::vector<QPointer<Registration>> all;
  return all;
}

Registration* registrationOf(const QWidget* widget) {
  if (!widget) return nullptr;
  const QWidget* top = widget->window();
  for (const QPointer<Registration>& r : registrations())
    if (r && r->window() == top) return r;
  return nullptr;
}

// Where a left click on point p lands: the grip spot of its cell, in the
// board box.
QPoint gripSpot(int p) { return cellRect(p).topLeft() + QPoint(kGripOffset, kGripOffset); }

// The left click on point p, as the keyboard's Space gives it, where a
// mouse click on the point's grip spot would reach the board.
void clickPoint(MainWindow& window, int p) {
  BoardBox* box = window.boardBox();
  if (takesClicks(*box, gripSpot(p))) box->pressPoint(p);
}

// ---- The interfaces -------------------------------------------------------------------

// A board point: a button named by its place and content, pressed as the
// left click on it. The point target Image1(p) is its widget.
class PointInterface : public QAccessibleWidget {
 public:
  PointInterface(QWidget* target, int p, Registration& r) : QAccessibleWidget(target, QAccessible::Button), p_(p), r_(&r) {}

  QString text(QAccessible::Text t) const override {
    if (!r_) return {};
    if (t == QAccessible::Name) return pointAccessibleName(p_, r_->game().state().pos().Board[p_], r_->english());
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.focusable = true;
    st.selectable = true;
    if (r_) {
      st.focused = r_->focusPoint() == p_;
      st.selected = r_->game().state().SelectedPoint == p_;
    }
    return st;
  }
  QAccessibleInterface* parent() const override {
    return r_ ? QAccessible::queryAccessibleInterface(r_->window()->boardBox()) : nullptr;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  // Taken once the toolkit's call has returned, from the event loop, as a
  // click is: the press runs the computer's whole turn and may open a dialog
  // that waits for its answer.
  void doAction(const QString& name) override {
    if (name != pressAction() || !r_) return;
    QTimer::singleShot(0, r_->window(), [window = QPointer<MainWindow>(r_->window()), p = p_] {
      if (window) clickPoint(*window, p);
    });
  }

 private:
  int p_;
  QPointer<Registration> r_;
};

// The board box: its 24 points, in point order (the click targets over the
// pieces are no objects of their own).
class BoardInterface : public QAccessibleWidget {
 public:
  BoardInterface(QWidget* box, Registration& r) : QAccessibleWidget(box, QAccessible::Grouping), r_(&r) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && r_) return spoken(q(texts::kBoardName.in(r_->english())));
    return {};
  }
  int childCount() const override { return r_ ? kPoints : 0; }
  QAccessibleInterface* child(int i) const override {
    return r_ && isPoint(i) ? QAccessible::queryAccessibleInterface(r_->window()->pointTarget(i)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!r_ || !c) return -1;
    for (int p = 0; p < kPoints; ++p)
      if (c->object() == r_->window()->pointTarget(p)) return p;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int p = 0; p < childCount(); ++p)
      if (QAccessibleInterface* c = child(p); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (r_ && isPoint(r_->focusPoint())) return child(r_->focusPoint());
    return nullptr;
  }

 private:
  QPointer<Registration> r_;
};

// A stock column: how many pieces its side has left to set.
class StockInterface : public QAccessibleWidget {
 public:
  StockInterface(QWidget* column, bool human, Registration& r)
      : QAccessibleWidget(column, QAccessible::StaticText), human_(human), r_(&r) {}
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !r_) return {};
    const GameState& s = r_->game().state();
    return stockAccessibleName(human_, kPiecesPerSide - (human_ ? s.pos().HumanPlaced : s.pos().ComputerPlaced), r_->english());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

 private:
  bool human_;
  QPointer<Registration> r_;
};

LinkHooks& linkHooks() {
  static LinkHooks hooks;
  return hooks;
}

// A label: its text as read aloud. The status line is a status bar, the
// clock a text with a fixed name and its time as description, a link a
// push button with a press action. What a label is, is found at each call
// (a label's interface can be made while the label is still being built,
// before it is known as a link or registered as the window's).
class LabelInterface : public QAccessibleWidget {
 public:
  enum class Kind { Text, Status, Clock, Link };
  explicit LabelInterface(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QAccessible::Role role() const override {
    switch (kind()) {
      case Kind::Status: return QAccessible::StatusBar;
      case Kind::Clock: break;  // AT-SPI has no clock role: a text
      case Kind::Link: return QAccessible::PushButton;
      case Kind::Text: break;
    }
    return QAccessible::StaticText;
  }
  QString text(QAccessible::Text t) const override {
    const QLabel& l = label();
    switch (kind()) {
      case Kind::Clock: {
        const Registration* r = registrationOf(&l);
        if (t == QAccessible::Name) return spoken(q(texts::kClockName.in(!r || r->english())));
        if (t == QAccessible::Description) return spokenLabelText(l);
        return {};
      }
      case Kind::Link: {
        const QString name = linkHooks().name ? linkHooks().name(l) : spokenLabelText(l);
        if (t == QAccessible::Name) return name;
        if (t == QAccessible::Description && name != spoken(l.toolTip())) return spoken(l.toolTip());
        return {};
      }
      case Kind::Text:
      case Kind::Status: break;
    }
    if (t == QAccessible::Name) return spokenLabelText(l);
    if (t == QAccessible::Description) return spoken(l.toolTip());
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.focusable = label().focusPolicy() != Qt::NoFocus;
    return st;
  }
  QStringList actionNames() const override {
    if (kind() == Kind::Link) return {pressAction()};
    return QAccessibleWidget::actionNames();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    if (kind() == Kind::Link && name == pressAction()) {
      if (linkHooks().press) linkHooks().press(const_cast<QLabel&>(label()));
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  const QLabel& label() const { return *static_cast<const QLabel*>(object()); }
  Kind kind() const {
    const QLabel& l = label();
    if (const Registration* r = registrationOf(&l); r && r->window()) {
      if (&l == r->window()->statusLabel()) return Kind::Status;
      if (&l == r->window()->clockLabel()) return Kind::Clock;
    }
    if (linkHooks().isLink && linkHooks().isLink(l)) return Kind::Link;
    return Kind::Text;
  }
};

QAccessibleInterface* windowFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  Registration* r = registrationOf(widget);
  if (r && r->window()) {
    MainWindow& w = *r->window();
    if (widget == w.boardBox()) return new BoardInterface(widget, *r);
    if (widget->parentWidget() == w.boardBox()) {
      for (int p = 0; p < kPoints; ++p)
        if (widget == w.pointTarget(p)) return new PointInterface(widget, p, *r);
    }
    if (widget == w.leftColumn()) return new StockInterface(widget, true, *r);
    if (widget == w.rightColumn()) return new StockInterface(widget, false, *r);
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) return new LabelInterface(label);
  return nullptr;
}

}  // namespace

QString spoken(const QString& text) {
  QString s = text;
  s.replace(QChar(0x00B4), QLatin1Char('\''));
  return s;
}

QString spokenLabelText(const QLabel& label) {
  QString text = label.text();
  const bool rich = label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich) text = QTextDocumentFragment::fromHtml(text).toPlainText();
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return spoken(text.trimmed());
}

QString pointAccessibleName(int p, PointValue content, bool english) {
  return spoken(QString::fromStdString(pointName(p, content, english)));
}

QString stockAccessibleName(bool human, int left, bool english) {
  const TextPair& t = human ? texts::kYourStock : texts::kComputerStock;
  return spoken(q(t.in(english)) + QString::number(std::max(0, left)));
}

void installWindowAccessibility(MainWindow& window, AccessibleGame game) {
  static const bool installed = [] {
    QAccessible::installFactory(windowFactory);
    return true;
  }();
  (void)installed;
  auto& all = registrations();
  all.erase(std::remove_if(all.begin(), all.end(), [](const QPointer<Registration>& r) { return !r; }), all.end());
  all.push_back(new Registration(window, std::move(game)));
  // The toolkit may have made interfaces of its own for some of the
  // window's labels while the window was built, before this factory was
  // there: those are made anew through it.
  QList<QLabel*> labels = window.findChildren<QLabel*>();
  for (QLabel* label : labels) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && !dynamic_cast<LabelInterface*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

const AccessibleGame* accessibleGameOf(const QWidget* widget) {
  const Registration* r = registrationOf(widget);
  return r ? &r->game() : nullptr;
}

bool takesClicks(const QWidget& w, QPoint spot) {
  if (!w.isVisible() || !w.isEnabled()) return false;
  const auto inside = [&w](const QWidget* outer) { return outer == &w || outer->isAncestorOf(&w); };
  if (const QWidget* modal = QApplication::activeModalWidget(); modal && !inside(modal)) return false;
  if (const QWidget* dialog = modalWidget(); dialog && !inside(dialog)) return false;
  const QWidget* top = w.window();
  const QWidget* hit = top->childAt(w.mapTo(top, spot));
  return hit && (hit == &w || w.isAncestorOf(hit));
}

void setLinkHooks(LinkHooks hooks) { linkHooks() = std::move(hooks); }

}  // namespace quarn::ui
