// The progress window: caption, label and Cancel button by run state, Cancel acting once on a click
// (never on Esc) and its mark outliving the window, a window that takes no keyboard and is cancelled
// from another window by Ctrl+Shift+C alone, the shorter window without Cancel, and the looping
// animation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/modMain.h"
#include "device/progress/BusyAnimation.h"
#include "device/progress/frmUpload.h"
#include "device/uclLmif.h"
#include "platform/UiLanguage.h"

namespace {

class frmUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::ProgramFolder = dir.path();
        upload.setDevice(&device);
    }
    void TearDown() override {
        modMain::RunState = 0;
        modMain::ProgramFolder.clear();
        platform::setUiLanguage(platform::UiLanguage::System);
    }
    QTemporaryDir dir;
    uclLmif device;
    frmUpload upload;
};

TEST_F(frmUploadTest, CaptionLabelAndCancelByRunState) {
    const struct {
        int runState;
        const char* text;
        bool cancel;
    } cases[] = {{0, "Now Downloading", false},
                 {1, "Now Uploading", true},
                 {5, "Now Downloading", true},
                 {6, "Now Downloading", true},
                 {8, "Now Writing", false}};
    for (const auto& c : cases) {
        modMain::RunState = c.runState;
        upload.Show();
        EXPECT_EQ(upload.Caption(), QString::fromLatin1(c.text)) << c.runState;
        EXPECT_EQ(upload.Label(), QString::fromLatin1(c.text)) << c.runState;
        EXPECT_EQ(!upload.cmdUpload->isHidden(), c.cancel) << c.runState;
        EXPECT_FALSE(upload.Canceled());
        EXPECT_TRUE(upload.amnUpload->isRunning());
        upload.Unload();
        EXPECT_FALSE(upload.isVisible());
        EXPECT_FALSE(upload.amnUpload->isRunning());
    }
    // A caller's caption is set after the load; showing again changes nothing.
    modMain::RunState = 1;
    upload.setCaption(QStringLiteral("Download"));
    upload.Show();
    EXPECT_EQ(upload.Caption(), QStringLiteral("Download"));
    EXPECT_EQ(upload.Label(), QStringLiteral("Now Uploading"));
}

TEST_F(frmUploadTest, CancelActsOnceAndItsMarkOutlivesTheWindow) {
    modMain::RunState = 1;
    upload.Show();
    upload.cmdUpload->click();
    EXPECT_TRUE(upload.Canceled());
    EXPECT_TRUE(device.Cancel());
    EXPECT_EQ(upload.Label(), QStringLiteral("Now Cancel Processing"));
    EXPECT_FALSE(upload.cmdUpload->isEnabled());
    device.setCancel(false);
    upload.cmdUpload_Click();  // a second press has no effect
    upload.reject();           // nor has Esc
    EXPECT_FALSE(device.Cancel());

    upload.Unload();
    upload.Unload();  // closing a closed window does nothing
    EXPECT_TRUE(upload.Canceled());
    upload.Show();
    EXPECT_FALSE(upload.Canceled());
    // Esc cancels nothing and closes nothing: only a click on Cancel does.
    upload.reject();
    EXPECT_FALSE(upload.Canceled());
    EXPECT_FALSE(device.Cancel());
    EXPECT_TRUE(upload.isVisible());
    EXPECT_TRUE(upload.cmdUpload->isEnabled());
}

// The window takes no keyboard: it accepts no focus (the window manager passes it over) and shows
// without activation; Enter and Space typed elsewhere press no default button of it.
TEST_F(frmUploadTest, TheWindowNeverTakesTheKeyboard) {
    modMain::RunState = 6;
    upload.Show();
    EXPECT_TRUE(upload.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(upload.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(upload.isModal());
    EXPECT_FALSE(upload.cmdUpload->isDefault() || upload.cmdUpload->autoDefault());
    EXPECT_EQ(upload.cmdUpload->focusPolicy(), Qt::ClickFocus);
}

// The person works in another window of the program and never touches the progress window: the
// keys a person types by the way cancel nothing; Ctrl+Shift+C, which the button names, cancels once
// the window offers Cancel, and not where it offers none.
TEST_F(frmUploadTest, CtrlShiftCFromAnotherWindowCancelsAndNoStrayKeyDoes) {
    QLineEdit box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    modMain::RunState = 8;  // a step without Cancel
    upload.Show();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(upload.Canceled());
    upload.Unload();

    modMain::RunState = 6;
    upload.Show();
    EXPECT_EQ(QApplication::activeWindow(), &box) << "the keyboard stays where the person types";
    EXPECT_TRUE(upload.cmdUpload->text().contains(frmUpload::CancelKeys().toString(QKeySequence::NativeText)))
        << upload.cmdUpload->text().toStdString();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> stray[] = {
        {Qt::Key_Escape, Qt::NoModifier},    {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_C, Qt::NoModifier},         {Qt::Key_C, Qt::ShiftModifier},
        {Qt::Key_C, Qt::ControlModifier},    {Qt::Key_C, Qt::AltModifier},
        {Qt::Key_Escape, Qt::ShiftModifier}, {Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : stray) QTest::keyClick(&box, key, modifiers);
    EXPECT_FALSE(upload.Canceled());
    EXPECT_FALSE(device.Cancel());

    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(upload.Canceled());
    EXPECT_TRUE(device.Cancel());
    EXPECT_EQ(upload.Label(), QStringLiteral("Now Cancel Processing"));
}

TEST_F(frmUploadTest, WithoutCancelTheWindowIsLower) {
    modMain::RunState = 1;
    upload.Show();
    const int withCancel = upload.height();
    upload.Unload();
    modMain::RunState = 0;
    upload.Show();
    EXPECT_LT(upload.height(), withCancel);
    const double dpi = 96;
    EXPECT_DOUBLE_EQ(frmUpload::HeightTwips(dpi, 300, true) - frmUpload::HeightTwips(dpi, 300, false), 180);
    EXPECT_DOUBLE_EQ(frmUpload::WidthTwips(dpi), 288 * 15 + 240);
}

TEST_F(frmUploadTest, TheAnimationLoops) {
    BusyAnimation a;
    a.resize(300, 64);
    a.start();
    for (int i = 0; i < BusyAnimation::kFrames; ++i) a.advance();
    EXPECT_EQ(a.frame(), 0);
    a.advance();
    EXPECT_EQ(a.frame(), 1);
    QImage shot(a.size(), QImage::Format_ARGB32);
    a.render(&shot);  // drawing a frame needs no file
    a.stop();
    EXPECT_FALSE(a.isRunning());
}

// The sheet stays whole in the picture all along its arc, at the window's size and at others.
TEST_F(frmUploadTest, TheFlyingSheetStaysInsideThePicture) {
    for (const QSizeF size :
         {QSizeF(304, 64), QSizeF(200, 40), QSizeF(600, 64), QSizeF(120, 100), QSizeF(40, 12)}) {
        const QRectF picture(QPointF(0, 0), size);
        for (int frame = 0; frame < BusyAnimation::kFrames; ++frame) {
            const BusyAnimation::Scene s = BusyAnimation::SceneAt(size, frame);
            EXPECT_TRUE(picture.contains(s.sheet))
                << size.width() << "x" << size.height() << " frame " << frame;
            EXPECT_TRUE(picture.contains(s.from) && picture.contains(s.to))
                << size.width() << "x" << size.height();
        }
    }
}

}  // namespace
