// The `script` mode of the driver.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "sim/harness.h"

namespace quarn {
class StartChoices;
class ResultLogic;
}

namespace quarn::sim {

struct ScriptError : UsageError {
  ScriptError(int line, const std::string& message);
};

class ScriptRunner : public ModalDriver {
 public:
  enum class Modal { None, YesNo, Message, Result, Start };

  ScriptRunner(Harness& h, std::istream& in);
  ~ScriptRunner() override;
  // Runs the script to its end or to the end of the program. Throws
  // ScriptError for a bad line.
  void run();

  Answer yesNo(const std::string& question) override;
  void message(const std::string& text) override;
  void resultDialog() override;
  void startDialog() override;

 private:
  struct Command {
    std::string name;
    int a = 0;
    int b = 0;
    Key key = Key::Other;
    std::string word;
  };

  bool next(Command& c);
  Command parse(const std::vector<std::string>& words) const;
  int number(const std::string& word, int lo, int hi, const char* what) const;
  int pointOrNone(const std::string& word) const;
  void topLevel(const Command& c);
  int modal(Modal kind);
  int inModal(const Command& c, Modal kind);
  void dragStock(int k, int to);
  void dragPiece(int from, int to);
  void choose(const Command& c);
  int resultCommand(const Command& c);

  Harness& h_;
  std::istream& in_;
  int line_ = 0;
  std::unique_ptr<StartChoices> start_;  // the open start dialog's choices
  std::unique_ptr<ResultLogic> result_;  // the open result dialog's state
};

}  // namespace quarn::sim
