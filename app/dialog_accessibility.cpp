#include "app/dialog_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "app/dialog_panel.h"
#include "app/dialog_style.h"
#include "app/message_dialog.h"
#include "app/result_dialog.h"
#include "app/start_dialog.h"
#include "app/yes_no_dialog.h"
#include "game/result_logic.h"

namespace quarn {

namespace {

bool english(const QWidget* w) {
  const ui::AccessibleGame* game = ui::accessibleGameOf(w);
  return !game || !game->english || game->english();
}

QString dialogAccessibleName(const DialogPanel& dialog) {
  if (const auto* d = dynamic_cast<const YesNoDialog*>(&dialog)) return ui::spokenLabelText(*d->message());
  if (const auto* d = dynamic_cast<const MessageDialog*>(&dialog)) return ui::spokenLabelText(*d->message());
  if (const auto* d = dynamic_cast<const ResultDialog*>(&dialog)) return ui::spokenLabelText(*d->headingLabel());
  if (dynamic_cast<const StartDialog*>(&dialog)) return QStringLiteral("Quarn");
  return {};
}

// A link's press, taken from the event loop once the toolkit's call has
// returned, as a click is: a press may close the dialog and start a game, or
// open another dialog that waits for its answer.
void pressLink(QLabel& label) {
  auto* link = dynamic_cast<LinkLabel*>(&label);
  if (!link) return;
  QTimer::singleShot(0, link, [guard = QPointer<LinkLabel>(link)] {
    if (guard && ui::takesClicks(*guard, guard->rect().center()) && guard->onPress) guard->onPress(Qt::LeftButton);
  });
}

// The result dialog's chart: no widget of its own (its bars are drawn into
// the dialog's picture), read as the counts it draws.
class ChartInterface : public QAccessibleInterface {
 public:
  explicit ChartInterface(ResultDialog* dialog) : dialog_(dialog) {}
  bool isValid() const override { return dialog_; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return dialog_ ? dialog_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(dialog_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !dialog_) return {};
    return chartAccessibleText(*dialog_, english(dialog_));
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!dialog_) return {};
    // The title, both bars from the base row up and their captions.
    const QRect area(16, 72, kComputerBarLeft + kBarWidth - 16, kChartBaseRow + 26 - 72);
    return {dialog_->mapToGlobal(area.topLeft()), area.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Chart; }
  QAccessible::State state() const override {
    QAccessible::State st;
    st.invisible = !dialog_ || !dialog_->isVisible();
    st.readOnly = true;
    return st;
  }

 private:
  QPointer<ResultDialog> dialog_;
};

// A dialog of the program; the result dialog adds its chart as its last
// child. (Whether it is the result dialog is asked at each call: the
// interface can be made while the dialog is still being built.)
class DialogInterface : public QAccessibleWidget {
 public:
  explicit DialogInterface(DialogPanel* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
  ~DialogInterface() override {
    if (chart_) QAccessible::deleteAccessibleInterface(chartId_);
  }
  // What the dialog says: the question, the message, the result's heading;
  // the start dialog is the program's.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return dialogAccessibleName(*static_cast<const DialogPanel*>(object()));
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return QAccessibleWidget::childCount() + (chart() ? 1 : 0); }
  QAccessibleInterface* child(int i) const override {
    if (i == QAccessibleWidget::childCount()) return chart();
    return QAccessibleWidget::child(i);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (c && c == chart()) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(c);
  }

 private:
  ChartInterface* chart() const {
    if (!chart_) {
      auto* result = dynamic_cast<ResultDialog*>(object());
      if (!result) return nullptr;
      chart_ = new ChartInterface(result);
      chartId_ = QAccessible::registerAccessibleInterface(chart_);
    }
    return chart_;
  }

  mutable ChartInterface* chart_ = nullptr;
  mutable QAccessible::Id chartId_ = 0;
};

// The widget that holds the keys when a dialog opens (it shows nothing): a
// screen reader that reads the focus hears the dialog's name.
class FocusTargetInterface : public QAccessibleWidget {
 public:
  explicit FocusTargetInterface(QWidget* target) : QAccessibleWidget(target, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    const auto* dialog = dynamic_cast<const DialogPanel*>(widget()->parentWidget());
    if (t == QAccessible::Name && dialog) return dialogAccessibleName(*dialog);
    return {};
  }
};

bool isFocusTarget(const QObject* object) {
  const QObject* parent = object->parent();
  if (const auto* start = dynamic_cast<const StartDialog*>(parent)) return start->focusTarget() == object;
  if (const auto* result = dynamic_cast<const ResultDialog*>(parent)) return result->focusTarget() == object;
  return false;
}

QAccessibleInterface* dialogFactory(const QString&, QObject* object) {
  if (auto* dialog = dynamic_cast<DialogPanel*>(object)) return new DialogInterface(dialog);
  if (auto* widget = qobject_cast<QWidget*>(object); widget && isFocusTarget(widget))
    return new FocusTargetInterface(widget);
  return nullptr;
}

bool hasLetterOrDigit(const QString& s) {
  for (const QChar c : s)
    if (c.isLetterOrNumber()) return true;
  return false;
}

}  // namespace

QString linkAccessibleName(const LinkLabel& link) {
  const QString text = ui::spokenLabelText(link);
  return hasLetterOrDigit(text) || link.toolTip().isEmpty() ? text : ui::spoken(link.toolTip());
}

QString chartAccessibleText(const ResultDialog& dialog, bool english) {
  const ResultTexts& t = resultTexts(english);
  const ActivityIndex& index = dialog.logic().index();
  return ui::spoken(QString::fromUtf8(t.chartTitle) + QLatin1Char(' ') + QString::fromUtf8(t.userCaption) +
                    QLatin1Char(' ') + QString::number(index.y) + QLatin1String(", ") +
                    QString::fromUtf8(t.computerCaption) + QLatin1Char(' ') + QString::number(index.c));
}

void installAccessibility(ui::MainWindow& window, ui::AccessibleGame game) {
  ui::setLinkHooks({[](const QLabel& l) { return dynamic_cast<const LinkLabel*>(&l) != nullptr; },
                    [](const QLabel& l) { return linkAccessibleName(static_cast<const LinkLabel&>(l)); }, pressLink});
  ui::installWindowAccessibility(window, std::move(game));
  // Asked before the window's factory (the last installed is asked first).
  static const bool installed = [] {
    QAccessible::installFactory(dialogFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace quarn
