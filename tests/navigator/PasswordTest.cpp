// The password window: accepting and refusing at Continue, the caller's answer, the three steps of
// a change with their captions, prompts and messages, and a changed password kept (hashed) in the
// settings file across a restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "navigator/frmPassword.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/ScriptedDialogs.h"

namespace {

// Drives a live password window through its text field and two buttons, then reads the outcome
// from captions, recorded message boxes and the password kept in modMain. Button 0 is Continue;
// button 1 moves a change one step on, and its caption tells which step is current. The password
// is shared program state that outlives a window, so each fixture test starts by setting it to
// "abc" again. The layout test at the end needs neither window nor fixture, since it checks plain
// arithmetic.
class PasswordTest : public ::testing::Test {
protected:
    // The window is a member and is already built when this runs, so language, folder and password
    // are in place before it is shown, not before it is constructed.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::ProgramFolder = dir.path();
        modMain::SetPassword(QStringLiteral("abc"));
        window.show();
    }
    // The language is a program-wide setting; without this, later tests in the same run would
    // inherit English.
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    void type(const QString& text) { window.txtPass->setText(text); }
    // sendEvent delivers each event before it returns, so a test can check the result on the next
    // line without running the event loop.
    void pressKey(QWidget* w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    QString caption() const { return window.cmdPass[1]->text(); }
    QString prompt() const { return window.lblPass->text(); }

    // Members are destroyed in reverse order: the window goes first, while the dialog recorder and
    // the folder still exist.
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    frmPassword window;
};

TEST_F(PasswordTest, ContinueAcceptsThePasswordInAnyCaseAndRefusesAnythingElse) {
    EXPECT_EQ(window.windowTitle(), "Password");
    EXPECT_EQ(window.cmdPass[0]->text(), "Continue");
    EXPECT_EQ(caption(), "Change Password");
    EXPECT_EQ(prompt(), "Please input password.");
    EXPECT_EQ(window.txtPass->echoMode(), QLineEdit::Password);

    type("abd");
    window.cmdPass[0]->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs.prompts, QStringList({"Incorrect Password Entered"}));
    EXPECT_EQ(dialogs.titles, QStringList({"Password"}));
    EXPECT_EQ(window.txtPass->text(), "abd");  // kept for correcting

    type(" abc");  // blanks count
    window.cmdPass[0]->click();
    EXPECT_TRUE(window.isVisible());
    type("aBC");
    pressKey(window.txtPass, Qt::Key_Return);  // Enter presses Continue
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.accepted());
}

TEST_F(PasswordTest, AnEmptyEntryTheCloseBoxAndEscape) {
    pressKey(window.txtPass, Qt::Key_Escape);  // no button answers Escape
    EXPECT_TRUE(window.isVisible());
    window.cmdPass[0]->click();  // empty: closes, not accepted
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.accepted());
    EXPECT_TRUE(dialogs.prompts.isEmpty());
}

TEST_F(PasswordTest, ConfirmReturnsTheAnswerToItsCallerOnly) {
    // Confirm does not return until its window closes, so the answer has to be queued before the
    // call. The zero timer then fires inside the window's own event loop, where activeModalWidget
    // finds it.
    auto answer = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* w = qobject_cast<frmPassword*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            if (text.isEmpty()) {
                w->close();
                return;
            }
            w->txtPass->setText(text);
            w->cmdPass[0]->click();
        });
    };
    answer("ABC");
    EXPECT_TRUE(frmPassword::Confirm());
    answer(QString());
    EXPECT_FALSE(frmPassword::Confirm());  // an earlier yes does not carry over
}

TEST_F(PasswordTest, AChangeRunsThroughItsThreeSteps) {
    window.cmdPass[1]->click();
    EXPECT_EQ(caption(), "Current password");
    EXPECT_EQ(prompt(), "Input current password.");

    type("wrong");
    window.cmdPass[1]->click();  // no message, no step
    EXPECT_EQ(caption(), "Current password");
    EXPECT_EQ(window.txtPass->text(), "wrong");
    EXPECT_TRUE(dialogs.prompts.isEmpty());

    type("ABC");
    window.cmdPass[1]->click();
    EXPECT_EQ(caption(), "New Password");
    EXPECT_EQ(prompt(), "Input new password.");
    EXPECT_TRUE(window.txtPass->text().isEmpty());

    window.cmdPass[1]->click();  // empty: nothing
    EXPECT_EQ(caption(), "New Password");
    // The password is still "abc" at this step, so Continue refuses "NewPass", yet the text and
    // the step survive and the change can go on.
    type("NewPass");
    // Continue here still compares with the current password.
    window.cmdPass[0]->click();
    EXPECT_EQ(dialogs.prompts.value(0), "Incorrect Password Entered");
    window.cmdPass[1]->click();
    EXPECT_EQ(caption(), "Confirm New Password");
    EXPECT_EQ(prompt(), "Input new password again.");

    type("newpass");  // differs in case only: accepted as typed
    window.cmdPass[1]->click();
    // Index 1, because the refusal by Continue above already took index 0.
    EXPECT_EQ(dialogs.prompts.value(1), "Change new password.");
    EXPECT_EQ(dialogs.titles.value(1), "Change password");
    EXPECT_EQ(caption(), "Change Password");
    EXPECT_EQ(prompt(), "Please input password.");
    EXPECT_EQ(window.txtPass->text(), "newpass");
    EXPECT_TRUE(modMain::PasswordMatches("NEWPASS"));
    EXPECT_FALSE(modMain::PasswordMatches("abc"));
    // The field still holds "newpass", now the current password, so Continue accepts it without
    // retyping.
    window.cmdPass[0]->click();
    EXPECT_TRUE(window.accepted());
}

TEST_F(PasswordTest, EnterDuringAChangeStillPressesContinue) {
    window.cmdPass[1]->click();
    type("abc");
    pressKey(window.txtPass, Qt::Key_Enter);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.accepted());
}

// Both rounds use the same window: the second can start only because the first returned to the
// opening step with "abc" still valid.
TEST_F(PasswordTest, AConfirmationThatDiffersOrIsEmptyChangesNothing) {
    for (const char* confirmation : {"other", ""}) {
        SCOPED_TRACE(confirmation);
        dialogs.prompts.clear();
        window.cmdPass[1]->click();
        type("abc");
        window.cmdPass[1]->click();
        type("first");
        window.cmdPass[1]->click();
        type(confirmation);
        window.cmdPass[1]->click();
        EXPECT_EQ(dialogs.prompts, QStringList({"Not Changed password."}));
        // Only the prompts are cleared between rounds; titles pile up, hence the last one.
        EXPECT_EQ(dialogs.titles.last(), "Change password");
        EXPECT_TRUE(window.txtPass->text().isEmpty());
        EXPECT_EQ(caption(), "Change Password");
        EXPECT_TRUE(modMain::PasswordMatches("abc"));
    }
}

TEST_F(PasswordTest, AChangedPasswordIsStoredHashedAndAcceptedAfterARestart) {
    window.cmdPass[1]->click();
    type("abc");
    window.cmdPass[1]->click();
    type("Kestrel 7");
    window.cmdPass[1]->click();
    type("Kestrel 7");
    window.cmdPass[1]->click();
    modMain::SaveSettings();

    QFile file(modMain::SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray settings = file.readAll();
    // Upper-casing the whole file first catches the password in whatever case it might have been
    // written.
    EXPECT_FALSE(settings.toUpper().contains("KESTREL")) << "the password is not kept readable";
    EXPECT_TRUE(settings.contains("$argon2id$"));

    // Replaces the password held in memory, so the match below can succeed only if LoadSettings
    // brings the stored hash back.
    modMain::SetPassword(modMain::DefaultPassword());  // a new run's default
    modMain::LoadSettings();
    EXPECT_TRUE(modMain::PasswordMatches("kestrel 7"));
    EXPECT_FALSE(modMain::PasswordMatches("abc"));
}

// With an inner width of 4365 the halves are 2182.5: Continue is 2122.5 wide, leaving a gap of 60
// before the change button, which ends at the right edge. Downwards, 252 + 372 + 60 puts the
// buttons at 684, and 684 + 372 + 60 gives a height of 1116.
TEST(PasswordLayout, ControlsStackInTwipsFromTheInnerWidth) {
    const frmPassword::Layout l = frmPassword::LayoutFor(4365, 252, 372, 372);
    EXPECT_DOUBLE_EQ(l.textTop, 252);
    EXPECT_DOUBLE_EQ(l.buttonTop, 252 + 372 + 60);
    EXPECT_DOUBLE_EQ(l.continueWidth, 4365 / 2.0 - 60);
    EXPECT_DOUBLE_EQ(l.changeLeft, 4365 / 2.0);
    EXPECT_DOUBLE_EQ(l.changeWidth, 4365 / 2.0);
    EXPECT_DOUBLE_EQ(l.innerHeight, 684 + 372 + 60);
}

}  // namespace
