/*
 * Turns game events into text lines that all pass through one Output, which holds the last line
 * written and whether a game is running. The recorders print their line first and then hand the
 * call to the port behind them, so a line stands ahead of whatever that port does. Counters run
 * even when no stream is set.
 */
#include "game/trace.h"

#include <utility>

namespace quarn {

// ---- Output -----------------------------------------------------------------------

void Output::line(const std::string& text) {
  if (!os_) return;
  *os_ << text << '\n';
  if (flush_) os_->flush();
  last_ = text;
}

void Output::board(const BoardArray& board) {
  // Boards are held back from gameEnded() until gameStarted(), while other lines still go out.
  if (!os_ || betweenGames_) return;
  const std::string text = "board " + boardString(board);
  if (text != last_) line(text);
}

void Output::dialog(const std::string& kind, const std::string& text) {
  line(text.empty() ? "dialog " + kind : "dialog " + kind + " " + oneLine(text));
}

std::string boardString(const BoardArray& board) {
  std::string b;
  // One character per point, so a value must lie within 0 to 9 to give a digit.
  for (PointValue v : board) b += static_cast<char>('0' + v);
  return b;
}

std::string oneLine(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the CR of a CR LF pair and lets the LF write the mark, so the pair gives one \n and
    // not two. A CR at the very end has no partner and is marked itself.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\r' || text[i] == '\n')
      out += "\\n";
    else
      out += text[i];
  }
  return out;
}

// ---- Recorders ------------------------------------------------------------------------

void RecordingSettings::write(std::string_view section, std::string_view key, std::string_view value) {
  if (out_.enabled()) out_.line("setting " + std::string(section) + "/" + std::string(key) + "=" + std::string(value));
  inner_.write(section, key, value);
}

void RecordingSettings::remove(std::string_view section, std::string_view key) {
  if (out_.enabled()) out_.line("setting " + std::string(section) + "/" + std::string(key) + " deleted");
  inner_.remove(section, key);
}

void RecordingSound::played(SoundKind kind, int number) {
  // The kind is printed as its enum number, so reordering SoundKind changes the trace; a number of
  // 0 or less prints as "-".
  if (out_.enabled())
    out_.line("sound " + std::to_string(static_cast<int>(kind)) + " " +
              (number > 0 ? std::to_string(number) : std::string("-")));
  if (inner_) inner_->played(kind, number);
}

// Guest rounds count here too; the flag is just passed on. The board lines stop before the inner
// port is called.
void RecordingScore::recordPlayerWin(bool guestRound) {
  ++player;
  out_.line("end player");
  out_.gameEnded();
  inner_.recordPlayerWin(guestRound);
}

void RecordingScore::ScoreComputerWin(bool guestRound) {
  ++computer;
  out_.line("end computer");
  out_.gameEnded();
  inner_.ScoreComputerWin(guestRound);
}

void RecordingScore::ScoreDraw(bool guestRound) {
  ++draws;
  out_.line("end draw");
  out_.gameEnded();
  inner_.ScoreDraw(guestRound);
}

void RecordingDesktop::open(const std::string& target) {
  out_.line("open " + target);
  if (inner_) inner_->open(target);
}

void TracePrinter::moved(const MoveRecord& m) {
  // Counted ahead of the enabled check, so the total is right without a stream. Removals are left
  // out: a placement followed by a removal adds 1.
  if (m.kind != MoveKind::Remove && m.kind != MoveKind::HumanRemove) ++moves;
  if (!out_.enabled()) return;
  const std::string a = std::to_string(m.from);
  const std::string b = std::to_string(m.to);
  switch (m.kind) {
    // Placements and removals carry their point in from; slides and jumps print from, then to, as
    // in "slide 3 5".
    case MoveKind::Place: out_.line("place " + a); break;
    case MoveKind::Slide: out_.line("slide " + a + " " + b); break;
    case MoveKind::Jump: out_.line("jump " + a + " " + b); break;
    case MoveKind::Remove: out_.line("remove " + a); break;
    case MoveKind::HumanPlace: out_.line("human-place " + a); break;
    case MoveKind::HumanMove: out_.line("human-move " + a + " " + b); break;
    case MoveKind::HumanRemove: out_.line("human-remove " + a); break;
  }
}

void TracePrinter::statusSet(const std::string& text) {
  if (text == status_) return;
  // Remembered even while output is off, so a stream set later does not get an unchanged status.
  status_ = text;
  if (out_.enabled()) out_.line("status " + text);
}

void TracePrinter::dialogOpened(const std::string& kind, const std::string& text) { out_.dialog(kind, text); }

}  // namespace quarn
