/*
 * Offers the printers that Printers lists and keeps the answer in file-wide variables, so callers
 * can still read it after the dialog is destroyed. The constructor builds the controls at fixed
 * twip positions and fills them at once. OK, Cancel, Esc and the close box all end in one of two
 * click handlers, which write position, name and PDF flag together before done() closes the
 * dialog.
 */
#include "print/frmSetPrinter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Twips.h"
#include "print/PrintFont.h"
#include "print/Printers.h"

namespace {

// Shared by every instance of the dialog; a new one does not reset them, so they hold the previous
// answer until a button handler runs.
qint16 g_selNo = 0;
QString g_selName;
bool g_selPdf = false;

}  // namespace

frmSetPrinter::frmSetPrinter(QWidget* parent) : QDialog(parent) {
    using platform::TwipsRect;
    setObjectName(QStringLiteral("frmSetPrinter"));
    // A fixed tool window without minimise and maximise buttons, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("Printer List"));
    platform::holdOwnerOnly(*this);
    // Only its size: it is placed on its owner when it opens.
    const double dpi = platform::screenDpi();
    setFixedSize(platform::twipsToPixels(4200, dpi), platform::twipsToPixels(870, dpi));

    lblTitle =
        platform::addLabel(this, QStringLiteral("lblTitle"), {0, 120, 972, 252}, QStringLiteral("Printer"));
    cmbList = platform::addList(this, QStringLiteral("cmbList"), {1080, 120, 3012, 276});
    cmbList->setEditable(false);
    cmdOk = platform::addButton(this, QStringLiteral("cmdOk"), {360, 480, 1452, 372}, QStringLiteral("OK"));
    cmdCan =
        platform::addButton(this, QStringLiteral("cmdCan"), {1920, 480, 1452, 372}, QStringLiteral("Cancel"));
    // Enter answers "OK"; Esc reaches reject(), which answers "Cancel".
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCan->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &frmSetPrinter::cmdOk_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmSetPrinter::cmdCan_Click);
    // Has to come last: it sets the font of the controls made above and fills the list.
    Form_Load();
}

qint16 frmSetPrinter::SelNo() {
    return g_selNo;
}

void frmSetPrinter::setSelNo(qint16 position) {
    // Changes the position alone; the name and the PDF flag stay those of the last answer.
    g_selNo = position;
}

QString frmSetPrinter::SelName() {
    return g_selName;
}

bool frmSetPrinter::SelPdf() {
    return g_selPdf;
}

void frmSetPrinter::Form_Load() {
    const QFont font = DisplayFontConvert::toQFont(modMain::DisplayFont);
    for (QWidget* w : {static_cast<QWidget*>(lblTitle), static_cast<QWidget*>(cmbList),
                       static_cast<QWidget*>(cmdOk), static_cast<QWidget*>(cmdCan)})
        w->setFont(font);

    cmbList->clear();
    const QStringList names = Printers::DeviceNames();
    cmbList->addItems(names);
    // The current printer is preselected: the last entry of its name.
    cmbList->setCurrentIndex(Printers::CurrentPosition());
}

void frmSetPrinter::cmdOk_Click() {
    const int at = cmbList->currentIndex();
    g_selNo = qint16(at);
    g_selName = at >= 0 ? cmbList->itemText(at) : QString();
    // The PDF target is the last entry: of 4 entries, index 3. On an empty list both sides of the
    // comparison are -1, so the test for at >= 0 is what keeps the flag false.
    g_selPdf = at >= 0 && at == cmbList->count() - 1;
    done(QDialog::Accepted);
}

void frmSetPrinter::cmdCan_Click() {
    g_selNo = -1;
    g_selName.clear();
    g_selPdf = false;
    done(QDialog::Rejected);
}

void frmSetPrinter::showEvent(QShowEvent* event) {
    // move() places the frame, which the window manager adds only now: the owner's stands in.
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect ownerFrame = owner->frameGeometry();
        // What the frame adds to the owner's client area: a 816 x 639 frame around 800 x 600 gives
        // 16 x 39, which is added to this window's own size before centring.
        const QSize frame = ownerFrame.size() - owner->size();
        const QSize outer = size() + frame;
        move(ownerFrame.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
    QDialog::showEvent(event);
}

void frmSetPrinter::reject() {
    // QDialog::reject() is not called, as done() in the handler already closes the dialog with
    // Rejected.
    cmdCan_Click();
}
