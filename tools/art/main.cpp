// quarn-art FOLDER: draws every picture of the game into FOLDER.
// quarn-art --review ASSETS OUT: puts each design together as the window
// shows it (preview<D>.png) and writes a sheet of them all (sheet.png).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <QDir>
#include <QGuiApplication>

#include "designs.h"
#include "extras.h"
#include "pieces.h"
#include "sheet.h"
#include "ui/raw_picture.h"

namespace {

// Writes NAME.png, and with raw also NAME.qraw, the packed form the game
// unpacks without an image reader.
bool save(const QImage& img, const QDir& root, const QString& relative, bool raw = false) {
  const QString path = root.filePath(relative);
  // Light compression: the pictures are drawn at every build.
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !img.save(path, "PNG", 80) ||
      (raw && !quarn::ui::writeRawPicture(img, quarn::ui::rawPicturePath(path)))) {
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
  // Every picture twice: NAME.png, and NAME@2x.png for screens with twice the
  // pixels, the same drawing sampled at twice the density. The design
  // pictures and the icon's small sizes (raw) also as NAME.qraw and NAME@2x.qraw.
  struct Job {
    QString file;
    std::function<QImage(int scale)> draw;
    bool raw = true;
  };
  std::vector<Job> jobs;
  for (const Design& d : designs()) {
    const QString folder = QString("design%1/").arg(d.number);
    jobs.push_back({folder + "background", [&d](int scale) { return drawBackground(d, scale); }});
    jobs.push_back({folder + "bar", [&d](int scale) { return drawBar(d, scale); }});
  }
  for (const PieceSet& set : pieceSets())
    for (const bool white : {false, true})
      jobs.push_back({QString("pieces/%1_%2").arg(QChar(set.name)).arg(white ? "white" : "black"),
                      [&set, white](int scale) { return drawPiece(set, white, scale); }});
  jobs.push_back({"dialogs/result", [](int scale) { return drawResultDialog(scale); }, false});
  // The icon's sizes that the window reads before its first frame are raw
  // too; the larger ones are read after it.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    jobs.push_back(
        {QString("icon/quarn_%1").arg(size), [size](int scale) { return drawIcon(size, scale); }, size <= 48});

  // The pictures are drawn side by side, one worker per processor; the
  // logo's lettering is drawn here, where the fonts were set up.
  bool ok = save(drawStartDialog(1), root, "dialogs/start.png") && save(drawStartDialog(2), root, "dialogs/start@2x.png");
  std::atomic<size_t> next{0};
  std::atomic<bool> allSaved{true};
  auto work = [&] {
    for (size_t i = next++; i < 2 * jobs.size(); i = next++) {
      // The larger 2x pictures first, so that no worker is left with one at the end.
      const Job& job = jobs[i % jobs.size()];
      const int scale = i < jobs.size() ? 2 : 1;
      if (!save(job.draw(scale), root, job.file + (scale == 2 ? "@2x.png" : ".png"), job.raw)) allSaved = false;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++i) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
  return ok && allSaved ? 0 : 1;
}
