// The texts the game flow writes into the status bar and its dialogs, each in
// English and German. The English texts use the acute accent (´) as
// apostrophe.
#pragma once

#include <string>
#include <string_view>

namespace quarn {

struct TextPair {
  std::string_view english;
  std::string_view german;
  constexpr std::string_view in(bool english_) const { return english_ ? english : german; }
};

namespace texts {

inline constexpr TextPair kPlacePrompt{"It´s your turn, you must set a piece.",
                                       "Sie sind am Zug und müssen einen Stein setzen."};
inline constexpr TextPair kSlidePrompt{"It´s your turn.", "Sie sind am Zug."};
inline constexpr TextPair kJumpPrompt{"It´s your turn, you are allowed to jump.",
                                      "Sie sind am Zug und dürfen springen."};
inline constexpr TextPair kRemovePrompt{"Remove a piece from your opponent.",
                                        "Entfernen Sie einen Stein Ihres Gegners."};
inline constexpr TextPair kComputerTurn{"It´s the computer´s turn.", "Der Computer ist am Zug."};
inline constexpr TextPair kFinished{"The game is finished.", "Das Spiel ist beendet."};
inline constexpr TextPair kComputerMill{
    "The computer closed a mill and is allowed to remove one of your pieces.",
    "Der Computer hat eine Quarn geschlossen und darf einen Ihrer Steine entfernen."};

inline constexpr TextPair kAbortQuestion{"Do you really want to abort this game?\r\nThe computer wins in this case.",
                                         "Möchten Sie dieses Spiel wirklich abbrechen?\r\nIn diesem Fall gewinnt der Computer."};
inline constexpr TextPair kGiveUpQuestion{"Do you want to give up?\r\nThe game will end in a draw.",
                                          "Möchten Sie aufgeben?\r\nDas Spiel endet dann unentschieden."};
inline constexpr TextPair kGuestRound{"This round is played as guest and will not be counted.",
                                      "Diese Runde wird als Gast gespielt und fließt deshalb nicht in die Wertung ein."};

inline constexpr TextPair kComputerWonHeading{"The computer won this game.", "Der Computer hat dieses Spiel gewonnen."};
inline constexpr TextPair kDrawHeading{"The game ended in a draw.", "Das Spiel ist unentschieden ausgegangen."};
inline constexpr TextPair kPlayerWonHeading{"Congratulations, you won this game!",
                                            "Herzlichen Glückwunsch, Sie haben dieses Spiel gewonnen!"};
// The second line of the result heading in a guest round.
inline constexpr TextPair kNotCountedLine{" This round is not counted.", " Diese Runde wird nicht gewertet."};

inline constexpr TextPair kManual{"Docs/Operation_Manual.pdf", "Docs/Bedienungsanleitung.pdf"};

// The refusals of the board-point handler.
inline constexpr TextPair kClickOpponentPiece{"Click on one of your opponent´s pieces to remove it.",
                                              "Klicken Sie auf einen Stein Ihres Gegners, um ihn zu entfernen."};
inline constexpr TextPair kCannotRemove{"This piece cannot be removed at the moment.",
                                        "Das Entfernen dieses Steins ist zur Zeit nicht möglich."};
inline constexpr TextPair kMoveNotAllowed{"This move cannot be made.", "Dieser Zug kann nicht ausgeführt werden."};


// What a screen reader reads for the board and the stock columns: the board,
// a point's content, the columns' counts (followed by the number).
inline constexpr TextPair kBoardName{"board", "Spielbrett"};
inline constexpr TextPair kEmptyPoint{"empty", "leer"};
inline constexpr TextPair kYourPiece{"your piece", "Ihr Stein"};
inline constexpr TextPair kComputerPiece{"the computer´s piece", "Stein des Computers"};
inline constexpr TextPair kYourStock{"your pieces to set: ", "Ihre Steine zum Setzen: "};
inline constexpr TextPair kComputerStock{"the computer´s pieces to set: ", "Steine des Computers zum Setzen: "};
// The clock's name; its time is read as its description, so it is not
// announced at every second.
inline constexpr TextPair kClockName{"game clock", "Spieluhr"};

}  // namespace texts

// The remaining-moves suffix of a prompt under the move limit; n = 50 - MoveCount.
std::string movesLeftSuffix(int n, bool english);

// Where point p lies, as a screen reader reads it: its ring and its place
// on the ring as the board shows it ("outer ring, top left"); empty for a
// number that is no point.
std::string pointPlace(int p, bool english);
// The point's place and content: "outer ring, top left: your piece".
std::string pointName(int p, int content, bool english);

// "m:ss": minutes without leading zeros, seconds with two digits.
std::string clockText(int minutes, int seconds);

}  // namespace quarn
