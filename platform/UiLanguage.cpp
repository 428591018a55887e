/*
 * Answers whether the interface is Japanese from one process-wide setting; while that is System,
 * the system locale is asked afresh on every call.
 */
#include "platform/UiLanguage.h"

#include <QLocale>

namespace platform {

namespace {
UiLanguage g_language = UiLanguage::System;
}

bool isJapaneseUi() {
    switch (g_language) {
        case UiLanguage::English:
            return false;
        case UiLanguage::Japanese:
            return true;
        case UiLanguage::System:
            break;
    }
    return QLocale::system().language() == QLocale::Japanese;
}

void setUiLanguage(UiLanguage language) {
    g_language = language;
}

}  // namespace platform
