// quarn-art FOLDER: draws every picture of the game into FOLDER.
// quarn-art --review ASSETS OUT: puts each design together as the window
// shows it (preview<D>.png) and writes a sheet of them all (sheet.png).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <QDir>
#include <QGuiApplication>

#include "designs.h"
#include "extras.h"
#include "pieces.h"
#include "sheet.h"

namespace {

bool save(const QImage& img, const QDir& root, const QString& relative) {
  const QString path = root.filePath(relative);
  // Light compression: the pictures are drawn at every build.
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !img.save(path, "PNG", 80)) {
    std::fprintf(stderr, "quarn-art: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool review = argc == 4 && QByteArray(argv[1]) == "--review";
  if (argc != 2 && !review) {
    std::fprintf(stderr, "usage: quarn-art FOLDER | quarn-art --review ASSETS OUT\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the logo
  if (review) return quarn::art::writeReviewSheet(QDir(argv[2]), QDir(argv[3])) ? 0 : 1;
  const QDir root(QString::fromLocal8Bit(argv[1]));
  using namespace quarn::art;
  // The designs are drawn side by side, one per processor.
  std::atomic<size_t> next{0};
  std::atomic<bool> designsOk{true};
  auto drawDesigns = [&] {
    for (size_t i = next++; i < designs().size(); i = next++) {
      const Design& d = designs()[i];
      const QString folder = QString("design%1/").arg(d.number);
      if (!save(drawBackground(d), root, folder + "background.png") || !save(drawBar(d), root, folder + "bar.png"))
        designsOk = false;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++i) workers.emplace_back(drawDesigns);
  drawDesigns();
  for (std::thread& t : workers) t.join();
  bool ok = designsOk;
  for (const PieceSet& set : pieceSets()) {
    ok = save(drawPiece(set, false), root, QString("pieces/%1_black.png").arg(QChar(set.name))) && ok;
    ok = save(drawPiece(set, true), root, QString("pieces/%1_white.png").arg(QChar(set.name))) && ok;
  }
  ok = save(drawStartDialog(), root, "dialogs/start.png") && ok;
  ok = save(drawResultDialog(), root, "dialogs/result.png") && ok;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    ok = save(drawIcon(size), root, QString("icon/quarn_%1.png").arg(size)) && ok;
  return ok ? 0 : 1;
}
