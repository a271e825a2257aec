#include "app/game_app.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <iostream>
#include <utility>

#include "app/dialog_accessibility.h"
#include "app/dialog_style.h"
#include "app/profile_file.h"
#include "app/sound_launcher.h"
#include "ui/wait_step.h"
#include "game/game_state.h"
#include "game/texts.h"

namespace quarn {

void QtDesktop::open(const std::string& target) {
  const QString t = QString::fromStdString(target);
  const bool web = t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                   t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  QDesktopServices::openUrl(web ? QUrl(t) : QUrl::fromLocalFile(t));
}

void SequenceTime::pause(int ms, bool processEvents, std::function<void()> over) {
  if (time_.mode() == ui::QtTime::Mode::Test) {
    TimeSource::pause(ms, processEvents, std::move(over));
    return;
  }
  QTimer::singleShot(ms > 0 ? ms : 0, Qt::PreciseTimer, context_, std::move(over));
}

GameApp::GameApp(const AppOptions& options)
    : options_(options),
      appFolder_(QString::fromStdString(withTrailingSeparator(options.appFolder.toStdString()))),
      store_(*options.settings),
      recSettings_(store_, out_),
      time_(options.timeMode, options.startSecondsOfDay),
      random_(options.random),
      ownSound_(options.sound ? nullptr : std::make_unique<QtSound>(appFolder_)),
      recSound_(out_, options.sound ? options.sound : ownSound_.get()),
      windows_(*this),
      scoreKeeping_(recSettings_),
      profileScore_(scoreKeeping_, [this] { rewriteProfile(); }),
      recScore_(profileScore_, out_),
      recDesktop_(out_, &desktop_),
      printer_(out_, [this]() -> const BoardArray& { return board(); }),
      guard_(store_) {
  if (options.trace) {
    out_.setStream(options.trace, true);
  } else if (const QString path = qEnvironmentVariable("QUARN_TRACE"); !path.isEmpty()) {
    traceFile_.open(path.toStdString(), std::ios::out | std::ios::trunc);
    if (traceFile_) out_.setStream(&traceFile_, true);
  }
  if (!random_) {
    ownRandom_ = std::make_unique<DefaultRandom>();
    random_ = ownRandom_.get();
  }

  window_ = std::make_unique<ui::MainWindow>(store_, assetsFolder(appFolder_), options.plain, options.firstFrame);
  view_ = std::make_unique<ui::WindowView>(
      *window_, store_, [this]() -> const GameState& { return game_->state(); },
      [this] { return time_.isActive(TimerId::Timer13); });
  flow_ = std::make_unique<DialogFlow>(windows_, *view_, time_, recSettings_, recSound_, *this, &printer_);
  game_ = std::make_unique<GameController>(Ports{*view_, sequenceTime_, time_, *random_, recSettings_, *flow_, recSound_,
                                                 recScore_, recDesktop_, *this, strategy_, &printer_});
  flow_->setGame(*game_);
  time_.setSink(game_.get());
  time_.setAfterTick([this] {
    if (game_->holding())
      boardDue_ = true;
    else
      printBoard();
  });
  game_->setAfterHeld([this](bool delivered) {
    if (delivered) boardDue_ = true;
    if (!game_->busy() && std::exchange(boardDue_, false)) printBoard();
  });
  window_->setGameState(&game_->state());
  window_->setPassDrawn([this](bool skipped, bool frozen) { game_->passDrawn(skipped, frozen); });
  window_->setDragTimerQuery([this] { return time_.isActive(TimerId::Timer13); });
  view_->setEnterGameHook([this] { windows_.hideLayers(); });

  input_ = std::make_unique<ui::Input>(*window_, *game_, this);
  input_->setAccepting([this] { return !ended_; });
  input_->setAfterInput([this] { boardAfterEvent(); });
  installAccessibility(*window_, {[this]() -> const GameState& { return game_->state(); }, [this] { return english(); }});

  // Timer7: the single-instance stamp, refreshed every second.
  timer7_.setInterval(1000);
  connect(&timer7_, &QTimer::timeout, this,
          [this] { guard_.refresh(localDateTime(QDateTime::currentDateTime())); });
}

GameApp::~GameApp() { time_.setSink(nullptr); }

QString GameApp::assetsFolder(const QString& appFolder) {
  return QString::fromStdString(withTrailingSeparator(appFolder.toStdString())) + QStringLiteral("assets");
}

int GameApp::startUp() {
  ProgramValues& g = game_->globals;
  g.edition = options_.english ? Edition::English : Edition::German;
  window_->flags().LayoutFrozen = 1;
  g.FirstStart = 1;
  window_->setLanguageEnglish(options_.english);
  game_->LoadWindow();  // the window's load handler

  g.AppFolder = appFolder_.toStdString();
  std::vector<std::string> environment;
  for (const QString& e : options_.environment) environment.push_back(e.toStdString());
  profileFolder_ = QString::fromStdString(profileFolderFromEnvironment(environment, appFolder_.toStdString()));

  // The guard comes before the profile read, so that a refused second copy
  // leaves the settings store as it was.
  const QDateTime nowTime = QDateTime::currentDateTime();
  const LocalDateTime now = localDateTime(nowTime);
  if (!options_.instanceChecked && guard_.taken(now)) {
    ended_ = true;
    return 0;
  }
  timer7_.start();

  QString missing;
  if (window_->picturesMissing(&missing)) {
    std::cerr << "quarn: a picture of the game is missing: " << missing.toStdString() << std::endl;
    guard_.release();
    ended_ = true;
    return 1;
  }

  QCoreApplication::processEvents();
  game_->Timer1Routine();

  window_->flags().LayoutFrozen = 0;
  window_->RenderPass(game_->state());
  window_->renderGUI();
  window_->flags().SkipNextRender = 1;
  QCoreApplication::processEvents();

  if (const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
  }
  // The dialogs' pictures are read once the first frame is painted, during
  // the first overlay's pauses.
  connect(window_.get(), &ui::MainWindow::firstFramePainted, this, [this] {
    readDialogPicturesAhead(assetsFolder(appFolder_) + QStringLiteral("/dialogs"),
                            ui::imageScaleFor(window_->devicePixelRatioF()));
  });
  window_->show();

  // Timer2: the first overlay, which opens the start dialog. The window's
  // first expose is handled before it, so the stamp is written and the
  // profile read here, after the first frame: each write syncs the settings
  // file to disk, and nothing before this point reads the scores the profile
  // restores. Timer7 refreshes the stamp from here on.
  profileTime_ = nowTime;
  QTimer::singleShot(1, this, [this] {
    if (ended_) return;
    guard_.refresh(localDateTime(QDateTime::currentDateTime()));
    readProfileOnce();
    flow_->firstOverlay();
  });
  return -1;
}

// The profile's scores are restored into the settings once. Its new identity
// draws from its own generator, so the game's random source hands out the
// same values with or without a profile.
void GameApp::readProfileOnce() {
  if (std::exchange(profileRead_, true)) return;
  DefaultRandom profileRandom(static_cast<std::uint64_t>(profileTime_.toMSecsSinceEpoch()));
  readProfile(profileFolder_, store_, localDateTime(profileTime_), profileRandom);
}

void GameApp::boardAfterEvent() {
  if (game_->busy()) {
    boardDue_ = true;
    return;
  }
  boardDue_ = false;
  printBoard();
}

void GameApp::rewriteProfile() { writeProfile(profileFolder_, store_, english()); }

// ---- DialogHost ----------------------------------------------------------------------------

QWidget* GameApp::mainWindow() { return window_.get(); }

void GameApp::warmUpSoundPlayer() {
  if (auto* player = dynamic_cast<QtSound*>(options_.sound ? options_.sound : ownSound_.get())) player->warmUp();
}

QColor GameApp::overlayColour() { return window_->overlayColour(); }
void GameApp::setPointer(Pointer pointer) { view_->setPointer(pointer); }
void GameApp::clearSkipNextRender() { window_->flags().SkipNextRender = 0; }
void GameApp::showStockColumns() { view_->showStockColumns(); }
void GameApp::designPreview() { window_->designPreview(); }
const BoardArray& GameApp::board() const { return game_->state().pos().Board; }

void GameApp::runRenderPass() { window_->RenderPass(game_->state()); }
void GameApp::setComputerLabelColour(const QColor& colour) { window_->setComputerLabelColour(colour); }

void GameApp::showResultDialog(const QString& heading, int headingY) {
  ui::waitForStep([&](std::function<void()> closed) { showResultDialogThen(heading, headingY, std::move(closed)); });
}

// The dialog answers from the event loop and goes away once the call that
// answered is over.
void GameApp::showResultDialogThen(const QString& heading, int headingY, std::function<void()> closed) {
  if (ended_) return closed();
  // The game is over: its trail mask makes room for the dialog's pictures.
  window_->releaseGameImages();
  auto* dialog = new ResultDialog(*this, window_.get());
  dialog->setHeading(heading, headingY);
  dialog->openThen(&ResultDialog::answered, std::move(closed));
}

// ---- ResultDialogHost ------------------------------------------------------------------------

void GameApp::openUrl(const QUrl& url) { open(url.toString(QUrl::FullyEncoded).toStdString()); }

void GameApp::openManual() {
  open(game_->globals.AppFolder + std::string(texts::kManual.in(english())));
}

bool GameApp::screenChanged() { return window_->ScreenChanged; }

void GameApp::prepareRestart() {
  view_->layoutStockColumns();
  runRenderPass();
  window_->ScreenChanged = false;
  restartRequested_ = true;
}

// ---- The end --------------------------------------------------------------------------------

void GameApp::ExitProgram() {
  if (ended_) return;
  window_->flags().LayoutFrozen = 1;
  // An end before the first overlay (a quick exit) has not read the profile
  // yet; it is read first, so the rewrite keeps the player's scores.
  if (!profileTime_.isNull()) readProfileOnce();
  rewriteProfile();
  guard_.release();
  if (restartRequested_ && options_.restartOnExit) {
    // The same command line, so the edition and plain mode survive.
    const QString program = QCoreApplication::applicationFilePath();
    if (options_.startProgram)
      options_.startProgram(program, options_.arguments);
    else
      QProcess::startDetached(program, options_.arguments);
  }
  ended_ = true;
  // A sequence of the game that waits (for a question's answer, in a pause)
  // ends at its next step, as after a new game, and goes no further.
  // Without this, an abort question whose answer arrives during the
  // unwinding would record one more lost game.
  game_->dropSequences();
  timer7_.stop();
  for (const TimerSpec& spec : kTimerSpecs) time_.stop(spec.id);
  time_.setSink(nullptr);
  window_->timer6()->stop();
  window_->timer11()->stop();
  window_->hide();
  // Every event loop, the nested ones of the dialogs included, is left; a
  // dialog opened while they unwind returns at once.
  if (options_.quitApplication) QCoreApplication::exit(0);
}

}  // namespace quarn
