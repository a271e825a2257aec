// The computer's decisions as the game controller asks for them. AiStrategy
// hands every question to the rule tables of ai/; tests put a scripted
// strategy in its place to reach positions that the real one avoids.
#pragma once

#include "ai/strategy.h"

namespace quarn {

class ComputerStrategy {
 public:
  virtual ~ComputerStrategy() = default;
  virtual ai::Placement ChoosePlacement(GameState& s, int level, bool trapMemorySet, RandomSource& rnd) = 0;
  virtual int TrapRecording(GameState& s) = 0;
  virtual int ChooseRemoval(const BoardArray& board, int level, RandomSource& rnd) = 0;
  virtual ai::Move IntelligentJump_Level1(const BoardArray& board) = 0;
  virtual ai::Move IntelligentJump(const BoardArray& board, int level, int forcedJump, RandomSource& rnd) = 0;
  virtual ai::Move IntelligentMove(GameState& s, int level, RandomSource& rnd) = 0;
};

class AiStrategy : public ComputerStrategy {
 public:
  ai::Placement ChoosePlacement(GameState& s, int level, bool trapMemorySet, RandomSource& rnd) override {
    return ai::ChoosePlacement(s, level, trapMemorySet, rnd);
  }
  int TrapRecording(GameState& s) override { return ai::TrapRecording(s); }
  int ChooseRemoval(const BoardArray& board, int level, RandomSource& rnd) override {
    return ai::ChooseRemoval(board, level, rnd);
  }
  ai::Move IntelligentJump_Level1(const BoardArray& board) override { return ai::IntelligentJump_Level1(board); }
  ai::Move IntelligentJump(const BoardArray& board, int level, int forcedJump, RandomSource& rnd) override {
    return ai::IntelligentJump(board, level, forcedJump, rnd);
  }
  ai::Move IntelligentMove(GameState& s, int level, RandomSource& rnd) override {
    return ai::IntelligentMove(s, level, rnd);
  }
};

}  // namespace quarn
