#include "platform/RunningSequence.h"

namespace platform {

namespace {

int g_sequences = 0;
int g_questions = 0;
std::function<void(const QString&)> g_tell;

}  // namespace

RunningSequence::RunningSequence() {
    ++g_sequences;
}
RunningSequence::~RunningSequence() {
    --g_sequences;
}

SequenceQuestion::SequenceQuestion() {
    ++g_questions;
}
SequenceQuestion::~SequenceQuestion() {
    --g_questions;
}

bool sequenceHoldsWindows() {
    return g_sequences > 0 && g_questions == 0;
}

bool mayOpenWindow(const QString& text) {
    if (!sequenceHoldsWindows()) return true;
    if (g_tell) g_tell(text);
    return false;
}

void setWindowRefusal(std::function<void(const QString&)> tell) {
    g_tell = std::move(tell);
}

}  // namespace platform
