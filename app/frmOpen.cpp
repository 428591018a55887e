/*
 * Runs the start of the program behind a frameless splash window. Form_Load makes the checks that
 * can stop the start, fills in the texts and shows the window; Form_Activate then waits out a tick
 * count, builds the main window and hides the splash, and takeMainWindow passes that window on.
 * Form_Load has to come first, since it sets the version and company texts the layout measures.
 * Code elsewhere reports progress through the functions Telling returns, which find the visible
 * splash by a file-wide pointer and not by a reference of their own.
 */
#include "app/frmOpen.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSysInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "app/ProgramEnd.h"
#include "app/StartSwitches.h"
#include "app/frmMain.h"
#include "app/frmMainCaptions.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/PersonsInput.h"
#include "platform/widgets/Screen.h"

using platform::TwipsRect;

namespace {

// Used twice: as the size the picture is drawn at and, turned into twips, as the space
// LayoutSplash reserves for it, so the two stay equal.
constexpr int kPicturePixels = 180;
const QColor kDarkRed(192, 0, 0);
const QColor kFace(240, 240, 240);

QFont arial(double points, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The label starts with no size at all; LayoutSplash sizes it from its text and font and places
// it.
QLabel* splashLabel(QWidget* parent, const QString& name, double points, bool bold, Qt::Alignment align) {
    QLabel* l = platform::addLabel(parent, name, {0, 0, 0, 0}, QString(), align);
    l->setFont(arial(points, bold));
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// The product picture: the instrument seen from the front.
QPixmap productPicture(int size) {
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels, so it is cleared first; the corners outside the body
    // stay transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are fractions of the size, while pen widths, the 6 pixel inset and the text are
    // fixed. At 180 the body starts at (39.6, 10.8) and is 100.8 by 158.4, which puts the three
    // circles at x 64.8, 90 and 115.2.
    const QRectF body(size * 0.22, size * 0.06, size * 0.56, size * 0.88);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(60, 60, 64));
    p.drawRoundedRect(body, size * 0.08, size * 0.08);
    p.setBrush(QColor(230, 200, 0));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(body.left() + 6, body.top() + 6, body.width() - 12, size * 0.12), 4, 4);
    const QRectF screen(body.left() + size * 0.07, body.top() + size * 0.24, body.width() - size * 0.14,
                        size * 0.3);
    p.setBrush(QColor(170, 210, 170));
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.drawRect(screen);
    p.setPen(QColor(20, 60, 20));
    p.setFont(arial(8, true));
    p.drawText(screen, Qt::AlignCenter, QStringLiteral("ZD-4410"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(body.left() + body.width() * (0.25 + 0.25 * i), body.top() + size * 0.68),
                      size * 0.05, size * 0.05);
    return pm;
}

// The splash on the screen, for what the start has to tell.
frmOpen* s_shown = nullptr;

// The person's input while the start yields to tell what holds it: dropped, as nothing then may answer
// a click or a key, and nothing is kept to be acted on later.
class InputDropper : public QObject {
protected:
    // Returning true ends the event's delivery; paint and timer events get false and go through,
    // so the splash still redraws.
    bool eventFilter(QObject*, QEvent* event) override { return platform::isPersonsInput(event->type()); }
};

// A twip is 1/1440 inch, so at 96 dpi the picture's 180 pixels come to 2700 twips.
double pixelsWide(int px) {
    return platform::pixelsToTwips(px, platform::screenDpi());
}

}  // namespace

frmOpen::frmOpen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmOpen"));
    setFont(arial(9, false));
    // Drawn on the light face of a window, as designed: the dark red title and the black lines read
    // on it whatever the desktop's palette.
    QPalette face = palette();
    face.setColor(QPalette::Window, kFace);
    face.setColor(QPalette::WindowText, Qt::black);
    setPalette(face);
    setAutoFillBackground(true);
    fraOpen = platform::addInnerFrame(this, QStringLiteral("fraOpen"), {60, 0, 6000, 3000});
    fraOpen->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Lets eventFilter see the double-click on the frame that opens the pause box.
    fraOpen->installEventFilter(this);

    lblTitle = splashLabel(fraOpen, QStringLiteral("lblTitle"), 16.5, true, Qt::AlignLeft | Qt::AlignTop);
    lblTitle->setText(QStringLiteral("ZD-4410 Data Logger"));
    lblTM = splashLabel(fraOpen, QStringLiteral("lblTM"), 10.5, true, Qt::AlignLeft | Qt::AlignTop);
    lblTM->setText(QStringLiteral("TM"));
    for (QLabel* l : {lblTitle, lblTM}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kDarkRed);
        l->setPalette(p);
    }
    const QColor rule[2] = {Qt::white, Qt::black};
    for (int i = 0; i < 2; ++i) {
        lblBorder[size_t(i)] =
            platform::addLabel(fraOpen, platform::arrayName("lblBorder", i), {0, 0, 0, 15});
        // The rules carry no text; without a filled background their Window colour would not be
        // painted.
        lblBorder[size_t(i)]->setAutoFillBackground(true);
        QPalette p = lblBorder[size_t(i)]->palette();
        p.setColor(QPalette::Window, rule[i]);
        lblBorder[size_t(i)]->setPalette(p);
    }
    imgVantorix = platform::addLabel(fraOpen, QStringLiteral("imgVantorix"), {0, 0, 0, 0});
    imgVantorix->setScaledContents(true);
    imgVantorix->setPixmap(productPicture(kPicturePixels));

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    lblPCs = splashLabel(fraOpen, QStringLiteral("lblPCs"), 13.5, true, right);
    lblPCs->setText(PlatformText());
    lblVersion = splashLabel(fraOpen, QStringLiteral("lblVersion"), 13.5, true, right);
    lblCompany = splashLabel(fraOpen, QStringLiteral("lblCompany"), 13.5, true, right);
    lblCopyright = splashLabel(fraOpen, QStringLiteral("lblCopyright"), 9, true, right);
    lblCopyright->setText(QStringLiteral("Data Logger Management Program"));
    lblDoing = splashLabel(fraOpen, QStringLiteral("lblDoing"), 9, true, right);
    lblDoing->hide();

    tmrTimer.setObjectName(QStringLiteral("tmrTimer"));
    // The timer only counts; the loop in Form_Activate compares the count with ticksToWait.
    connect(&tmrTimer, &QTimer::timeout, this, [this] { ++m_ticks; });
}

frmOpen::~frmOpen() {
    // A function from Telling may outlive the splash and must then find null. The test keeps a
    // splash that is going from clearing the pointer of another one shown since.
    if (s_shown == this) s_shown = nullptr;
}

std::function<void(qint64, qint64)> frmOpen::Telling(int text) {
    // Captures the text number alone and looks the splash up at each call, so it may be made
    // before the splash is shown.
    return [text](qint64 done, qint64 total) {
        frmOpen* splash = s_shown;
        if (!splash || !splash->isVisible()) return;
        if (total > 0 && done >= total) {
            splash->lblDoing->hide();
        } else {
            // Whole percent, rounded down: 199 of 200 gives 99, and 200 of 200 has already hidden
            // the line above. A total of zero or less shows 0 and leaves the line standing.
            const qint64 percent = total > 0 ? std::clamp<qint64>(done * 100 / total, 0, 100) : 0;
            splash->lblDoing->setText(modMain::LoadResText(text, QString::number(percent)));
            splash->lblDoing->show();
            // The label's width changes with its text, so it must be measured and set against the
            // right edge again.
            splash->LayoutSplash();
        }
        static InputDropper dropper;
        // On the application object the filter sees events for every widget of this thread. It is
        // in place just for this one call, so input works normally again afterwards.
        QCoreApplication::instance()->installEventFilter(&dropper);
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&dropper);
    };
}

platform::InstanceLock& frmOpen::instanceLock() {
    static platform::InstanceLock lock;
    return lock;
}

void frmOpen::releaseInstanceLock() {
    instanceLock().release();
}

QString frmOpen::PartNumber() {
    return frmMainCaptions::PartNumber();
}

QString frmOpen::PlatformText() {
    QString system = QSysInfo::kernelType();
    // Turns "linux" into "Linux"; the test for empty guards the access to the first character.
    if (!system.isEmpty()) system[0] = system[0].toUpper();
    return QStringLiteral("for ") + (system.isEmpty() ? QStringLiteral("Linux") : system);
}

bool frmOpen::StartFolderReadsBack(QString* readBack) {
    const QString named = QDir::currentPath();
    // Filled in before the check, so that the caller can name the folder in its message when the
    // answer is false.
    if (readBack) *readBack = named;
    // With a null buffer getcwd allocates the result itself, hence free as the deleter. Null, as
    // when the folder has been removed, makes the answer false.
    const std::unique_ptr<char, decltype(&std::free)> raw(::getcwd(nullptr, 0), &std::free);
    return raw && !named.isEmpty() && QFile::encodeName(named) == QByteArray(raw.get());
}

bool frmOpen::Form_Load(const QStringList& arguments) {
    // Before anything is taken or written: every file of the program is found from the start folder.
    QString startFolder;
    if (!StartFolderReadsBack(&startFolder)) {
        const QString message = modMain::LoadResTextArgs(5796, {startFolder});
        qWarning().noquote() << message;  // also for whoever started the program from a terminal
        platform::dialogs().msgBox(message, int(platform::vbOKOnly) | platform::vbCritical,
                                   modMain::LoadResText(5001));
        ProgramEnd::End(1);
        // Form_Load stops here even if End comes back, so nothing below runs after a refusal.
        return false;
    }
    if (!instanceLock().acquire()) {
        platform::dialogs().msgBox(modMain::LoadResText(99), int(platform::vbOKOnly) | platform::vbCritical,
                                   modMain::LoadResText(5001));
        ProgramEnd::End(0);
        return false;
    }
    // Comes after the lock is held, so a refused second copy never gets as far as removing
    // unfinished writes.
    modMain::ProgramFolder = QDir::currentPath();
    modMain::RemoveUnfinishedWrites();
    lblVersion->setText(QStringLiteral("P.No.") + PartNumber());
    lblCompany->setText(frmMainCaptions::LanguageCode() == QLatin1String("EN")
                            ? QStringLiteral("Portable Gas Detection Systems")
                            : QStringLiteral("ポータブルガス検知システム"));
    LayoutSplash();
    platform::centreOnScreen(this);
    show();
    // From here on Telling's functions have a splash to write on. The hourglass set next stays
    // until Form_Activate clears it.
    s_shown = this;
    platform::setScreenHourglass(true);
    StartSwitches::SetFromCommandLine(StartSwitches::CommandLine(arguments));
    return true;
}

void frmOpen::LayoutSplash() {
    // Sizes are measured afresh before anything is placed, so the layout can be repeated whenever
    // a text changes.
    for (QLabel* l : {lblTitle, lblTM, lblPCs, lblVersion, lblCompany, lblCopyright, lblDoing})
        platform::autoSizeTwips(l);
    const double picture = pixelsWide(kPicturePixels);
    const TwipsRect title = platform::twipsGeometry(lblTitle);
    const TwipsRect company = platform::twipsGeometry(lblCompany);
    const double width = company.width + picture + 360;
    const double height = title.height + picture + 450;
    const double dpi = platform::screenDpi();
    resize(platform::twipsToPixels(width, dpi), platform::twipsToPixels(height, dpi));

    const double fw = width - 120, fh = height - 120;
    platform::setTwipsGeometry(fraOpen, 60, 0, fw, fh);
    platform::setTwipsGeometry(lblTitle, 240, 240, title.width, title.height);
    const TwipsRect tm = platform::twipsGeometry(lblTM);
    platform::setTwipsGeometry(lblTM, 240 + title.width + 120, 240, tm.width, tm.height);
    const double ruleTop = 240 + title.height + 60;
    platform::setTwipsGeometry(lblBorder[0], 120, ruleTop, fw - 240, 15);
    platform::setTwipsGeometry(lblBorder[1], 120, ruleTop + 15, fw - 240, 15);
    platform::setTwipsGeometry(imgVantorix, 20, 670, picture, picture);

    const double rightEdge = fw - 120;
    // Keeps the label's size, moves it to the right edge and returns its bottom, from which the
    // next label down is placed.
    auto alignRight = [&](QLabel* l, double top) {
        const TwipsRect r = platform::twipsGeometry(l);
        platform::setTwipsGeometry(l, rightEdge - r.width, top, r.width, r.height);
        return top + r.height;
    };
    const double pcsBottom = alignRight(lblPCs, ruleTop);
    const double versionBottom = alignRight(lblVersion, pcsBottom + 120);
    alignRight(lblDoing, versionBottom + 240);
    const TwipsRect bottom = platform::twipsGeometry(lblCopyright);
    // The last two lines are placed upwards from the frame's lower edge: with a frame 3430 high
    // and a bottom line of 200, that line starts at 3110 and the company line ends 120 above it.
    const double bottomTop = fh - 120 - bottom.height;
    alignRight(lblCopyright, bottomTop);
    alignRight(lblCompany, bottomTop - 120 - company.height);
}

void frmOpen::Form_Activate() {
    m_ticks = 0;
    tmrTimer.setInterval(500);
    tmrTimer.start();
    // Opens the time in which eventFilter allows the pause. The loop sleeps between events, and
    // the timer wakes it at least every 500 ms to test the count again; 5 ticks make 2.5 seconds.
    m_waiting = true;
    while (m_ticks < ticksToWait || m_paused) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_waiting = false;
    tmrTimer.stop();

    // Show comes before hide, so the splash stays up while the main window starts.
    m_main = std::make_unique<frmMain>();
    m_main->Show();
    hide();
    platform::setScreenHourglass(false);
}

std::unique_ptr<frmMain> frmOpen::takeMainWindow() {
    // Ownership moves to the caller: a second call, or one before Form_Activate has built the
    // window, gives null.
    return std::move(m_main);
}

bool frmOpen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraOpen && event->type() == QEvent::MouseButtonDblClick) {
        // The pause holds the wait alone: once the main window's start-up runs, it could only come
        // between the start's steps.
        if (!m_waiting) return true;
        m_paused = true;
        platform::dialogs().msgBox(QStringLiteral("Pause!!"),
                                   int(platform::vbOKOnly) | platform::vbInformation,
                                   QStringLiteral("Pause"));
        // The count is not reset, so if enough ticks came in during the pause, the wait ends at
        // once.
        m_paused = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
