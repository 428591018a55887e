#include "print/frmPrint.h"

#include <QPushButton>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/RunningSequence.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/DrawTarget.h"
#include "platform/widgets/Twips.h"
#include "print/PrintAlign.h"
#include "print/PrintFont.h"
#include "print/Printers.h"
#include "print/frmSetPrinter.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"

// Made in the graph's own source file, so this one does not depend on the control's header.
graph::uclVokGraph* CreatePrintGraph(QWidget* parent);
void HidePrintGraph(graph::uclVokGraph* graph);

namespace {

// "Print" (the message title) and the message of a print that failed.
constexpr int kPrintTitleText = 5350;
constexpr int kPrintFailedText = 7203;
// The printer chosen is no longer installed: ~1 its name.
constexpr int kPrinterGoneText = 7204;

}  // namespace

frmPrint::frmPrint(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPrint"));
    // The form is never shown; as a child it must not cover its parent either.
    setVisible(false);
    vokPrint = CreatePrintGraph(this);
    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
}

frmPrint::~frmPrint() = default;

QString frmPrint::DatabasePath() const {
    return m_databasePath.isEmpty() ? modMain::DatabasePath : m_databasePath;
}

// ---- Print sequence ------------------------------------------------------------------------

frmPrint::Outcome frmPrint::GoPrinter() {
    // The printer chooser comes first: nothing is prepared when it may not open.
    if (!platform::mayOpenWindow()) return Outcome::Cancelled;
    Form_Load();
    Outcome outcome = Outcome::Failed;
    try {
        const bool logKind = m_dataType >= records::kTypeInterval && m_dataType <= records::kTypeSnapShot;
        if (logKind && m_dataType != records::kTypeSensorHistory) HidePrintGraph(vokPrint);
        if (isGraphPrint()) LoadPrintGraph();
        outcome = cmdPrint_Click();
    } catch (const Printers::NotSurelyOnDisk& e) {
        outcome = Outcome::Printed;
        platform::dialogs().msgBox(QString::fromStdString(e.what()), platform::vbExclamation,
                                   modMain::LoadResText(kPrintTitleText));
    } catch (const std::exception& e) {
        reportFailure(QString::fromStdString(e.what()));
    } catch (...) {
        reportFailure(QString());
    }
    Form_Unload();
    return outcome;
}

frmPrint::Outcome frmPrint::cmdPrint_Click() {
    {
        frmSetPrinter chooser(parentWidget() ? parentWidget()->window() : nullptr);
        chooser.exec();
    }
    const qint16 chosen = frmSetPrinter::SelNo();
    if (chosen < 0) return Outcome::Cancelled;
    // Found by its name: a printer removed while the chooser was open is told, never replaced by
    // the entry that moved into its place.
    if (!Printers::Choose(frmSetPrinter::SelName(), frmSetPrinter::SelPdf())) {
        platform::dialogs().msgBox(modMain::LoadResText(kPrinterGoneText, frmSetPrinter::SelName()),
                                   platform::vbExclamation, modMain::LoadResText(kPrintTitleText));
        return Outcome::Failed;
    }

    const int orientation =
        m_dataType == records::kTypeLastCalibration ? Printers::kLandscape : Printers::kPortrait;
    const std::unique_ptr<Printers::PrintDocument> document = Printers::OpenDocument(orientation);
    if (!document) return Outcome::Cancelled;  // the PDF file name was not given
    try {
        PrintPages(document->Target());
        document->Finish();
    } catch (...) {
        // Nothing of a document that failed reaches the paper or the file.
        document->Abort();
        throw;
    }
    return Outcome::Printed;
}

bool frmPrint::isGraphPrint() const {
    return m_printType != 0 && records::IsTrendKind(m_dataType);
}

void frmPrint::PrintPages(platform::DrawTarget& target) {
    PrintPageTitle(target);
    if (isGraphPrint()) {
        if (m_dataType == records::kTypeInterval || m_dataType == records::kTypeAlarmTrend)
            PrintLogHeader(target);
        PrintGraph(target);
        return;
    }
    switch (m_dataType) {
        case records::kTypeSnapShot:
        case records::kTypeInterval:
        case records::kTypeAlarmTrend:
            PrintLogHeader(target);
            PrintTrendTable(target);
            break;
        case records::kTypeBarHole:
            PrintLogHeader(target);
            break;
        case records::kTypeHistory:
        case records::kTypeBump:
            PrintCalHistory(target);
            break;
        case records::kTypeLastCalibration:
            PrintLastCalibration(target);
            break;
        default:
            PrintEventList(target);
            break;
    }
}

void frmPrint::reportFailure(const QString& what) const {
    platform::dialogs().msgBox(modMain::LoadResText(kPrintFailedText, what), platform::vbCritical,
                               modMain::LoadResText(kPrintTitleText));
}

// ---- Load and unload: the printer that was current before comes back ----------------------

void frmPrint::Form_Load() {
    SavedPrinterIndex = -1;
    FindCurrentPrinterIndex();
    cmdPrint->setFont(DisplayFontConvert::toQFont(modMain::DisplayFont));
}

void frmPrint::Form_Unload() {
    // SetCurrent ignores a position no longer in the list, without another query of the printers.
    Printers::SetCurrent(SavedPrinterIndex);
}

void frmPrint::FindCurrentPrinterIndex() {
    const int at = Printers::CurrentPosition();
    if (at >= 0) SavedPrinterIndex = qint16(at);
}

// ---- What the layouts share ----------------------------------------------------------------

void frmPrint::setColumns(const platform::DrawTarget& target, std::initializer_list<double> fractions) {
    size_t i = 0;
    for (double f : fractions) ColPos.at(i++) = float(f * target.scaleWidth());
}

QString frmPrint::KindName() const {
    switch (m_dataType) {
        case records::kTypeInterval:
            return QStringLiteral("  (Interval Trend)");
        case records::kTypeAlarmTrend:
            if (!m_alarm) throw std::runtime_error("no alarm trend was given to print");
            return m_alarm->Header().Sampling == 2 ? QStringLiteral("  (Interval Trend)")
                                                   : QStringLiteral("  (Alarm Trend)");
        case records::kTypeHistory:
            return QStringLiteral("  (Calibration History)");
        case records::kTypeLastCalibration:
            return QStringLiteral("  (Last Calibration)");
        case records::kTypeAlarmEvents:
            return QStringLiteral("  (Alarm Event)");
        case records::kTypeTroubleEvents:
            return QStringLiteral("  (Trouble Event)");
        case records::kTypePowerEvents:
            return QStringLiteral("  (Power Event)");
        case records::kTypeSensorHistory:
            return QStringLiteral("  (Sensor History)");
        case records::kTypeBarHole:
            return QStringLiteral("  (Bar Hole)");
        case records::kTypeBump:
            return QStringLiteral("  (Bump Test)");
        case records::kTypeSnapShot:
            return QStringLiteral("  (Snap Shot)");
        default:
            return QString();
    }
}

void frmPrint::PrintPageTitle(platform::DrawTarget& target) {
    target.setForeColor(0);
    if (target.isPrinter()) target.setFontName(QString::fromLatin1(PrintFont::kFormFace));
    target.setFontSize(12);
    target.setFontBold(true);
    target.setCurrentX(10 + 0.02 * target.scaleWidth());
    target.setCurrentY(10);
    target.print(QStringLiteral("ZD-4410 Data Logger"));
    target.print(KindName());

    // The date ends 300 twips inside the right edge, its top level with the title's.
    target.setFontSize(9);
    const QString now = platform::formatDate(platform::now(), QStringLiteral("General Date"));
    target.setCurrentX(target.scaleWidth() - target.textWidth(now) - 300);
    target.print(now, true);
    target.setFontBold(false);
}

void frmPrint::PrintRow(platform::DrawTarget& target, const QStringList& cells) {
    const double lineHeight = target.textHeight(QStringLiteral("W"));
    if (cells.size() >= qsizetype(ColPos.size()))
        throw std::out_of_range("a printed row has at most ten cells");
    const std::vector<double> edges(ColPos.begin(), ColPos.begin() + cells.size() + 1);
    const std::vector<int> codes(ColAlign.begin(), ColAlign.begin() + cells.size());
    std::vector<double> widths;
    for (const QString& text : cells) widths.push_back(target.textWidth(text));
    const std::vector<double> rooms = PrintAlign::CellRooms(edges, codes, cells, widths, target.scaleWidth());
    const double points = target.fontSize(), y = target.currentY();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString& text = cells.at(i);
        const size_t c = size_t(i);
        // A text too wide for its room is printed smaller, standing on the row's baseline (type's
        // ascent is about four fifths of its line). Type does not shrink exactly in proportion, so
        // it is measured again until it fits.
        double width = widths[c];
        for (int tries = 0; width > rooms[c] && rooms[c] > 0 && tries < 4; ++tries) {
            target.setFontSize(PrintAlign::FittedSize(target.fontSize(), width, rooms[c]));
            width = target.textWidth(text);
        }
        const bool smaller = target.fontSize() != points;
        target.setCurrentY(smaller ? y + 0.8 * (lineHeight - target.textHeight(QStringLiteral("W"))) : y);
        target.setCurrentX(PrintAlign::CellTextStart(ColPos[c], ColPos[c + 1], ColAlign[c], text, width));
        target.print(text);
        if (smaller) target.setFontSize(points);
    }
    target.setCurrentY(y + RowHeight(target));
}

void frmPrint::PrintRule(platform::DrawTarget& target, double width) {
    target.setDrawWidth(width);
    target.setCurrentX(0);
    LineAcross(target, target.currentY() + kRuleDrop, 0);
}

void frmPrint::LineAcross(platform::DrawTarget& target, double y, long color) {
    // The pen's square ends reach half its width past the end points: these stand that far inside,
    // so a thick rule too ends at the edges of the printable area, not past them.
    const double reach = target.drawWidth() * platform::kTwipsPerInch / platform::kScreenPixelsPerInch / 2;
    target.line(reach, y, target.scaleWidth() - reach, y, color);
}

void frmPrint::PrintHeadRule(platform::DrawTarget& target) {
    PrintRule(target, 1);
    target.setCurrentY(target.currentY() + kRuleClearance);
}

bool frmPrint::NeedsNewPage(const platform::DrawTarget& target, bool lastRow) {
    return !lastRow && WouldPassPageEnd(target, 0);
}

bool frmPrint::WouldPassPageEnd(const platform::DrawTarget& target, double height) {
    return target.isPrinter() && target.currentY() + height > 0.95 * target.scaleHeight();
}

double frmPrint::RowHeight(const platform::DrawTarget& target) {
    return 1.1 * target.textHeight(QStringLiteral("W"));
}

void frmPrint::StartContinuationPage(platform::DrawTarget& target) {
    target.newPage();
    PrintPageTitle(target);
    // The width, not the height, as every continued table of the program does.
    target.setCurrentY(0.1 * target.scaleWidth());
}
