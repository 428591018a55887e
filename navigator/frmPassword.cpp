/*
 * Runs a small modal dialog in which one entry field serves both to check the password and to
 * change it. Confirm builds the window on the stack, runs it and reads the accepted flag, which
 * only a matching entry under the first button sets. The second button walks a four-step cycle
 * kept in m_step; setStep moves it on and keeps prompt and button caption in line with it.
 * Geometry is worked out in twips by LayoutFor and applied in pixels by applyLayout, on show and
 * on every resize.
 */
#include "navigator/frmPassword.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/RunningSequence.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/TwipsPlace.h"

namespace {

constexpr double kDesignWidth = 4365;  // the client area; the frame is the platform's
constexpr double kLabelHeight = 252;
constexpr double kTextHeight = 372;
constexpr double kButtonHeight = 372;
constexpr double kGap = 60;

// The table is indexed by the Step value, so its order must follow the enum: None, Current, New,
// Confirm. A step added to the enum needs its caption at the same place here.
int captionOf(int step) {
    constexpr int captions[] = {7002, 7007, 7003, 7004};
    return captions[step];
}

bool sameIgnoringCase(const QString& a, const QString& b) {
    return a.toUpper() == b.toUpper();
}

}  // namespace

// Pure arithmetic, without a widget. With width 4365 and heights 252, 372 and 372, the entry
// starts at 252, the buttons at 252 + 372 + 60 = 684, Continue is 2182.5 - 60 = 2122.5 wide and
// the inner height is 684 + 372 + 60 = 1116.
frmPassword::Layout frmPassword::LayoutFor(double innerWidth, double labelHeight, double textHeight,
                                           double buttonHeight) {
    Layout l{};
    l.labelTop = 0;
    l.textTop = labelHeight;
    l.buttonTop = l.textTop + textHeight + kGap;
    l.continueWidth = innerWidth / 2 - kGap;
    l.changeLeft = innerWidth / 2;
    l.changeWidth = innerWidth / 2;
    l.innerHeight = l.buttonTop + buttonHeight + kGap;
    return l;
}

frmPassword::frmPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    platform::holdOwnerOnly(*this);

    lblPass = new QLabel(this);
    lblPass->setObjectName(QStringLiteral("lblPass"));
    txtPass = new QLineEdit(this);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    lblPass->setBuddy(txtPass);
    for (int i = 0; i < 2; ++i) {
        cmdPass[size_t(i)] = new QPushButton(this);
        cmdPass[size_t(i)]->setObjectName(platform::arrayName("cmdPass", i));
        // The index is captured by value, as the loop variable is gone by the time a click
        // arrives.
        connect(cmdPass[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdPass_Click(i); });
    }
    // Enter in the entry presses Continue in every step.
    cmdPass[0]->setDefault(true);
    cmdPass[0]->setAutoDefault(true);
    // An auto-default button becomes the default while it has the focus; switched off here, Enter
    // leaves the step alone even when this button is focused.
    cmdPass[1]->setAutoDefault(false);

    cmdPass[0]->setText(modMain::LoadResText(7001));
    setStep(Step::None, 7005);
    txtPass->clear();
    setTabOrder(txtPass, cmdPass[0]);
    setTabOrder(cmdPass[0], cmdPass[1]);
    txtPass->setFocus();
}

void frmPassword::setStep(Step step, int prompt) {
    m_step = step;
    cmdPass[1]->setText(modMain::LoadResText(captionOf(int(step))));
    lblPass->setText(modMain::LoadResText(prompt));
}

// Button 0 ignores m_step, so the stored password is accepted in the middle of a change too. An
// empty entry there cancels; a wrong one shows a message and leaves the window open.
void frmPassword::cmdPass_Click(int index) {
    const QString entry = txtPass->text();
    if (index == 0) {
        if (entry.isEmpty()) {
            reject();
        } else if (modMain::PasswordMatches(entry)) {
            m_accepted = true;
            accept();
        } else {
            platform::dialogs().msgBox(modMain::LoadResText(7101), platform::vbCritical,
                                       modMain::LoadResText(7102));
        }
        return;
    }
    switch (m_step) {
        case Step::None:
            setStep(Step::Current, 7006);
            txtPass->clear();
            break;
        case Step::Current:
            // An empty or wrong current password leaves step, prompt and entry as they were,
            // without a message.
            if (entry.isEmpty() || !modMain::PasswordMatches(entry)) return;
            setStep(Step::New, 7008);
            txtPass->clear();
            break;
        case Step::New:
            if (entry.isEmpty()) return;
            m_firstEntry = entry;
            setStep(Step::Confirm, 7009);
            txtPass->clear();
            break;
        case Step::Confirm:
            if (!m_firstEntry.isEmpty() && sameIgnoringCase(entry, m_firstEntry)) {
                platform::dialogs().msgBox(modMain::LoadResText(7103), platform::vbInformation,
                                           modMain::LoadResText(7104));
                modMain::SetPassword(entry);
            } else {
                platform::dialogs().msgBox(modMain::LoadResText(7105), platform::vbCritical,
                                           modMain::LoadResText(7104));
                txtPass->clear();
            }
            // Cleared whether or not the entries agreed: the cycle is back at None, and another
            // change has to begin with the current password.
            m_firstEntry.clear();
            setStep(Step::None, 7005);
            break;
    }
    txtPass->setFocus();
}

void frmPassword::applyLayout() {
    const double dpi = platform::screenDpi();
    auto twips = [dpi](int px) { return platform::pixelsToTwips(px, dpi); };
    // The design heights, or more where the display font needs it.
    const double label = std::max(kLabelHeight, twips(lblPass->sizeHint().height()));
    const double text = std::max(kTextHeight, twips(txtPass->sizeHint().height()));
    const double button = std::max(kButtonHeight, twips(cmdPass[0]->sizeHint().height()));
    const double inner = twips(width());
    const Layout l = LayoutFor(inner, label, text, button);
    auto place = [dpi](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(platform::toPixels({left, top, width, height}, dpi));
    };
    place(lblPass, 0, l.labelTop, inner, label);
    place(txtPass, 0, l.textTop, inner, text);
    place(cmdPass[0], 0, l.buttonTop, l.continueWidth, button);
    place(cmdPass[1], l.changeLeft, l.buttonTop, l.changeWidth, button);
    // Fixing the height can bring another resize event and so another call of this method. That
    // settles, because the height is derived from the width and the size hints, never from the
    // present height.
    setFixedHeight(platform::twipsToPixels(l.innerHeight, dpi));
}

void frmPassword::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyLayout();
}

void frmPassword::showEvent(QShowEvent* event) {
    const double dpi = platform::screenDpi();
    // Wide enough for the longest caption of the change button in the display font.
    int width = platform::twipsToPixels(kDesignWidth, dpi);
    // The change button gets half the window, hence the doubling: a caption 200 pixels wide asks
    // for 2 * (200 + 24) = 448. All four step captions are measured, so the width need not change
    // between steps.
    for (int text : {7002, 7003, 7004, 7007})
        width = std::max(width,
                         2 * (cmdPass[1]->fontMetrics().horizontalAdvance(modMain::LoadResText(text)) + 24));
    setFixedWidth(width);
    // Needs the width fixed just above, and must precede the centring, which reads the resulting
    // frame size.
    applyLayout();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    QDialog::showEvent(event);
    txtPass->setFocus();
}

// QDialog would reject on Escape; the key is swallowed here, while others, Enter among them, go on
// to the base class.
void frmPassword::keyPressEvent(QKeyEvent* event) {
    // No button answers Escape.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// False also stands for a window that was not allowed to open, so a caller cannot tell that from a
// cancel.
bool frmPassword::Confirm(QWidget* parent, const QWidget* fontSource) {
    if (!platform::mayOpenWindow()) return false;
    frmPassword window(parent);
    // Set before exec, since showEvent measures the captions in the font the buttons inherit from
    // the window.
    if (fontSource) window.setFont(fontSource->font());
    window.exec();
    return window.accepted();
}
