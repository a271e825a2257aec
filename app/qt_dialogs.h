// The windows of the between-games flow on the Qt side: the overlay over the
// main window, the yes/no and message dialogs, the result dialog and the
// start dialog.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_host.h"
#include "game/dialog_flow.h"
#include "ui/overlay.h"

namespace quarn {

class StartDialog;

class QtDialogs : public DialogWindows {
 public:
  explicit QtDialogs(DialogHost& host) : host_(host) {}
  ~QtDialogs() override;

  // The overlay, the result dialog and the start dialog answer from the
  // event loop in their step versions; the modal calls wait for that in a
  // local event loop.
  void dim() override;
  void dimThen(std::function<void()> laid) override;
  void undim() override;
  Answer yesNo(const std::string& question) override;
  void message(const std::string& text) override;
  // The yes/no and message dialogs as steps: the call returns with the
  // dialog open, and the answer comes from the event loop.
  void yesNoThen(const std::string& question, std::function<void(Answer)> answered) override;
  void messageThen(const std::string& text, std::function<void()> closed) override;
  void result(const std::string& heading, int headingY) override;
  void resultThen(const std::string& heading, int headingY, std::function<void()> closed) override;
  void start() override;
  void startThen(std::function<void()> closed) override;
  void prepareStart() override;
  bool screenChanged() override { return host_.screenChanged(); }
  void prepareRestart() override { host_.prepareRestart(); }
  bool programEnded() override { return host_.programEnded(); }

  // A game starts from the start dialog: the dialog and the overlay are
  // hidden before its first turn and take no input any more; the flow lifts
  // the overlay after that turn.
  void hideLayers();

 private:
  DialogHost& host_;
  std::vector<std::unique_ptr<ui::Overlay>> overlays_;  // innermost last
  // The start dialog built ahead, hidden (a child of the main window, which
  // deletes it if it goes first).
  QPointer<StartDialog> prepared_;
};

}  // namespace quarn
