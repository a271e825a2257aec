/*
 * Gives the dialogs their look: fonts, labels, links with a hover colour and a focus ring, flat
 * dark-field controls, the info sign and the background pictures. A link keeps its pointer and
 * keyboard state in flags and turns them into a palette colour or a ring whenever an event changes
 * them. Lists, boxes and buttons share one proxy style and one palette, applied by the style
 * functions near the middle. Background pictures can be read ahead on a second thread; the map of
 * pending readings is shared with it through futures and guarded by a mutex, and asking for a
 * background takes its reading out of the map or reads the file on the spot.
 */
#include "app/dialog_style.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/render.h"
#include "ui/title_bar.h"

namespace quarn {

namespace {

// The wanted family comes first, then substitutes in order of preference; the monospaced family
// gets a monospaced substitute so that columns still line up.
QStringList familiesFor(const QString& family) {
  if (family == QLatin1String("Arial")) return {family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  if (family == QLatin1String("Lucida Console")) return {family, QStringLiteral("DejaVu Sans Mono")};
  return {family, QStringLiteral("DejaVu Sans")};
}

// Each colour channel grows by a tenth, rounded and capped: 200 becomes 220, 240 would be 264 and
// becomes 255. Values up to 4 stay as they are, since 4.4 rounds back to 4, so black stays black.
// Alpha is kept.
inline QRgb lighter(QRgb p) {
  const auto up = [](int c) { return std::min(255, static_cast<int>(std::lround(c * 1.1))); };
  return qRgba(up(qRed(p)), up(qGreen(p)), up(qBlue(p)), qAlpha(p));
}

}  // namespace

QFont dialogFont(const QString& family, double points, bool bold, bool underline) {
  QFont f;
  f.setFamilies(ui::installedFamilies(familiesFor(family)));
  // Points are turned into pixels at 96 per inch, so the text keeps its size relative to the fixed
  // dialog layout whatever resolution the screen reports: 9 points give 12 pixels, 10 give 13.
  f.setPixelSize(static_cast<int>(std::lround(points * 4.0 / 3.0)));
  f.setBold(bold);
  f.setUnderline(underline);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

namespace {

// The ring around a link with the keyboard's focus: a frame of one logical
// pixel in the link colour, on whole device pixels at every scale, and
// nothing inside it (the link and the dialog show through).
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    // The ring is raised above the link and covers its area; without this it would take the clicks
    // and the hover meant for the link.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    // QRect's right and bottom are the last pixels inside the rectangle, so all four lines lie
    // within the widget and none is clipped.
    for (const QRect& edge : {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                              QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())})
      p.fillRect(edge, kDialogLinkColour);
  }
};

// Eats the arrow keys, which on a check box or a button would move the focus.
class ArrowKeysOff : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only the press is eaten, since that is what moves the focus; releases and other events pass
    // on.
    if (event->type() != QEvent::KeyPress) return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right: return true;
      default: return false;
    }
  }
};

void arrowKeysOff(QWidget* w) {
  // One filter serves every widget it is installed on, because it keeps no state. The application
  // owns it, so the first call needs an application object to exist.
  static ArrowKeysOff* const filter = new ArrowKeysOff(QCoreApplication::instance());
  w->installEventFilter(filter);
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, const QFont& font, QWidget* parent, bool asLink)
    : QLabel(text, parent), asLink_(asLink), hover_(asLink) {
  // The underline follows asLink and overrides what the given font says. A label made without
  // asLink still reports presses, but has no pointing hand, no Tab stop and the plain text colour.
  QFont f = font;
  f.setUnderline(asLink);
  setFont(f);
  if (asLink) setCursor(Qt::PointingHandCursor);
  setFocusPolicy(asLink ? Qt::TabFocus : Qt::NoFocus);
  setMargin(0);
  setIndent(0);
  showColour();
  // Sizing comes last, because the font, margin and indent set above all change the size the text
  // needs.
  adjustSize();
}

void LinkLabel::setHover(bool on) {
  // This switches the hover effect on or off; whether the pointer is over the link is kept apart
  // in hovered_. Switching it on under a resting pointer therefore shows the hover colour at once.
  hover_ = on;
  showColour();
}

void LinkLabel::showColour() {
  const QColor resting = asLink_ ? kDialogLinkColour : kDialogTextColour;
  QPalette pal = palette();
  // Setting a role without a group sets it for all groups, so the disabled colour has to be
  // written after this line or it would be lost.
  pal.setColor(QPalette::WindowText, hover_ && hovered_ && isEnabled() ? kDialogLinkHoverColour : resting);
  pal.setColor(QPalette::Disabled, QPalette::WindowText, kDialogDisabledColour);
  setPalette(pal);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  // Accepting keeps the press from travelling on to the parent widget. The callback gets whichever
  // button was pressed and must choose for itself; it may close the dialog, so nothing of the link
  // is touched after it.
  event->accept();
  if (onPress) onPress(event->button());
}

// Space presses the link; Enter and every other key go on to the dialog,
// which gives Enter the meaning it has there.
void LinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // A held key is swallowed but presses just once, on the first event; the repeats would
    // otherwise trigger the action again and again.
    if (!event->isAutoRepeat() && isEnabled() && onPress) onPress(Qt::LeftButton);
    return;
  }
  QLabel::keyPressEvent(event);
}

bool LinkLabel::focusRingShown() const { return ring_ && ring_->isVisible(); }

void LinkLabel::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason r = event->reason();
  // Tab turns the ring on and other ways of gaining focus, such as a click, turn it off. Coming
  // back from another window or a pop-up says nothing new, so the earlier answer is kept and the
  // ring returns if it was there.
  if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason)
    keyboardFocus_ = true;
  else if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
    keyboardFocus_ = false;
  showFocusRing(keyboardFocus_);
  QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason r = event->reason();
  // The flag survives a switch of window or a pop-up, which is what lets focusInEvent restore the
  // ring; the ring itself is hidden in every case.
  if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) keyboardFocus_ = false;
  showFocusRing(false);
  QLabel::focusOutEvent(event);
}

void LinkLabel::moveEvent(QMoveEvent* event) {
  // The ring is a sibling, not a child, so it does not move with the link. Passing its present
  // state places a visible ring anew and leaves a hidden one hidden.
  showFocusRing(focusRingShown());
  QLabel::moveEvent(event);
}

void LinkLabel::resizeEvent(QResizeEvent* event) {
  showFocusRing(focusRingShown());
  QLabel::resizeEvent(event);
}

void LinkLabel::hideEvent(QHideEvent* event) {
  // Hiding the link alone would leave its sibling ring standing in the dialog.
  showFocusRing(false);
  QLabel::hideEvent(event);
}

void LinkLabel::showFocusRing(bool on) {
  QWidget* parent = parentWidget();
  // Without a parent there is nowhere to draw the ring, and a ring never made needs no hiding. It
  // is created on first use, as a child of the link's parent, because it reaches beyond the link's
  // own rectangle where a child would be clipped.
  if (!parent || (!on && !ring_)) return;
  if (!ring_) ring_ = new FocusRing(parent);
  if (!on) {
    ring_->hide();
    return;
  }
  // The extra pixel is the line itself, so exactly kFocusRingGap clear pixels lie between the link
  // and the line on each side.
  ring_->setGeometry(geometry().adjusted(-kFocusRingGap - 1, -kFocusRingGap - 1, kFocusRingGap + 1, kFocusRingGap + 1));
  ring_->raise();
  ring_->show();
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  // The pointer is tracked even while the hover effect is off or the link is disabled; showColour
  // decides whether it shows.
  hovered_ = true;
  showColour();
  QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
  hovered_ = false;
  showColour();
  QLabel::leaveEvent(event);
}

void LinkLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) showColour();  // a link switched off under the pointer
  QLabel::changeEvent(event);
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  // With no margin or indent the text begins at the label's left edge, so x and y place the text
  // itself. The parent owns the label.
  l->setMargin(0);
  l->setIndent(0);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, kDialogTextColour);
  l->setPalette(pal);
  l->adjustSize();
  l->move(x, y);
  return l;
}

void applyDialogPalette(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, kDialogBackground);
  pal.setColor(QPalette::WindowText, kDialogTextColour);
  w->setPalette(pal);
  // A child widget does not paint its window colour by itself; without this the parent would show
  // through.
  w->setAutoFillBackground(true);
}

QPalette dialogControlPalette() {
  QPalette pal;
  const auto all = [&](QPalette::ColorRole role, const QColor& c) { pal.setColor(role, c); };
  all(QPalette::Window, kDialogBackground);
  all(QPalette::WindowText, kDialogTextColour);
  all(QPalette::Base, kDialogFieldColour);
  all(QPalette::AlternateBase, kDialogFieldColour);
  all(QPalette::Text, kDialogTextColour);
  all(QPalette::Button, kDialogFieldColour);
  all(QPalette::ButtonText, kDialogTextColour);
  all(QPalette::BrightText, kDialogHighlightTextColour);
  all(QPalette::Highlight, kDialogHighlightColour);
  all(QPalette::HighlightedText, kDialogHighlightTextColour);
  all(QPalette::PlaceholderText, kDialogDisabledColour);
  all(QPalette::Light, kDialogEdgeColour);
  all(QPalette::Midlight, kDialogHighlightColour);
  all(QPalette::Mid, kDialogHighlightColour);
  all(QPalette::Dark, kDialogFieldColour);
  all(QPalette::Shadow, kDialogFieldColour);
  all(QPalette::Link, kDialogLinkColour);
  all(QPalette::LinkVisited, kDialogLinkColour);
  // These come after the general settings, which write the disabled group too and would otherwise
  // overwrite them.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, kDialogDisabledColour);
  return pal;
}

namespace {

// A field with a one-pixel edge: rectangles, so each edge covers whole device
// pixels at 2x.
void drawField(QPainter* p, const QRect& r, const QColor& fill, const QColor& edge) {
  // The whole rectangle is painted in the edge colour and the inside painted over it, which leaves
  // a frame one logical pixel wide.
  p->fillRect(r, edge);
  p->fillRect(r.adjusted(1, 1, -1, -1), fill);
}

// The edge: lit under the pointer, with the focus, and for a list while it
// is open (a list's "on"; a check box's is its tick).
QColor edgeOf(const QStyleOption* opt, bool open = false) {
  // Disabled is tested first, so a switched-off control does not light up under the pointer.
  if (!(opt->state & QStyle::State_Enabled)) return kDialogDisabledColour;
  const bool lit = open || (opt->state & (QStyle::State_MouseOver | QStyle::State_HasFocus));
  return lit ? kDialogLinkColour : kDialogEdgeColour;
}

// The pop-up of a list: the window that holds its entries (a child of the list).
bool isListPopup(const QWidget* w) { return w && w->isWindow() && qobject_cast<const QComboBox*>(w->parentWidget()); }

// The entries of an open list: the dialog's text on the field, the entry
// under the pointer (or chosen by the keys) on the highlight, 4 pixels in.
class EntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The list view marks the current entry as selected, and with mouse tracking switched on in
    // ControlStyle that follows the pointer too, so one state serves both mouse and keys.
    const bool chosen = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, chosen ? kDialogHighlightColour : kDialogFieldColour);
    p->setFont(option.font);
    p->setPen(chosen ? kDialogHighlightTextColour : kDialogTextColour);
    const QRect text = option.rect.adjusted(4, 0, -2, 0);
    const QString entry = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        text.width());
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, entry);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The 6 pixels are the insets paint uses, 4 on the left and 2 on the right, so an entry given
    // its full width is not shortened with an ellipsis.
    const int width = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 6;
    return {width, option.fontMetrics.height() + 4};
  }
};

// Draws the check boxes, buttons and lists of the dialogs flat, in the dialog colours. Fusion is
// the base because it draws the same on every desktop and follows the palette; whatever is not
// overridden here falls through to it. The proxy owns the base style.
class ControlStyle : public QProxyStyle {
 public:
  ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override {
    switch (hint) {
      case SH_ComboBox_Popup:  // a plain list below the box, drawn in the box's palette
        return 0;
      case SH_ComboBox_PopupFrameStyle:
        return QFrame::Box | QFrame::Plain;
      case SH_ComboBox_ListMouseTracking:
        // The view then follows the pointer without a button held, which the highlight in
        // EntryDelegate depends on.
        return 1;
      case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
      default:
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
  }

  int pixelMetric(PixelMetric metric, const QStyleOption* opt, const QWidget* w) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
        // A fixed size keeps the check box at 13 by 13 pixels, whatever Fusion would choose.
        return 13;
      case PM_ComboBoxFrameWidth:
        return 1;
      default:
        return QProxyStyle::pixelMetric(metric, opt, w);
    }
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override {
    switch (element) {
      case PE_IndicatorCheckBox:
        drawCheck(opt, p);
        return;
      case PE_FrameFocusRect:  // the lit edge shows the focus
        return;
      case PE_PanelButtonCommand:
        drawField(p, opt->rect, (opt->state & State_Sunken) ? kDialogHighlightColour : kDialogFieldColour,
                  edgeOf(opt));
        return;
      default:
        QProxyStyle::drawPrimitive(element, opt, p, w);
    }
  }

  void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    switch (element) {
      case CE_PushButtonBevel:
        // The bevel goes straight to the field drawn in drawPrimitive, so a default button gets no
        // marking of its own from the base style.
        drawPrimitive(PE_PanelButtonCommand, opt, p, w);
        return;
      case CE_ShapedFrame:
        // This element is also used for ordinary frames; only the window of an open list is drawn
        // here, the rest goes to the base style below.
        if (isListPopup(w)) {  // the open list's edge, lit like the box it came from
          const QRect r = opt->rect;
          p->fillRect(r, kDialogLinkColour);
          p->fillRect(r.adjusted(1, 1, -1, -1), kDialogFieldColour);
          return;
        }
        break;
      default:
        break;
    }
    QProxyStyle::drawControl(element, opt, p, w);
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    if (control != CC_ComboBox) {
      QProxyStyle::drawComplexControl(control, opt, p, w);
      return;
    }
    drawField(p, opt->rect, kDialogFieldColour, edgeOf(opt, opt->state & State_On));
    // The triangle, 7 wide and 4 high, in the middle of the arrow's part.
    const QRect arrow = subControlRect(CC_ComboBox, opt, SC_ComboBoxArrow, w);
    // In a box 100 wide the arrow's part covers columns 85 to 98 and its integer centre is 91. The
    // added half gives 91.5, so the triangle's base runs from 88 to 95 and begins and ends on
    // whole pixels.
    const QPointF c(arrow.center().x() + 0.5, opt->rect.top() + opt->rect.height() / 2.0);
    QPainterPath tri;
    tri.moveTo(c.x() - 3.5, c.y() - 2);
    tri.lineTo(c.x() + 3.5, c.y() - 2);
    tri.lineTo(c.x(), c.y() + 2);
    tri.closeSubpath();
    // Saving and restoring keeps the antialiasing away from later drawing with the same painter,
    // whose one-pixel edges must stay sharp.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(tri, (opt->state & State_Enabled) ? kDialogTextColour : kDialogDisabledColour);
    p->restore();
  }

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* opt, SubControl sub,
                       const QWidget* w) const override {
    if (control == CC_ComboBox) {
      const QRect r = opt->rect;
      switch (sub) {
        case SC_ComboBoxArrow:
          // The arrow's part stops one pixel short of each edge so that the frame stays free.
          // visualRect mirrors it for right-to-left layouts.
          return visualRect(opt->direction, r, QRect(r.right() - 14, r.top() + 1, 14, r.height() - 2));
        case SC_ComboBoxEditField:
          // In a box 100 wide the text gets columns 3 to 83, which leaves one free column before
          // the arrow's part at 85. The 19 must be changed together with the 14 above.
          return visualRect(opt->direction, r, QRect(r.left() + 3, r.top() + 1, r.width() - 19, r.height() - 2));
        case SC_ComboBoxListBoxPopup:
          return r;
        case SC_ComboBoxFrame:
          return r;
        default:
          break;
      }
    }
    return QProxyStyle::subControlRect(control, opt, sub, w);
  }

 private:
  static void drawCheck(const QStyleOption* opt, QPainter* p) {
    const QRect r = opt->rect;
    drawField(p, r, kDialogFieldColour, edgeOf(opt));
    // A partly checked box shows the same tick as a checked one.
    if (!(opt->state & (State_On | State_NoChange))) return;
    QPainterPath tick;
    // The three points are fractions of the box, so the tick scales with it; at 13 pixels it
    // starts near (3.1, 6.8), turns near (5.6, 9.4) and ends near (10, 3.8).
    tick.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.72);
    tick.lineTo(r.left() + r.width() * 0.77, r.top() + r.height() * 0.29);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen((opt->state & State_Enabled) ? kDialogTextColour : kDialogDisabledColour, 1.8, Qt::SolidLine,
                   Qt::RoundCap, Qt::RoundJoin));
    p->drawPath(tick);
    p->restore();
  }
};

}  // namespace

QStyle* dialogControlStyle() {
  // A widget does not take ownership of the style it is given, so one instance is made on first
  // use and shared. The application must exist by then.
  static ControlStyle* style = [] {
    auto* s = new ControlStyle;
    s->setParent(QCoreApplication::instance());  // ends with the application, after every dialog
    return s;
  }();
  return style;
}

void styleList(QComboBox* list) {
  // A style set on a widget does not pass to its children, so the box, its view and the pop-up
  // window around the view each get it. Without the last, the frame of the open list would not be
  // drawn by ControlStyle.
  QStyle* style = dialogControlStyle();
  list->setStyle(style);
  list->setPalette(dialogControlPalette());
  QAbstractItemView* entries = list->view();  // makes the pop-up
  entries->setStyle(style);
  entries->setPalette(dialogControlPalette());
  list->setItemDelegate(new EntryDelegate(list));
  if (QWidget* popup = entries->window(); popup != entries) popup->setStyle(style);
}

void styleBox(QCheckBox* box) {
  box->setStyle(dialogControlStyle());
  box->setPalette(dialogControlPalette());
  arrowKeysOff(box);
}

void styleButton(QPushButton* button) {
  button->setStyle(dialogControlStyle());
  button->setPalette(dialogControlPalette());
  arrowKeysOff(button);
  button->setIcon(QIcon());
}

QPixmap dialogInfoSign(int size, qreal devicePixelRatio) {
  // The size is in logical pixels and the pixmap is made in device pixels: 32 at a ratio of 2
  // gives 64 by 64. Setting the ratio before painting lets everything below use logical
  // coordinates.
  QPixmap sign(QSize(size, size) * devicePixelRatio);
  sign.setDevicePixelRatio(devicePixelRatio);
  sign.fill(Qt::transparent);
  QPainter p(&sign);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kDialogLinkColour);
  p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
  p.setBrush(kDialogBackground);
  // The letter is laid out on a grid of 32 units. At size 32 the dot is centred at height 9.5 and
  // the stem runs from 13.5 to 26; at size 16 all of it is halved.
  const qreal u = size / 32.0;
  p.drawEllipse(QPointF(size / 2.0, 9.5 * u), 2.4 * u, 2.4 * u);  // the dot
  p.drawRoundedRect(QRectF(size / 2.0 - 2.2 * u, 13.5 * u, 4.4 * u, 12.5 * u), 1.0 * u, 1.0 * u);
  return sign;
}

int dialogScale(const QWidget* widget) { return ui::imageScaleFor(widget->devicePixelRatioF()); }

namespace {

// The pictures read ahead, each handed over once: path -> its reading.
std::mutex aheadMutex;
// Guarded by aheadMutex. An entry is present from the request until readPicture takes it, even
// while its file is still being read.
std::map<QString, std::shared_future<QImage>> ahead;
std::future<void> reader;  // the reading thread; its end is waited for at the program's end

QString twiceName(const QString& file) {
  const QFileInfo info(file);
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
}

// The picture of a file: the one read ahead when there is one, else read now.
QImage readPicture(const QString& path) {
  // The lock covers only the lookup. Waiting for a picture that is still being read happens after
  // its release, so a slow file does not block other users of the map. As the entry is erased, a
  // second request for the same path reads the file again.
  std::shared_future<QImage> reading;
  {
    const std::lock_guard<std::mutex> lock(aheadMutex);
    if (auto it = ahead.find(path); it != ahead.end()) {
      reading = it->second;
      ahead.erase(it);
    }
  }
  return reading.valid() ? reading.get() : QImage(path);
}

}  // namespace

void readDialogPicturesAhead(const QString& dialogsFolder, int scale) {
  QStringList files;
  for (const QString& name : {QStringLiteral("start.png"), QStringLiteral("result.png")}) {
    const QString file = dialogsFolder + QLatin1Char('/') + name;
    files << file;
    if (scale > 1) files << twiceName(file);
  }
  // One thread reads them in turn; each picture is handed over as soon as it is read.
  auto promises = std::make_shared<std::vector<std::promise<QImage>>>(files.size());
  {
    const std::lock_guard<std::mutex> lock(aheadMutex);
    // The futures are entered before the thread starts, so a dialog that opens right away waits
    // for the running read instead of reading the file a second time.
    for (qsizetype i = 0; i < files.size(); ++i) ahead[files[i]] = (*promises)[i].get_future().share();
  }
  // The promises are held by a shared pointer because the thread outlives this call. QImage is
  // used since, unlike QPixmap, it may be loaded outside the GUI thread. On a second call,
  // replacing the old future waits until the earlier thread has finished.
  reader = std::async(std::launch::async, [files, promises] {
    for (qsizetype i = 0; i < files.size(); ++i) (*promises)[i].set_value(QImage(files[i]));
  });
}

// Tries the large picture, then the plain one, then a flat colour, so the caller gets a usable
// image even when files are absent. The result may be at 1x although a larger scale was asked for;
// pictureScale tells which it is.
QImage dialogBackground(const QString& file, int width, int height, int scale) {
  if (scale > 1) {
    QImage large = readPicture(twiceName(file));
    // The size must match exactly, since the dialog's controls are placed over the picture: for
    // 400 by 300 at scale 2 it has to be 800 by 600.
    if (!large.isNull() && large.width() == width * scale && large.height() == height * scale) {
      large = large.convertToFormat(QImage::Format_RGB32);
      // With the ratio set, the picture is painted at its logical size, and pictureScale can read
      // the scale back from it.
      large.setDevicePixelRatio(scale);
      return large;
    }
  }
  QImage image = readPicture(file);
  if (image.isNull() || image.width() != width || image.height() != height) {
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(kDialogBackground);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

int pictureScale(const QImage& image) { return std::max(1, static_cast<int>(std::lround(image.devicePixelRatio()))); }

// Lightens a frame one logical pixel wide around the picture, in place. The side lines are
// lightened twice in the logical row innerRow and once elsewhere; a row outside the picture means
// no such spot.
void lightenFrame(QImage& image, int innerRow, int scale, const QImage& at1x) {
  if (image.isNull()) return;
  // The rows are accessed below as 32-bit QRgb values, which is valid only for formats with four
  // bytes per pixel.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  const int s = std::max(1, scale);
  const int w = image.width();
  const int h = image.height();
  const int logicalW = w / s;
  const int logicalH = h / s;
  QImage source;
  // When the 1x picture fits, the frame colours are taken from it, so every device pixel of a
  // logical pixel gets the same colour as at 1x. Otherwise each device pixel is lightened from its
  // own value.
  if (s > 1 && at1x.width() == logicalW && at1x.height() == logicalH)
    source = at1x.convertToFormat(QImage::Format_RGB32);
  const int edge = std::min(s, w);  // device columns of the left and of the right frame line
  for (int y = 0; y < h; ++y) {
    const int ly = y / s;
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const QRgb* from = source.isNull() ? nullptr : reinterpret_cast<const QRgb*>(source.constScanLine(ly));
    // Lightens device pixel x `times` times, from the 1x picture's pixel when there is one.
    const auto lighten = [&](int x, int times) {
      // The clamp covers a width that is no multiple of the scale: at 801 pixels and scale 2 the
      // last column would ask for source column 400, but the last one is 399.
      QRgb p = from ? from[std::min(x / s, logicalW - 1)] : row[x];
      // Each pass starts from the rounded result of the one before: 100 becomes 110, then 121.
      for (int k = 0; k < times; ++k) p = lighter(p);
      row[x] = p;
    };
    const int sideTimes = ly == innerRow ? 2 : 1;
    if (ly == 0 || ly == logicalH - 1) {
      // The corners are left out here because the side loops below cover them; otherwise they
      // would be lightened twice when there is no 1x source.
      for (int x = edge; x < w - edge; ++x) lighten(x, 1);
    }
    for (int x = 0; x < edge; ++x) lighten(x, sideTimes);
    // Starting no earlier than edge keeps the two sides apart in a very narrow picture: with 3
    // columns at scale 2 the left side takes 0 and 1, the right only 2.
    for (int x = std::max(edge, w - edge); x < w; ++x) lighten(x, sideTimes);
  }
}

}  // namespace quarn
