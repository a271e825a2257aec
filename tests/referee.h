// An independent referee for the computer's play. It follows a game through
// the headless driver's event lines, keeps its own board, and reports every
// computer action that breaks the rules of Nine Men's Morris:
//   - a placement only while the computer has pieces to place, on an empty point;
//   - a slide only between neighbours onto an empty point, from an own piece;
//   - a jump (or a slide between non-neighbours) only with exactly three pieces;
//   - a removal only right after a move that closed a mill, one per move, of a
//     player's piece that is free unless all the player's pieces stand in mills;
//   - and after a slide or jump that closed a mill, the removal itself.
// It knows nothing of the strategies; it uses only the board's lines.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"

namespace quarn::testing {

class Referee {
 public:
  void feed(std::string_view line) {
    ++lineNo_;
    std::istringstream in{std::string(line)};
    std::string word;
    in >> word;
    const bool action = word == "place" || word == "slide" || word == "jump" || word == "remove" ||
                        word.starts_with("human-") || word == "end";
    if (action && word != "remove" && removalOwed_) {
      fault("the computer closed a mill by a move and removed nothing");
      removalOwed_ = false;
    }
    int a = -1, b = -1;
    if (word == "place") {
      in >> a;
      computerPlace(a);
    } else if (word == "slide" || word == "jump") {
      in >> a >> b;
      computerMove(a, b, word == "jump");
    } else if (word == "remove") {
      in >> a;
      computerRemove(a);
    } else if (word == "human-place") {
      in >> a;
      humanPlace(a);
    } else if (word == "human-move") {
      in >> a >> b;
      humanMove(a, b);
    } else if (word == "human-remove") {
      in >> a;
      humanRemove(a);
    } else if (word == "board") {
      std::string text;
      in >> text;
      checkBoard(text);
    } else if (word == "end") {
      ++games_;
      newGame();
    }
  }

  const std::vector<std::string>& faults() const { return faults_; }
  int games() const { return games_; }
  long computerActions() const { return computerActions_; }

 private:
  static constexpr int kHumanSide = 1;
  static constexpr int kComputerSide = 2;

  void newGame() {
    board_.fill(0);
    placed_ = {0, 0, 0};
    removalDue_ = {false, false, false};
  }

  void fault(const std::string& what) {
    if (faults_.size() < 20) faults_.push_back("line " + std::to_string(lineNo_) + ": " + what);
  }

  int count(int side) const {
    int n = 0;
    for (int v : board_) n += v == side;
    return n;
  }

  bool inMill(int point, int side) const {
    for (const Mill& m : kMillTable) {
      if (board_[m[0]] == side && board_[m[1]] == side && board_[m[2]] == side &&
          (m[0] == point || m[1] == point || m[2] == point))
        return true;
    }
    return false;
  }

  bool removable(int point, int side) const {
    if (!isPoint(point) || board_[point] != side) return false;
    if (!inMill(point, side)) return true;
    for (int p = 0; p < kPoints; ++p)
      if (board_[p] == side && !inMill(p, side)) return false;
    return true;
  }

  bool placing() const { return placed_[kHumanSide] < 9 || placed_[kComputerSide] < 9; }

  void place(int side, int point, const char* who) {
    if (!isPoint(point) || board_[point] != 0) return fault(std::string(who) + " places on a point that is not empty");
    if (placed_[side] >= 9) fault(std::string(who) + " places a tenth piece");
    board_[point] = side;
    ++placed_[side];
    removalDue_[side] = inMill(point, side);
  }

  void move(int side, int from, int to, bool jumpNamed, const char* who) {
    if (placing()) fault(std::string(who) + " moves during the placing phase");
    if (!isPoint(from) || board_[from] != side) return fault(std::string(who) + " moves a piece it does not have");
    if (!isPoint(to) || board_[to] != 0) return fault(std::string(who) + " moves onto a point that is not empty");
    const bool mayJump = count(side) == 3;
    if (jumpNamed && !mayJump) fault(std::string(who) + " jumps without being down to three pieces");
    if (!mayJump && !areNeighbours(from, to)) fault(std::string(who) + " slides between points that are not neighbours");
    board_[from] = 0;
    board_[to] = side;
    removalDue_[side] = inMill(to, side);
  }

  void removePiece(int side, int point, const char* who) {
    const int other = 3 - side;
    if (!removalDue_[side]) fault(std::string(who) + " removes without having closed a mill");
    if (!removable(point, other)) fault(std::string(who) + " removes a protected or missing piece");
    if (isPoint(point) && board_[point] == other) board_[point] = 0;
    removalDue_[side] = false;
  }

  void computerPlace(int p) {
    ++computerActions_;
    removalDue_[kHumanSide] = false;
    place(kComputerSide, p, "the computer");
  }
  void computerMove(int a, int b, bool jump) {
    ++computerActions_;
    removalDue_[kHumanSide] = false;
    move(kComputerSide, a, b, jump, "the computer");
    removalOwed_ = removalDue_[kComputerSide];
  }
  void computerRemove(int p) {
    ++computerActions_;
    removalOwed_ = false;
    removePiece(kComputerSide, p, "the computer");
  }
  void humanPlace(int p) {
    removalDue_[kComputerSide] = false;
    place(kHumanSide, p, "the player");
  }
  void humanMove(int a, int b) {
    removalDue_[kComputerSide] = false;
    move(kHumanSide, a, b, false, "the player");
  }
  void humanRemove(int p) { removePiece(kHumanSide, p, "the player"); }

  void checkBoard(const std::string& text) {
    if (text.size() != kPoints) return fault("board line of wrong length");
    for (int p = 0; p < kPoints; ++p) {
      if (text[p] - '0' != board_[p]) return fault("board differs from the referee's: " + text);
    }
  }

  std::array<int, kPoints> board_{};
  std::array<int, 3> placed_{};
  std::array<bool, 3> removalDue_{};
  bool removalOwed_ = false;
  std::vector<std::string> faults_;
  long lineNo_ = 0;
  long computerActions_ = 0;
  int games_ = 0;
};

}  // namespace quarn::testing
