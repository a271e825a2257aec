// The game's random source: uniform values in [0, 1). Every draw of the game
// goes through one injectable source so that a line of play can be replayed.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace quarn {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual double next() = 0;
  virtual void reseed(std::uint64_t seed) = 0;
};

// A draw of n: the integer part of a uniform value times n, 0 .. n-1.
inline int drawOf(RandomSource& rnd, int n) {
  int d = static_cast<int>(rnd.next() * n);
  return d < n ? d : n - 1;
}

// The generator of the real game.
class DefaultRandom : public RandomSource {
 public:
  explicit DefaultRandom(std::uint64_t seed = 1) : engine_(seed) {}
  double next() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  void reseed(std::uint64_t seed) override { engine_.seed(seed); }

 private:
  std::mt19937_64 engine_;
};

// Hands out fixed values first, in order, reseeding or not; then falls back
// to its own generator.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<double> values = {}, std::uint64_t seed = 1)
      : values_(values.begin(), values.end()), fallback_(seed) {}
  void push(double v) { values_.push_back(v); }
  double next() override {
    if (!values_.empty()) {
      double v = values_.front();
      values_.pop_front();
      return v;
    }
    return fallback_.next();
  }
  void reseed(std::uint64_t seed) override { fallback_.reseed(seed); }
  std::size_t pending() const { return values_.size(); }

 private:
  std::deque<double> values_;
  DefaultRandom fallback_;
};

}  // namespace quarn
