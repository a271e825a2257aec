// The reference for start-up figures: an empty Qt window of the game
// window's size, borderless, shown as soon as the application exists.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setFixedSize(950, 670);
  window.show();
  return app.exec();
}
