// A colour as red, green and blue parts from 0 to 255, for the game's Qt-free
// logic that decides colours (the bar chart, the computer's-turn label).
#pragma once

namespace quarn {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

}  // namespace quarn
