#include "device/progress/frmUpload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/progress/BusyAnimation.h"
#include "device/progress/ProgressPlace.h"
#include "device/uclLmif.h"
#include "platform/RunningSequence.h"
#include "platform/Trace.h"
#include "platform/widgets/NoKeyboardWindow.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/TwipsPlace.h"

namespace {

constexpr int kRaiseMs = 500;
constexpr int kCancelWithKeysText = 5822;  // the Cancel button's caption, with CancelKeys()
constexpr int kBandPixels = 64;            // the animation band
constexpr double kMargin = 60;             // twips
constexpr qint64 kRepaintMs = 40;
// Each set-up step is optional: a failed one leaves the window as it was and the next runs.
const QString kSetUp = QStringLiteral("a step of the progress window's set-up");

}  // namespace

frmUpload::frmUpload(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("frmUpload"));
    setModal(false);
    // Shown in front, but the keyboard stays where the person is typing. A window that accepts no
    // focus (platform/widgets/NoKeyboardWindow.h) is also passed over by the window manager when a
    // window above it closes, so Esc, Space or Enter typed next never reach it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    amnUpload = new BusyAnimation(this);
    amnUpload->setObjectName(QStringLiteral("amnUpload"));
    lblUpload = new QLabel(this);
    lblUpload->setObjectName(QStringLiteral("lblUpload"));
    lblUpload->setAlignment(Qt::AlignCenter);
    lblUpload->setTextFormat(Qt::PlainText);
    lblUpload->setWordWrap(true);
    cmdUpload = new QPushButton(this);
    cmdUpload->setObjectName(QStringLiteral("cmdUpload"));
    // Neither Enter nor Space typed elsewhere may press it: no default, and focus only by a click.
    cmdUpload->setAutoDefault(false);
    cmdUpload->setDefault(false);
    cmdUpload->setFocusPolicy(Qt::ClickFocus);
    connect(cmdUpload, &QPushButton::clicked, this, &frmUpload::cmdUpload_Click);
    // From whichever window of the program has the keyboard: this one never has it.
    auto* cancelKeys = new QShortcut(CancelKeys(), this, nullptr, nullptr, Qt::ApplicationShortcut);
    cancelKeys->setObjectName(QStringLiteral("CancelKeys"));
    connect(cancelKeys, &QShortcut::activated, this, &frmUpload::cmdUpload_Click);
    tmrInter.setObjectName(QStringLiteral("tmrInter"));
    tmrInter.setInterval(kRaiseMs);
    connect(&tmrInter, &QTimer::timeout, this, &frmUpload::tmrInter_Timer);
}

frmUpload::~frmUpload() = default;

QKeySequence frmUpload::CancelKeys() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
}

void frmUpload::setOwner(QWidget* owner, std::vector<QWidget*> keepClear) {
    m_owner = owner;
    m_keepClear = std::move(keepClear);
}

double frmUpload::WidthTwips(double dpi) {
    return platform::pixelsToTwips(288, dpi) + 240;
}

double frmUpload::HeightTwips(double dpi, double labelTwips, bool cancelVisible) {
    return platform::pixelsToTwips(kBandPixels, dpi) + labelTwips * (cancelVisible ? 2.6 : 2.0);
}

double frmUpload::labelHeightTwips() const {
    // Two lines of the label's font: a progress text may wrap once.
    return platform::pixelsToTwips(lblUpload->fontMetrics().height() * 2 + 4, platform::screenDpi());
}

void frmUpload::load() {
    m_loaded = true;
    platform::tryStep(kSetUp, [this] {
        const QFont font = QApplication::font();
        QFont f = font;
        if (!modMain::DisplayFont.Name.isEmpty()) f.setFamily(modMain::DisplayFont.Name);
        if (modMain::DisplayFont.Size > 0) f.setPointSizeF(modMain::DisplayFont.Size);
        for (QWidget* w : {static_cast<QWidget*>(lblUpload), static_cast<QWidget*>(cmdUpload)}) w->setFont(f);
    });
    cmdUpload->setVisible(true);  // the design state, before the run state decides
    platform::tryStep(kSetUp, [this] {
        const double dpi = platform::screenDpi();
        resize(platform::twipsToPixels(WidthTwips(dpi), dpi),
               platform::twipsToPixels(HeightTwips(dpi, labelHeightTwips(), true), dpi));
    });
    platform::tryStep(kSetUp, [this] { placeBesideOwner(); });
    platform::tryStep(kSetUp, [this] {
        int text = 6004;
        bool cancel = false;
        switch (modMain::RunState) {
            case 1:
                text = 6001;
                cancel = true;
                break;
            case 5:
            case 6:
                cancel = true;
                break;
            case 8:
                text = 6058;
                break;
            default:
                break;
        }
        const QString t = modMain::LoadResText(text);
        setWindowTitle(t);
        lblUpload->setText(t);
        cmdUpload->setVisible(cancel);
        cmdUpload->setEnabled(cancel);
        if (cancel) cmdUpload->setText(modMain::LoadResText(kCancelWithKeysText));
    });
    m_canceled = false;
    platform::tryStep(kSetUp, [this] { amnUpload->start(); });
    tmrInter.start();
    layoutControls();
}

void frmUpload::layoutControls() {
    const double dpi = platform::screenDpi();
    const double labelH = labelHeightTwips();
    const double w = WidthTwips(dpi);
    const double h = HeightTwips(dpi, labelH, !cmdUpload->isHidden());
    const QSize want(platform::twipsToPixels(w, dpi), platform::twipsToPixels(h, dpi));
    if (size() != want) resize(want);
    const double animH = platform::pixelsToTwips(kBandPixels, dpi);
    platform::setTwipsGeometry(amnUpload, kMargin, kMargin, w - 2 * kMargin, animH);
    const double labelTop = kMargin + animH + kMargin;
    platform::setTwipsGeometry(lblUpload, kMargin, labelTop, w - 2 * kMargin, labelH);
    if (!cmdUpload->isHidden()) {
        const double top = labelTop + labelH + kMargin;
        const double minH = platform::pixelsToTwips(cmdUpload->sizeHint().height(), dpi);
        platform::setTwipsGeometry(cmdUpload, kMargin, top, w - 2 * kMargin,
                                   std::max(minH, h - labelTop - labelH - 2 * kMargin));
    }
}

void frmUpload::placeBesideOwner() {
    if (!m_owner || !m_owner->isVisible()) {
        platform::centreOnScreen(this);
        return;
    }
    // Not yet shown, the window has no frame of its own: the owner's frame stands in for it.
    const QMargins frame(m_owner->geometry().left() - m_owner->frameGeometry().left(),
                         m_owner->geometry().top() - m_owner->frameGeometry().top(),
                         m_owner->frameGeometry().right() - m_owner->geometry().right(),
                         m_owner->frameGeometry().bottom() - m_owner->geometry().bottom());
    std::vector<QRect> keepClear;
    for (const QWidget* w : m_keepClear)
        if (w) keepClear.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QScreen* screen = m_owner->screen() ? m_owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize outer = size().grownBy(frame);
    move(ProgressPlace::place(outer, available, m_owner->frameGeometry(), keepClear));
}

void frmUpload::Show() {
    if (!m_loaded) load();
    if (isVisible()) return;
    // Not a transient of its owner: a window-modal window over the owner would block it too, and
    // its Cancel must stay in reach. The timer keeps it above instead.
    platform::keepWindowManagerFocusAway(*this);
    show();
    bringToFront();
}

void frmUpload::Unload() {
    if (!m_loaded) return;
    tmrInter.stop();
    amnUpload->stop();
    hide();
    m_loaded = false;
}

void frmUpload::setCaption(const QString& text) {
    if (!m_loaded) load();
    setWindowTitle(text);
}

QString frmUpload::Label() const {
    return lblUpload->text();
}

void frmUpload::setLabel(const QString& text) {
    if (!m_loaded) load();
    lblUpload->setText(text);
    // Shown at once, but drawn at most every few milliseconds: a memory read writes a text per block.
    if (isVisible() && (!m_lastPaint.isValid() || m_lastPaint.elapsed() >= kRepaintMs)) {
        lblUpload->repaint();
        m_lastPaint.start();
    }
    emit labelChanged(text);
}

void frmUpload::cmdUpload_Click() {
    if (!m_loaded || cmdUpload->isHidden() || !cmdUpload->isEnabled()) return;
    setLabel(modMain::LoadResText(6006));
    if (m_device) {
        m_device->setCancel(true);
        m_device->AddLog(QStringLiteral("= User Cancel ="));
    }
    m_canceled = true;
    cmdUpload->setEnabled(false);
}

void frmUpload::tmrInter_Timer() {
    if (!isVisible()) return;
    // A question of the sequence itself (the port to use) stays in front; a window the user opened
    // before the sequence began goes below, so that Cancel stays in reach.
    if (QApplication::activePopupWidget()) return;
    if (QApplication::activeModalWidget() && !platform::sequenceHoldsWindows()) return;
    bringToFront();
}

void frmUpload::bringToFront() {
    // Platforms without window stacking (the offscreen one) have nothing to raise.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    // Raised, never activated: the keyboard stays with the window the person works in.
    raise();
}

void frmUpload::reject() {
    // Esc neither closes the window nor cancels the run: a key meant for another window must never
    // cancel a run. Only a click on Cancel does.
}

void frmUpload::closeEvent(QCloseEvent* event) {
    // No close box: only the sequence that opened the window closes it.
    event->ignore();
}

void frmUpload::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_loaded) layoutControls();
}
