// The computer's choice of the player's piece to remove after it closed a
// mill. With four pieces left the player is about to jump, so the computer
// breaks his lines; otherwise it takes the piece that could slide into the
// open point of a two-piece line. Below the difficult level these rules
// decide rarely or never, and the lowest removable piece goes.
#include <algorithm>

#include "ai/levels.h"
#include "ai/removal_tables.h"
#include "ai/strategy.h"
#include "rules/rules.h"

namespace quarn::ai {
namespace {

using namespace removal;

int firstMatch(std::span<const PlaceRule> rules, const Position& pos) {
  for (const PlaceRule& r : rules)
    if (r.when.matches(pos)) return r.at;
  return kNoPoint;
}

// Every rule is tested; each one that holds overwrites the choice.
int lastMatch(std::span<const PlaceRule> rules, const Position& pos) {
  int choice = kNoPoint;
  for (const PlaceRule& r : rules)
    if (r.when.matches(pos)) choice = r.at;
  return choice;
}

}  // namespace

int ChooseRemoval(const BoardArray& board, int level, RandomSource& rnd) {
  const Position pos = Position::of(board);

  int choice = kNoPoint;
  if (pointCount(pos.human) == 4) {
    choice = firstMatch(kThreeCornerRows, pos);
    if (choice == kNoPoint) choice = firstMatch(kPairLineRows, pos);
  }
  if (choice == kNoPoint) choice = lastMatch(kLineRows, pos);

  // The level filter: never at the easy level, in one removal of ten at the normal one.
  if (happens(levelOf(level).dropsRemovalChoice, rnd)) choice = kNoPoint;

  // The choice stands only for a free piece of the player. Otherwise the
  // removal rule decides in point order: the lowest free piece, and when
  // every piece stands in a mill, the lowest piece of all.
  if (isPoint(choice) && board[choice] == kHuman && !inCompleteMill(board, choice, kHuman)) return choice;
  for (int p = 0; p < kPoints; ++p)
    if (mayRemove(board, p, kHuman)) return p;
  return kNoPoint;
}

}  // namespace quarn::ai
