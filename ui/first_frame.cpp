#include "ui/first_frame.h"

#include "game/game_state.h"

#include <QThread>
#include <QtGlobal>
#include <utility>

namespace quarn::ui {

ComposedFrame::ComposedFrame() : state(std::make_unique<GameState>()) {}
ComposedFrame::~ComposedFrame() = default;

FirstFrame::FirstFrame(FirstFrameKey key, std::function<int()> scaleOf) : key_(std::move(key)) {
  // Qt takes the first thread that asks for its thread data as the main
  // thread; the thread below reads files through QObjects, so the calling
  // (main) thread asks first.
  QThread::currentThread();
  // The threads work on their own copies of the key; nothing else is shared
  // but the scale (a shared future the composing thread fulfils when it
  // reads the scale itself) until the hand-over (the promise, or take()
  // having joined).
  // The icon's pictures are read beside the frame, whose pictures are
  // unpacked from their raw files on its own thread.
  if (!scaleOf) scalePromise_.set_value(key_.scale);
  iconThread_ = std::thread([this, key = key_, scale = scale_] {
    std::vector<QImage> icon;
    for (const QString& file : iconPictureFiles(key.assetsDir, kFirstIconSizes, scale.get()))
      if (QImage picture = loadIconPicture(file); !picture.isNull()) icon.push_back(std::move(picture));
    iconPromise_.set_value(std::move(icon));
  });
  thread_ = std::thread([this, key = key_, scaleOf = std::move(scaleOf)]() mutable {
    if (scaleOf) {
      key.scale = scaleOf();
      scalePromise_.set_value(key.scale);
    }
    auto frame = std::make_unique<ComposedFrame>();
    QString missing;
    if (!loadDesignPictures(key.assetsDir, key.design, key.plain, frame->pictures, &missing, key.scale)) return;
    // Nothing in the images is cleared that the first pass covers.
    frame->images = WindowImages(key.scale, WindowImages::Start::ToBeCovered);
    frame->flagsBefore.plain = key.plain;
    frame->flagsAfter = frame->flagsBefore;
    RenderPass(frame->images, frame->pictures, frame->flagsAfter, *frame->state, key.color, false);
    renderGUI(frame->images, frame->pictures);
    frame_ = std::move(frame);
  });
}

FirstFrame::~FirstFrame() {
  for (std::thread* t : {&iconThread_, &thread_})
    if (t->joinable()) t->join();
}

const FirstFrameKey& FirstFrame::key() {
  if (!std::exchange(scaleTaken_, true)) key_.scale = scale_.get();
  return key_;
}

std::unique_ptr<ComposedFrame> FirstFrame::take() {
  if (thread_.joinable()) thread_.join();
  return std::move(frame_);
}

std::vector<QImage> FirstFrame::takeIconPictures() {
  return iconPictures_.valid() ? iconPictures_.get() : std::vector<QImage>{};
}

int likelyImageScale(double desktopDpi) {
  bool ok = false;
  const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return imageScaleFor((ok && factor > 0 ? factor : 1.0) * (desktopDpi > 0 ? desktopDpi / 96.0 : 1.0));
}

FirstFrameKey likelyFirstFrame(SettingsStore& settings, const QString& assetsDir, bool plain) {
  const int design = readInt(settings, settings::kDesign);
  return {assetsDir, isDesign(design) ? design : 3, plain, readInt(settings, settings::kColor), likelyImageScale()};
}

bool sameBoardForPass(const GameState& a, const GameState& b) {
  return a.pos().Board == b.pos().Board && a.pos().HumanPlaced == b.pos().HumanPlaced && a.pos().ComputerPlaced == b.pos().ComputerPlaced &&
         a.QuitEarly == b.QuitEarly && a.AnimFromPoint == b.AnimFromPoint;
}

}  // namespace quarn::ui
