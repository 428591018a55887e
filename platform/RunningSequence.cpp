/*
 * Live sequence, question and hold objects raise shared counters when built and lower them when
 * destroyed; the checks read those counters, and a refusal goes to the one installed teller. When
 * a sequence or hold ends and both those counts are zero, the idle handlers run. The counters are
 * plain ints, so all use belongs on one thread.
 */
#include "platform/RunningSequence.h"

#include <map>
#include <vector>

namespace platform {

namespace {

int g_sequences = 0;
int g_questions = 0;
int g_holds = 0;
std::function<void(Refused, const QString&)> g_tell;
std::map<int, std::function<void()>> g_idle;
int g_lastIdleId = 0;

void tell(Refused what, const QString& text) {
    if (g_tell) g_tell(what, text);
}

void endedOne() {
    if (!sequenceMayStartNow()) return;
    // A handler may remove itself or another meanwhile: each is looked up afresh and run from a copy.
    std::vector<int> ids;
    // The map is ordered by id, hence by order of adding; a handler added during the loop below
    // first runs at the next end.
    for (const auto& [id, handler] : g_idle) ids.push_back(id);
    for (const int id : ids)
        if (const auto it = g_idle.find(id); it != g_idle.end()) {
            const std::function<void()> handler = it->second;
            handler();
        }
}

}  // namespace

RunningSequence::RunningSequence() {
    ++g_sequences;
}
RunningSequence::~RunningSequence() {
    // Lowered first, since endedOne() runs the handlers only when it reads both counts as zero.
    --g_sequences;
    endedOne();
}

SequenceQuestion::SequenceQuestion() {
    ++g_questions;
}
SequenceQuestion::~SequenceQuestion() {
    // No handler runs here: questions play no part in sequenceMayStartNow().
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

int addIdleHandler(std::function<void()> handler) {
    // Ids count up from 1 and are not reused, so removing an old id cannot hit a later handler.
    g_idle[++g_lastIdleId] = std::move(handler);
    return g_lastIdleId;
}

void removeIdleHandler(int id) {
    g_idle.erase(id);
}

}  // namespace platform
