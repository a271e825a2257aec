// An independent referee for the computer's play. It follows a game through
// the headless driver's event lines, keeps its own board, and reports every
// computer action that breaks the rules of Nine Men's Morris:
//   - a placement only while the computer has pieces to place, on an empty point;
//   - a slide only between neighbours onto an empty point, from an own piece;
//   - a jump (or a slide between non-neighbours) only with exactly three pieces;
//   - a removal only right after a move that closed a mill, one per move, of a
//     player's piece that is free unless all the player's pieces stand in mills;
//   - and after a slide or jump that closed a mill, the removal itself.
// It also checks why each game ended ("end" lines): a side down to two
// pieces after the placing phase, a side whose four or more pieces are all
// blocked, the 50-move limit (by the move count it keeps itself), the
// player's abandon question or the give-up offer answered just before; and
// that the player is never asked to slide with every piece blocked.
// It knows nothing of the strategies; it uses only the event lines.
#pragma once

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"

namespace quarn::testing {

class Referee {
 public:
  enum class End { FewerThanThree, Blocked, MoveLimit, Abandoned, GaveUp, kCount };

  // moveLimit: whether the 50-move limit may end games.
  explicit Referee(bool moveLimit = true) : moveLimit_(moveLimit) {}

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
    if (action && word != "end") {
      moveCount_ += owedCount_;  // the second count of the player's slide, as the turn passes on
      owedCount_ = 0;
      question_ = Question::None;  // a question answered with no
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
      std::string winner;
      in >> winner;
      checkEnd(winner);
      ++games_;
      newGame();
    } else if (word == "dialog") {
      const std::string rest(line.substr(std::min(line.size(), std::string_view("dialog ").size())));
      if (rest.starts_with("yesno Do you really want to abort") || rest.starts_with("yesno Möchten Sie dieses Spiel"))
        question_ = Question::Abort;
      else if (rest.starts_with("yesno Do you want to give up") || rest.starts_with("yesno Möchten Sie aufgeben"))
        question_ = Question::GiveUp;
    } else if (word == "status") {
      const std::string_view text = line.substr(std::min(line.size(), std::string_view("status ").size()));
      const bool slidePrompt = text.starts_with("It´s your turn.") || text.starts_with("Sie sind am Zug.");
      if (slidePrompt && count(kHumanSide) >= 4 && !canSlide(kHumanSide))
        fault("the player is asked to slide with every piece blocked");
    }
  }

  // Tests: the game goes on from this position (24 characters '0', '1',
  // '2'), both sides placed, with this move count.
  void startFrom(std::string_view board, int moveCount) {
    for (int p = 0; p < kPoints; ++p) board_[p] = board[p] - '0';
    placed_ = {0, 9, 9};
    moveCount_ = moveCount;
  }

  const std::vector<std::string>& faults() const { return faults_; }
  // How many games ended in each way.
  int ends(End e) const { return ends_[static_cast<int>(e)]; }
  int games() const { return games_; }
  long computerActions() const { return computerActions_; }

 private:
  static constexpr int kHumanSide = 1;
  static constexpr int kComputerSide = 2;

  enum class Question { None, Abort, GiveUp };

  void newGame() {
    board_.fill(0);
    placed_ = {0, 0, 0};
    removalDue_ = {false, false, false};
    moveCount_ = owedCount_ = 0;
    question_ = Question::None;
  }

  // Pieces of side with an empty neighbour.
  int movablePieces(int side) const {
    int movable = 0;
    for (int p = 0; p < kPoints; ++p) {
      if (board_[p] != side) continue;
      for (int n : kNeighbours[p])
        if (n >= 0 && board_[n] == 0) {
          ++movable;
          break;
        }
    }
    return movable;
  }
  bool canSlide(int side) const { return movablePieces(side) > 0; }

  // The first way, in this order, in which the game could have ended with
  // this winner ("player", "computer" or "draw").
  void checkEnd(const std::string& winner) {
    const int human = count(kHumanSide), computer = count(kComputerSide);
    const bool moving = !placing();
    const bool limit = moveLimit_ && moveCount_ >= 50;
    End why = End::kCount;
    if (winner == "player") {
      if (moving && computer < 3) why = End::FewerThanThree;
      else if (moving && computer >= 4 && !canSlide(kComputerSide)) why = End::Blocked;
      else if (limit && human > computer) why = End::MoveLimit;
    } else if (winner == "computer") {
      if (question_ == Question::Abort) why = End::Abandoned;
      else if (moving && human < 3) why = End::FewerThanThree;
      else if (moving && human >= 4 && !canSlide(kHumanSide)) why = End::Blocked;
      else if (limit && human < computer) why = End::MoveLimit;
    } else if (winner == "draw") {
      if (question_ == Question::GiveUp) why = End::GaveUp;
      else if (limit && human == computer) why = End::MoveLimit;
    }
    if (why == End::kCount)
      return fault("the game ended (" + winner + ") without a reason: " + std::to_string(human) + " against " +
                   std::to_string(computer) + " pieces, move count " + std::to_string(moveCount_));
    ++ends_[static_cast<int>(why)];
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
    ++moveCount_;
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
  // The move count: +1 for each placement that closes no mill (the
  // player's once the limit check has run), +1 for a slide or jump and +1
  // more when the turn passes on without a removal, +1 for the player's
  // removal; the computer's slides, jumps and removals count nothing.
  void humanPlace(int p) {
    removalDue_[kComputerSide] = false;
    place(kHumanSide, p, "the player");
    if (!removalDue_[kHumanSide]) owedCount_ = 1;  // counted after the limit check
  }
  void humanMove(int a, int b) {
    removalDue_[kComputerSide] = false;
    move(kHumanSide, a, b, false, "the player");
    ++moveCount_;
    if (!removalDue_[kHumanSide]) owedCount_ = 1;
  }
  void humanRemove(int p) {
    removePiece(kHumanSide, p, "the player");
    ++moveCount_;
  }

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
  bool moveLimit_;
  int moveCount_ = 0;
  int owedCount_ = 0;
  Question question_ = Question::None;
  std::array<int, static_cast<int>(End::kCount)> ends_{};
  std::vector<std::string> faults_;
  long lineNo_ = 0;
  long computerActions_ = 0;
  int games_ = 0;
};

}  // namespace quarn::testing
