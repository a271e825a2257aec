// Where the Qt tests find the program's folder: its pictures and quarn-render,
// which the picture tests read and skip without.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace quarn::ui {

inline QString programDir() { return QStringLiteral(QUARN_PROGRAM_DIR); }
inline QString assetsDir() { return programDir() + QStringLiteral("/assets"); }
inline bool haveAssets() { return QDir(assetsDir()).exists(QStringLiteral("design3/background.png")); }
// quarn-render and the designs' pictures are both built.
inline bool haveRenderer() { return QFileInfo::exists(programDir() + QStringLiteral("/quarn-render")) && haveAssets(); }

}  // namespace quarn::ui
