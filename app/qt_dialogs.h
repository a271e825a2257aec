// The game's modal windows on the Qt side: the yes/no dialog, the message
// dialog and the end-of-game overlay with the dialog it opens.
#pragma once

#include <string>

#include "app/dialog_host.h"
#include "game/ports.h"

namespace quarn {

class QtDialogs : public DialogPort {
 public:
  explicit QtDialogs(DialogHost& host) : host_(host) {}

  int askYesNo(const std::string& question) override;
  void showMessage(const std::string& text) override;
  void setResultHeading(const std::string& text) override { heading_ = text; }
  void showEndOverlay(int overlayNext) override;

  const std::string& resultHeading() const { return heading_; }

 private:
  DialogHost& host_;
  std::string heading_;
};

}  // namespace quarn
