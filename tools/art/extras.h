// The dialog backgrounds and the program icon.
#pragma once

#include <QImage>

namespace quarn::art {

QImage drawStartDialog();   // 222 x 292 with the logo
QImage drawResultDialog();  // 641 x 292
QImage drawIcon(int size);  // a piece on a board corner, with transparency

}  // namespace quarn::art
