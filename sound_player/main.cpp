// Quarn_Ext, the game's sound player. Started with no arguments, it reads the
// number of the sound to play from "Temporary" "Sound" of the game's settings
// store and plays sounds/<number>.wav from its own folder. Without a number
// from 1 to 16 it plays nothing (the game starts it that way once to warm it
// up). It never shows a window and is gone within five seconds whatever
// happens, also when there is no sound device.
//
// Its time from start to the first sample is part of the delay a player hears
// after a click, so it loads nothing it does not need: the store and the WAV
// file are read directly, and where a PulseAudio server answers (PipeWire
// speaks its protocol too) the samples go to it through its simple API, then
// the player waits for the server to have played them all. Only when no such
// server answers is the Qt Multimedia output loaded, from a module beside the
// player.
//
// The game writes the next sound's number to the same key while this one may
// still start, so the key is read first of all, before any audio library is
// loaded: the player links nothing but the C++ runtime.

#include <dlfcn.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if QUARN_HAVE_PULSE
#include <pulse/simple.h>
#endif

#include "sound_player/pcm.h"

namespace {

using quarn::sound::Pcm;
using quarn::sound::SampleFormat;

// The outputs give up at this moment; the process is ended outright a
// little later whatever the audio system does. A PulseAudio sink that has
// been running with a long buffer (up to 2 s, its default) may start a new
// stream that late: the longest sound, 1.85 s, still fits after it.
constexpr int kDeadlineMs = 4400;
constexpr int kHardStopMs = 4700;
constexpr long kPlayedOutMarginUs = 5000;

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game's settings file: the INI file "Quarn/Quarn gen5.ini" in the user's
// configuration folder, where the game's store keeps it.
std::string settingsFile() {
  std::string config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string homeDir = home ? home : "";
  if (xdg && *xdg == '/')
    config = xdg;
  else if (xdg && *xdg)
    config = homeDir + '/' + xdg;
  else
    config = homeDir + "/.config";
  return config + "/Quarn/Quarn gen5.ini";
}

// The value of key in [section] of an INI text as the game's store writes it
// (a plain or double-quoted value); nothing when it is not there.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key) {
  std::optional<std::string> value;
  bool inSection = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      inSection = line.substr(1, line.size() - 2) == section;
    } else if (inSection) {
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos || trimmed(line.substr(0, eq)) != key) continue;
      std::string_view v = trimmed(line.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      value = std::string(v);
    }
  }
  return value;
}

// The sound number in the store, or nothing when the key is missing or does
// not hold a whole number from 1 to 16.
std::optional<int> pendingSound() {
  const std::optional<std::string> text = readFile(settingsFile());
  if (!text) return std::nullopt;
  const std::optional<std::string> value = iniValue(*text, "Temporary", "Sound");
  if (!value) return std::nullopt;
  const std::string_view v = trimmed(*value);
  int number = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), number);
  if (error != std::errc() || end != v.data() + v.size() || number < 1 || number > 16) return std::nullopt;
  return number;
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// The samples of a PCM (integer or float) WAV file; nothing when the file
// cannot be read as one. pcm.data points into file.
std::optional<Pcm> parseWav(const std::string& file) {
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return std::nullopt;
  std::optional<Pcm> pcm;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::string_view id(file.data() + at, 4);
    const std::size_t size = le(file, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= file.size()) {
      const std::uint32_t tag = le(file, body, 2), bits = le(file, body + 14, 2);
      Pcm p;
      p.channels = static_cast<int>(le(file, body + 2, 2));
      p.rate = static_cast<int>(le(file, body + 4, 4));
      if (tag == 1 && bits == 8) p.format = SampleFormat::U8;
      else if (tag == 1 && bits == 16) p.format = SampleFormat::S16;
      else if (tag == 1 && bits == 24) p.format = SampleFormat::S24;
      else if (tag == 1 && bits == 32) p.format = SampleFormat::S32;
      else if (tag == 3 && bits == 32) p.format = SampleFormat::F32;
      else return std::nullopt;
      if (p.channels < 1 || p.channels > 8 || p.rate < 1000 || p.rate > 192000) return std::nullopt;
      pcm = p;
    } else if (id == "data") {
      if (!pcm) return std::nullopt;
      pcm->data = file.data() + body;
      // Whole frames only: the outputs take nothing else.
      const std::size_t frame = static_cast<std::size_t>(pcm->channels) * quarn::sound::bytesPerSample(pcm->format);
      pcm->bytes = std::min(size, file.size() - body) / frame * frame;
      return pcm;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

// The folder this program was started from.
std::string programFolder() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return ".";
  const std::string path(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

#if QUARN_HAVE_PULSE
// The PulseAudio simple API, loaded only once there is a sound to play: the
// library brings some thirty others, and the store must be read before they
// are mapped (see main).
struct PulseSimple {
  decltype(&pa_simple_new) open;
  decltype(&pa_simple_write) write;
  decltype(&pa_simple_drain) drain;
  decltype(&pa_simple_get_latency) latency;
  decltype(&pa_simple_free) close;
};

std::optional<PulseSimple> loadPulseSimple() {
  // Lazily bound: resolving all of its libraries up front costs tens of ms.
  void* lib = dlopen("libpulse-simple.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  PulseSimple api{reinterpret_cast<decltype(&pa_simple_new)>(dlsym(lib, "pa_simple_new")),
                  reinterpret_cast<decltype(&pa_simple_write)>(dlsym(lib, "pa_simple_write")),
                  reinterpret_cast<decltype(&pa_simple_drain)>(dlsym(lib, "pa_simple_drain")),
                  reinterpret_cast<decltype(&pa_simple_get_latency)>(dlsym(lib, "pa_simple_get_latency")),
                  reinterpret_cast<decltype(&pa_simple_free)>(dlsym(lib, "pa_simple_free"))};
  if (!api.open || !api.write || !api.drain || !api.latency || !api.close) return std::nullopt;
  return api;
}

// Milliseconds since the player started.
long elapsedMs(const timespec& since) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000L + (now.tv_nsec - since.tv_nsec) / 1000000L;
}

// Waits until the sink has played what it holds of the stream. The drain
// ends once the server has mixed the last sample into the sink's buffer, not
// once the sink has played it, and a sink that rewinds (PulseAudio on a sound
// card, or its null sink) takes a closed stream's unplayed samples back out
// of its buffer: closing the stream right after the drain cut a sound by
// whatever the sink still held of it. Right after the drain the stream's latency is just that: how
// long its last sample still takes to be heard. (Asked again later it does
// not fall to nothing: it goes on counting the sink's own buffer.) Ends at
// the latest at deadlineMs after the player's start.
void awaitPlayedOut(const PulseSimple& pulse, pa_simple* stream, const timespec& started, long deadlineMs) {
  int error = 0;
  const pa_usec_t left = pulse.latency(stream, &error);
  if (left == static_cast<pa_usec_t>(-1)) return;
  const long budgetUs = (deadlineMs - elapsedMs(started)) * 1000L;
  // A few ms more for the server's timing report, which is interpolated.
  const long waitUs = std::min<long>(static_cast<long>(left) + kPlayedOutMarginUs, budgetUs);
  if (waitUs > 0) usleep(static_cast<useconds_t>(waitUs));
}

// Plays pcm on the PulseAudio server and returns once the sink has played
// the last sample (or at deadlineMs after the player's start). False when no
// server answers, so nothing was played.
bool playWithPulse(const Pcm& pcm, const timespec& started, long deadlineMs) {
  const std::optional<PulseSimple> pulse = loadPulseSimple();
  if (!pulse) return false;
  pa_sample_spec spec{};
  switch (pcm.format) {
    case SampleFormat::U8: spec.format = PA_SAMPLE_U8; break;
    case SampleFormat::S16: spec.format = PA_SAMPLE_S16LE; break;
    case SampleFormat::S24: spec.format = PA_SAMPLE_S24LE; break;
    case SampleFormat::S32: spec.format = PA_SAMPLE_S32LE; break;
    case SampleFormat::F32: spec.format = PA_SAMPLE_FLOAT32LE; break;
  }
  spec.rate = static_cast<std::uint32_t>(pcm.rate);
  spec.channels = static_cast<std::uint8_t>(pcm.channels);
  // A small buffer of 50 ms, so that the sound starts at once; the rest the
  // server's defaults.
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(spec.rate / 20 * spec.channels * quarn::sound::bytesPerSample(pcm.format));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* stream =
      pulse->open(nullptr, "Quarn", PA_STREAM_PLAYBACK, nullptr, "Quarn sound", &spec, nullptr, &attr, &error);
  if (!stream) return false;
  // The server is there: whatever happens now, the sound is not tried again elsewhere.
  if (pulse->write(stream, pcm.data, pcm.bytes, &error) == 0 && pulse->drain(stream, &error) == 0)
    awaitPlayedOut(*pulse, stream, started, deadlineMs);
  pulse->close(stream);
  return true;
}
#endif

// Plays pcm through the Qt Multimedia module beside the player, if it is there.
void playWithQt(int argc, char** argv, const Pcm& pcm) {
  const std::string module = programFolder() + '/' + kQuarnQtOutputModule;
  void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return;
  using Entry = int (*)(int, char**, const Pcm*, int);
  if (const auto play = reinterpret_cast<Entry>(dlsym(handle, kQuarnQtOutputEntry)))
    play(argc, argv, &pcm, kDeadlineMs);
  // The module stays loaded: the process ends right after.
}

}  // namespace

int main(int argc, char** argv) {
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  const std::optional<int> number = pendingSound();

  // Whatever the audio system does, the process ends in time.
  signal(SIGALRM, [](int) { _exit(0); });
  itimerval stop{};
  stop.it_value.tv_sec = kHardStopMs / 1000;
  stop.it_value.tv_usec = kHardStopMs % 1000 * 1000;
  setitimer(ITIMER_REAL, &stop, nullptr);

  if (!number) return 0;  // nothing to play: the warm-up
  const std::optional<std::string> file =
      readFile(programFolder() + "/sounds/" + std::to_string(*number) + ".wav");
  if (!file) return 0;
  const std::optional<Pcm> pcm = parseWav(*file);
  if (!pcm || pcm->bytes == 0) return 0;
#if QUARN_HAVE_PULSE
  if (playWithPulse(*pcm, started, kDeadlineMs)) return 0;
#endif
  playWithQt(argc, argv, *pcm);
  return 0;
}
