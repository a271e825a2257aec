// The samples of one sound as the sound player hands them to an output: plain
// interleaved PCM as stored in the WAV file, no Qt, so the player can start
// without loading any framework.
#pragma once

#include <cstddef>

namespace quarn::sound {

enum class SampleFormat { U8, S16, S24, S32, F32 };

// The bytes of one sample of one channel.
inline constexpr std::size_t bytesPerSample(SampleFormat f) {
  switch (f) {
    case SampleFormat::U8: return 1;
    case SampleFormat::S16: return 2;
    case SampleFormat::S24: return 3;
    case SampleFormat::S32:
    case SampleFormat::F32: return 4;
  }
  return 1;
}

struct Pcm {
  SampleFormat format = SampleFormat::S16;
  int rate = 0;
  int channels = 0;
  const char* data = nullptr;
  std::size_t bytes = 0;
};

}  // namespace quarn::sound

// The Qt Multimedia output, a module beside the player that is loaded only
// when no PulseAudio server answers. It plays pcm on the default output and
// returns once the output has played it, or by deadlineMs after its start;
// with no output device it returns at once.
extern "C" int quarnPlayWithQt(int argc, char** argv, const quarn::sound::Pcm* pcm, int deadlineMs);
inline constexpr const char* kQuarnQtOutputModule = "Quarn_Ext_qt.so";
inline constexpr const char* kQuarnQtOutputEntry = "quarnPlayWithQt";
