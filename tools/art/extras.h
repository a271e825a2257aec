// The dialog backgrounds and the program icon.
#pragma once

#include <QImage>

namespace quarn::art {

// Each at `scale` device pixels per picture pixel (1 or 2).
QImage drawStartDialog(int scale);     // 222 x 292 with the logo
QImage drawResultDialog(int scale);    // 641 x 292
QImage drawIcon(int size, int scale);  // a piece on a board corner, with transparency

}  // namespace quarn::art
