// Qt's own button texts follow the interface language: the real question box of the program,
// opened through the dialog seam, read while it is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/QtTranslations.h"
#include "core/modMain.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/Dialogs.h"

namespace {

// Asks "End ?" with Yes and No through the real dialogs and returns the buttons' texts; the
// box is answered No from the event loop.
QStringList questionButtonTexts() {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        box->button(QMessageBox::No)->click();
    });
    const int answer = platform::dialogs().msgBox(
        modMain::LoadResText(5373), int(platform::vbYesNo) | platform::vbQuestion, QStringLiteral("ZD-4410"));
    EXPECT_EQ(answer, platform::vbNo);
    texts.sort();
    return texts;
}

class QtTranslationsTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::setUiLanguage(platform::UiLanguage::System);
        QtTranslations::Install();
    }
};

TEST_F(QtTranslationsTest, JapaneseQuestionBoxHasJapaneseButtons) {
    platform::setUiLanguage(platform::UiLanguage::English);
    ASSERT_TRUE(QtTranslations::Install());
    EXPECT_EQ(questionButtonTexts(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));

    platform::setUiLanguage(platform::UiLanguage::Japanese);
    ASSERT_TRUE(QtTranslations::Install()) << QtTranslations::Folder().toStdString();
    const QStringList japanese = questionButtonTexts();
    ASSERT_EQ(japanese.size(), 2);
    for (const QString& t : japanese) {
        EXPECT_NE(t, QStringLiteral("&Yes"));
        EXPECT_NE(t, QStringLiteral("&No"));
        EXPECT_TRUE(t.contains(QStringLiteral("はい")) || t.contains(QStringLiteral("いいえ")))
            << t.toStdString();
    }

    // Back to English: the translation goes with the language.
    platform::setUiLanguage(platform::UiLanguage::English);
    ASSERT_TRUE(QtTranslations::Install());
    EXPECT_EQ(questionButtonTexts(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
}

}  // namespace
