#pragma once
// Everything runs on the one user-interface thread, and an instrument sequence waits for the
// instrument by yielding to the event loop. A window with an event loop of its own (a message box,
// a file dialog, a modal window) that opens during such a wait runs above it: the sequence cannot
// go on until the window is closed, however long that takes. So while a sequence runs, a window
// the user asks for is refused, and the refusal is told where the user looks.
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

// A sequence runs and asks nothing of its own: a window opened now would hold it.
bool sequenceHoldsWindows();

// True when a window with an event loop of its own may open now. Otherwise the refusal is told,
// with `text`, what the window would have said, and the caller opens nothing.
bool mayOpenWindow(const QString& text = QString());

// Who tells a refusal (the main window's information log); empty for nobody.
void setWindowRefusal(std::function<void(const QString& text)> tell);

}  // namespace platform
