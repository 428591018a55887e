/*
 * Sounds the application's beep, or counts it in the newest living BeepCount; these nest, so they
 * must end in reverse order.
 */
#include "platform/widgets/Beep.h"

#include <QApplication>

namespace platform {

namespace {
BeepCount* g_counting = nullptr;
}  // namespace

void beep() {
    if (g_counting) {
        ++g_counting->m_count;
        return;
    }
    QApplication::beep();
}

BeepCount::BeepCount() : m_previous(g_counting) {
    g_counting = this;
}

BeepCount::~BeepCount() {
    g_counting = m_previous;
}

}  // namespace platform
