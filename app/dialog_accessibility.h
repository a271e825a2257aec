// The dialogs as a screen reader sees them: every link (and every sign that
// takes a click) is a push button with its text, or its tool tip where the
// text is a sign, and a press action that does what a left click does; the
// dialogs are dialogs named by what they say (the question, the message, the
// result's heading), and the widget that holds the keys when one opens reads
// as its dialog; the result dialog's chart has a text alternative, the counts
// it draws. Together with the game window's interfaces (ui/
// accessibility.h), installed by one call.
#pragma once

#include <QString>

#include "ui/accessibility.h"

namespace quarn {

class LinkLabel;
class ResultDialog;

// The name a link is read by: its text, or its tool tip where the text holds
// no letter or digit ("×", " ? ").
QString linkAccessibleName(const LinkLabel& link);
// The result dialog's chart in words: "Games won: User 3, Computer 5".
QString chartAccessibleText(const ResultDialog& dialog, bool english);

// The game window's and the dialogs' interfaces, for `window`.
void installAccessibility(ui::MainWindow& window, ui::AccessibleGame game);

}  // namespace quarn
