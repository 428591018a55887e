/*
 * Swaps the application's Qt translator: the one from an earlier call goes before the language is
 * looked at, so changing to English leaves none behind.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "platform/UiLanguage.h"

namespace QtTranslations {

namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

QString Folder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool Install() {
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        // The application keeps only a pointer to the translator, so it is taken out before it is
        // deleted.
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (!platform::isJapaneseUi()) return true;
    auto translator = std::make_unique<QTranslator>();
    // On a failed load the new translator is dropped here and current stays empty.
    if (!translator->load(QStringLiteral("qtbase_ja"), Folder())) return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}

}  // namespace QtTranslations
