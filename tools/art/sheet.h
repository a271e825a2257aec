// Review pictures: each design put together as the game window shows it,
// with pieces on the board and in the stocks, and one sheet of them all.
#pragma once

#include <QDir>

namespace quarn::art {

// Reads the pictures from assets and writes preview<D>.png and sheet.png into out.
bool writeReviewSheet(const QDir& assets, const QDir& out);

}  // namespace quarn::art
