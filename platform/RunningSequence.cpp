#include "platform/RunningSequence.h"

namespace platform {

namespace {

int g_sequences = 0;
int g_questions = 0;
int g_holds = 0;
std::function<void(Refused, const QString&)> g_tell;
std::function<void()> g_idle;

void tell(Refused what, const QString& text) {
    if (g_tell) g_tell(what, text);
}

void endedOne() {
    if (g_idle && sequenceMayStartNow()) g_idle();
}

}  // namespace

RunningSequence::RunningSequence() {
    ++g_sequences;
}
RunningSequence::~RunningSequence() {
    --g_sequences;
    endedOne();
}

SequenceQuestion::SequenceQuestion() {
    ++g_questions;
}
SequenceQuestion::~SequenceQuestion() {
    --g_questions;
}

StartHold::StartHold() {
    ++g_holds;
}
StartHold::~StartHold() {
    --g_holds;
    endedOne();
}

bool sequenceRunning() {
    return g_sequences > 0;
}

bool sequenceMayStartNow() {
    return g_sequences == 0 && g_holds == 0;
}

bool maySequenceStart() {
    if (!sequenceRunning()) return true;
    tell(Refused::Start, QString());
    return false;
}

bool sequenceHoldsWindows() {
    return g_sequences > 0 && g_questions == 0;
}

bool mayOpenWindow(const QString& text) {
    if (!sequenceHoldsWindows()) return true;
    tell(text.isEmpty() ? Refused::Window : Refused::Message, text);
    return false;
}

bool mayAsk() {
    if (!sequenceHoldsWindows()) return true;
    tell(Refused::Question, QString());
    return false;
}

void setRefusalTeller(std::function<void(Refused, const QString&)> tell) {
    g_tell = std::move(tell);
}

void setIdleHandler(std::function<void()> handler) {
    g_idle = std::move(handler);
}

}  // namespace platform
