// The look shared by the program's own dialogs: the brown background, the
// text and link colours, fonts given in points of a 96-dpi screen, link
// labels with the hand pointer and a hover colour, the dialogs' own drawing
// of their lists, check boxes and buttons, the background picture of a
// dialog and the lightened frame.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QPalette;
class QPushButton;
class QStyle;
class QWidget;

namespace quarn {

inline const QColor kDialogBackground{58, 42, 30};
inline const QColor kDialogLinkColour{228, 224, 221};
inline const QColor kDialogTextColour{255, 224, 192};
inline const QColor kDialogDisabledColour{150, 132, 118};
// A link under the pointer.
inline const QColor kDialogLinkHoverColour{255, 206, 128};
// The controls: a field darker than the dialog, edged in a muted tan (in
// the link colour under the pointer, with the focus or open); the chosen
// entry of an open list on the confirmation panel's brown.
inline const QColor kDialogFieldColour{36, 26, 18};
inline const QColor kDialogEdgeColour{150, 124, 100};
inline const QColor kDialogHighlightColour{104, 74, 52};
inline const QColor kDialogHighlightTextColour{255, 240, 226};

// A font of the given family and size in points (96 dpi: pixels = points * 4 / 3),
// with the metric-compatible families of this system as fallbacks: "Arial"
// falls back to Liberation Sans, "Lucida Console" to DejaVu Sans Mono, the
// others to DejaVu Sans.
QFont dialogFont(const QString& family, double points, bool bold = false, bool underline = false);

// A label that acts as a link: underlined text in the link colour, the hand
// pointer, and onPress called with the mouse button pressed on it. With
// asLink false it is a plain text in the text colour that still takes presses
// (the labels of the check boxes).
//
// A link that is enabled takes the hover colour while the pointer is over
// it; setHover switches that on for a sign that is no link (the panel's
// close sign) or off.
//
// The keyboard: Tab reaches every link (setFocusPolicy(Qt::TabFocus) adds a
// sign that is no link), Space presses the link with the focus as a left
// click does, and a link that has the focus from the keyboard wears a ring
// in the link colour, a frame of one logical pixel two pixels out from its
// text, drawn by a small widget beside it (so the dialog's pictures under
// the link stay as they are).
class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& text, const QFont& font, QWidget* parent, bool asLink = true);
  std::function<void(Qt::MouseButton)> onPress;

  void setHover(bool on);
  bool hovered() const { return hovered_; }
  // The focus ring is shown (the link has the focus, taken by Tab).
  bool focusRingShown() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void showColour();
  void showFocusRing(bool on);

  bool asLink_;
  bool hover_;
  bool hovered_ = false;
  bool keyboardFocus_ = false;  // the focus came by Tab (kept while another window is active)
  QWidget* ring_ = nullptr;     // beside the link, in its parent
};

// How far the focus ring of a link lies outside the link's own rectangle.
inline constexpr int kFocusRingGap = 2;

// A plain text label in the dialog's text colour, placed at (x, y).
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, int x, int y);

// Text and link colours for a widget and its children on the dialog background.
void applyDialogPalette(QWidget* w);

// The palette of the dialogs' controls: the field, its text, the highlight
// of an open list, the disabled texts; every role a style may fill with is
// one of the dialog's browns, none the toolkit's white.
QPalette dialogControlPalette();

// The style that draws the dialogs' controls with painter paths and
// rectangles at the screen's own resolution (so they are as sharp at 2x as
// at 1x): a list is a dark field with a tan edge and a small triangle, and
// opens as a plain list below itself, as wide as it is; a check box is a
// dark square with a drawn tick; a button is a field with a tan edge. The
// edges take the link colour under the pointer and with the focus. One style
// for the program's run, owned here.
QStyle* dialogControlStyle();

// A list, a check box or a button in the dialogs' look (the list's pop-up
// and its entries included). The arrow keys act only inside a list: on a
// check box or a button they do nothing (no focus moves by them).
void styleList(QComboBox* list);
void styleBox(QCheckBox* box);
void styleButton(QPushButton* button);

// The information sign of the dialogs (the record box's icon): a disc in
// the link colour with a brown "i", `size` logical pixels across, drawn at
// the device pixel ratio given.
QPixmap dialogInfoSign(int size, qreal devicePixelRatio);

// The scale the dialogs' pictures are drawn at on the widget's screen: 2 at
// any device pixel ratio above 1 (Qt scales them smoothly between 1 and 2), 1 otherwise.
int dialogScale(const QWidget* widget);

// The dialog's background picture of width x height logical pixels. At scale
// 2 it is `NAME@2x.png` beside `NAME.png`, with a device pixel ratio of 2;
// when that file cannot be read or has another size, the 1x picture stands
// in (device pixel ratio 1, so a painter scales it). A plain picture in the
// background colour when the 1x file cannot be read or has another size.
QImage dialogBackground(const QString& file, int width, int height, int scale = 1);

// Reads the dialogs' picture files (the start and result dialog, at 1x and,
// at a scale above 1, 2x) on a thread of its own, while the first overlay's
// pauses run; dialogBackground takes each picture from there the first time
// it is asked for, instead of decoding it then. Call in the application's
// thread.
void readDialogPicturesAhead(const QString& dialogsFolder, int scale);

// The scale a picture from dialogBackground was loaded at (1 or 2).
int pictureScale(const QImage& image);

// Lightens the frame of a dialog's picture: every pixel of the top and bottom
// rows and of the left and right columns once, and then the first and last
// pixel of row `innerRow` (the line below the logo) once more; each colour
// part is multiplied by 1.1, rounded, capped at 255.
//
// At scale 2 each of these one-pixel lines is 2 device pixels wide (logical
// pixel (x, y) covers device pixels [2x, 2x + 2) x [2y, 2y + 2)), and the
// lightened colour of a device pixel is that of the logical pixel in `at1x`,
// the same dialog's 1x picture: the frame has the same colours at scale 1
// and 2. At scale 1, or when `at1x` does not have the logical size, the
// image's own pixels are lightened.
void lightenFrame(QImage& image, int innerRow, int scale = 1, const QImage& at1x = QImage());

}  // namespace quarn
