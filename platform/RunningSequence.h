#pragma once
// One instrument sequence at a time, and no window above one.
//
// Everything runs on the one user-interface thread, and an instrument sequence (a download, the
// automatic download, the power-off reset, a write of the Set page, the clock) waits for the
// instrument by yielding to the event loop. Two things must not happen during such a wait:
// - a second sequence starting on the same link, where either could take the other's replies;
// - a window with an event loop of its own (a message box, a file dialog, a modal window) opening
//   above it: the sequence could not go on until the window was closed, however long that takes.
// So every command that would start a sequence asks maySequenceStart() first, and every window the
// user asks for asks mayOpenWindow() or mayAsk(); while a sequence runs each is refused, and the
// refusal is told where the user looks (setRefusalTeller). The other way round, a window the user
// has open holds a sequence that would start by itself until it closes (StartHold).
//
// A question the sequence asks itself, between its waits, is part of the run and opens as usual.

#include <QString>

#include <functional>

namespace platform {

// Marks a running instrument sequence for its scope.
class RunningSequence {
public:
    RunningSequence();
    ~RunningSequence();
    RunningSequence(const RunningSequence&) = delete;
    RunningSequence& operator=(const RunningSequence&) = delete;
};

// The running sequence asks the user itself, for its scope.
class SequenceQuestion {
public:
    SequenceQuestion();
    ~SequenceQuestion();
    SequenceQuestion(const SequenceQuestion&) = delete;
    SequenceQuestion& operator=(const SequenceQuestion&) = delete;
};

// Holds back, for its scope, a sequence that starts by itself (the automatic download on a
// connect): a window or question the person has open (every dialog through the dialog door, every
// modal window and popup menu, platform/widgets/OpenWindowHold.h), or an answer still being acted
// on. The answer must not wait for a whole run, nor be acted on after a run changed what it was
// about; the sequence starts once the last hold ends (addIdleHandler).
class StartHold {
public:
    StartHold();
    ~StartHold();
    StartHold(const StartHold&) = delete;
    StartHold& operator=(const StartHold&) = delete;
};

// The one rule: true while an instrument sequence runs.
bool sequenceRunning();
// No sequence runs and none is held back: a sequence that starts by itself may start now.
bool sequenceMayStartNow();

// What a refusal refused.
enum class Refused {
    Start,     // a command that would have started a second sequence
    Window,    // a window (a dialog, a modal window)
    Message,   // a message box that only tells (its text is given)
    Question,  // a message box that asks: it was not asked
};

// A command that would start an instrument sequence asks first: true when none runs. Otherwise the
// refusal is told and the caller starts nothing.
bool maySequenceStart();

// A sequence runs and asks nothing of its own: a window opened now would hold it.
bool sequenceHoldsWindows();

// True when a window with an event loop of its own may open now. Otherwise the refusal is told,
// with `text`, what a message box would have said, and the caller opens nothing.
bool mayOpenWindow(const QString& text = QString());
// The same for a message box that asks: a refused question is told as not asked.
bool mayAsk();

// Who tells a refusal (the main window); empty for nobody.
void setRefusalTeller(std::function<void(Refused what, const QString& text)> tell);
// Who is told, each time, that the last running sequence ended and nothing holds a start back:
// what waited for the end may go on (a held connect, a close, the refusal shown meanwhile). Each
// is told in the order added; the number returned removes it.
int addIdleHandler(std::function<void()> handler);
void removeIdleHandler(int id);

}  // namespace platform
