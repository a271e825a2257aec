// Start-up of the game: for now, the bare main window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Quarn"));
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setAlignment(Qt::AlignCenter);
  window.resize(950, 670);
  window.show();
  return app.exec();
}
