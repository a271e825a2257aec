// The window's first frame, composed ahead on a thread of its own.
//
// main starts it before the application object exists, so loading the
// design's pictures, the first rendering pass, the two bars and the small
// sizes of the program icon overlap Qt's connection to the display. The main
// window takes the result only when it is exactly what it would compose
// itself at that point (same pictures, scale, colour, flags and board);
// otherwise it composes its own frame and this one is dropped. Everything
// here is work on images: no widget, font or pixmap, which need the
// application object.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "ui/designs.h"
#include "ui/render.h"

namespace quarn {
struct GameState;
}

namespace quarn::ui {

// What the first frame is composed for.
struct FirstFrameKey {
  QString assetsDir;  // as the window loads its pictures from
  int design = 3;     // a design of the table (an unknown one is asked for as 3)
  bool plain = false;
  int color = 0;      // "Color"
  int scale = 1;      // the images' scale (imageScaleFor)
  bool operator==(const FirstFrameKey&) const = default;
};

// The composed frame: the pictures, and the window's images after a full
// rendering pass of `state` with `flagsBefore`, followed by renderGUI.
struct ComposedFrame {
  ComposedFrame();
  ~ComposedFrame();
  DesignPictures pictures;
  WindowImages images{1, WindowImages::Start::Unmade};
  std::unique_ptr<const GameState> state;  // the board the pass drew: a fresh game's, empty
  RenderFlags flagsBefore, flagsAfter;
};

class FirstFrame {
 public:
  // Starts composing at once. With `scaleOf`, the composing thread asks it
  // for the scale first (it may ask the display, which takes a round trip)
  // and composes at that scale instead of the key's.
  explicit FirstFrame(FirstFrameKey key, std::function<int()> scaleOf = {});
  ~FirstFrame();  // waits for the threads
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  // What the frame is composed for; waits for the scale when scaleOf gives it.
  const FirstFrameKey& key();
  // Waits for the thread and hands the frame over, once; null when a picture
  // was missing (the window then loads them itself and names the file).
  std::unique_ptr<ComposedFrame> take();
  // Waits for the icon's pictures of the sizes up to kFirstIconSizes at the
  // key's scale (iconPictureFiles), which a second thread reads, and hands
  // them over, once; empty when none was read.
  std::vector<QImage> takeIconPictures();

 private:
  FirstFrameKey key_;
  std::promise<int> scalePromise_;
  std::shared_future<int> scale_ = scalePromise_.get_future().share();
  bool scaleTaken_ = false;
  std::unique_ptr<ComposedFrame> frame_;
  std::promise<std::vector<QImage>> iconPromise_;
  std::future<std::vector<QImage>> iconPictures_ = iconPromise_.get_future();
  std::thread iconThread_, thread_;
};

// The largest icon size the window has before its first paint: the title
// bar's 20 pixels come from these at any scale. The larger ones, which only
// the desktop's task switcher uses, follow after the first paint.
inline constexpr int kFirstIconSizes = 48;

// The image scale a window is likely to get, read before the application
// object exists: QT_SCALE_FACTOR times the desktop's Xft.dpi / 96 when
// `desktopDpi` (the Xft.dpi the desktop sets) is above 0. When the guess
// misses, the window composes its own frame.
int likelyImageScale(double desktopDpi = 0);

// What a window over these pictures will most likely compose first: the
// design and colour the settings hold now, at the likely scale.
FirstFrameKey likelyFirstFrame(SettingsStore& settings, const QString& assetsDir, bool plain);

// The fields of the state that a rendering pass reads agree.
bool sameBoardForPass(const GameState& a, const GameState& b);

}  // namespace quarn::ui
