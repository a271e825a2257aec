// The sound player's Qt Multimedia output, loaded by Quarn_Ext only when no
// PulseAudio server answers. The samples go to the default output through a
// QAudioSink; once the sink has taken the last of them, the player waits for
// what the sink still holds to be played before it lets the process end.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

#include "sound_player/pcm.h"

namespace {

using quarn::sound::Pcm;
using quarn::sound::SampleFormat;

// Qt's sample format for pcm; 24-bit samples have none.
QAudioFormat::SampleFormat qtFormat(SampleFormat f) {
  switch (f) {
    case SampleFormat::U8: return QAudioFormat::UInt8;
    case SampleFormat::S16: return QAudioFormat::Int16;
    case SampleFormat::S32: return QAudioFormat::Int32;
    case SampleFormat::F32: return QAudioFormat::Float;
    case SampleFormat::S24: break;
  }
  return QAudioFormat::Unknown;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int quarnPlayWithQt(int argc, char** argv, const Pcm* pcm,
                                                                      int deadlineMs) {
  QCoreApplication app(argc, argv);
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return 0;  // no sound device
  QAudioFormat format;
  format.setSampleRate(pcm->rate);
  format.setChannelCount(pcm->channels);
  format.setSampleFormat(qtFormat(pcm->format));
  if (format.sampleFormat() == QAudioFormat::Unknown || !device.isFormatSupported(format)) return 0;

  QByteArray samples = QByteArray::fromRawData(pcm->data, static_cast<qsizetype>(pcm->bytes));
  QBuffer source(&samples);
  source.open(QIODevice::ReadOnly);
  QAudioSink sink(device, format);
  bool draining = false;
  QObject::connect(&sink, &QAudioSink::stateChanged, &app, [&](QAudio::State state) {
    if (draining) return;
    if (state == QAudio::IdleState && source.atEnd()) {
      // The sink has taken every sample; up to its whole buffer is still on
      // its way to the speaker.
      draining = true;
      const qint64 heldUs = format.durationForBytes(std::max<qsizetype>(sink.bufferSize(), 0));
      QTimer::singleShot(static_cast<int>(heldUs / 1000) + 20, &app, &QCoreApplication::quit);
    } else if (state == QAudio::StoppedState || sink.error() != QAudio::NoError) {
      QCoreApplication::quit();
    }
  });
  QTimer::singleShot(deadlineMs, &app, &QCoreApplication::quit);
  sink.start(&source);
  if (sink.error() != QAudio::NoError) return 0;
  return app.exec();
}
