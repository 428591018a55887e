// The Data View's command buttons: print, export (text or the graph as a bitmap), summary, return.
// An export never loses the file it replaces: it is written beside it and renamed into place whole.

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>

#include "core/modMain.h"
#include "graph/uclVokGraph.h"
#include "platform/RunningSequence.h"
#include "platform/SafeName.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Hourglass.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "records/clsInterval.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/ExportFile.h"
#include "view/TrendGraph.h"

namespace {

QString text(int number) {
    return modMain::LoadResText(number);
}

// Sets a value for a scope and puts the old one back on every way out.
template <class T>
class Restore {
public:
    Restore(T& target, T value) : m_target(target), m_old(target) { target = value; }
    ~Restore() { m_target = m_old; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_target;
    T m_old;
};

}  // namespace

void DataViewControl::cmdBrowse_Click(int index) {
    if (m_exporting) return;
    switch (index) {
        case 0:
            cmdPrint();
            break;
        case 2:
            cmdExport();
            break;
        case 3:
            m_page.vfgSummary->setVisible(m_page.vfgSummary->isHidden());
            resize();
            closingStep();
            break;
        case 4:
            if (m_host.showDataPage) m_host.showDataPage();
            break;
        default:
            break;
    }
}

void DataViewControl::closingStep() {
    TrendGraph::RefreshShown(*m_page.vokGraph);
}

void DataViewControl::setCommandsEnabled(bool on) {
    // The page's other controls stay as they are; the buttons and options are what could start a
    // second export or reload the log under the one that runs.
    m_page.setEnabled(on);
}

void DataViewControl::cmdPrint() {
    {
        platform::Hourglass hourglass;
        const qint32 kind = SelectedDataType();
        const int printType = (tableOn() || kind == records::kTypeBarHole) ? 0 : -1;
        if (m_host.print) {
            m_host.print(printType, *this);
        } else {
            // The print form stays hidden; it asks for the printer and prints the whole log.
            frmPrint form(m_host.window);
            form.setPrintType(qint16(printType));
            form.setDataType(kind);
            form.setSeqNo(SelectedSeqNo());
            if (kind == records::kTypeInterval || kind == records::kTypeBarHole)
                form.setIntervalData(&IntervalData());
            if (kind == records::kTypeAlarmTrend) form.setAlarmData(&AlarmData());
            if (kind == records::kTypeSnapShot) form.setSnapData(&SnapData());
            form.setBrowseGrid(m_page.vfgBrowse);
            form.setSampledUntil(m_sampledUntil);
            form.GoPrinter();
        }
    }
    closingStep();
}

QString DataViewControl::MakeExportText(QChar separator, ExportText::Variant variant, ExportText::Writer* out,
                                        const std::function<void()>& yield) {
    ExportText::Source source;
    source.kind = SelectedDataType();
    source.seqNo = SelectedSeqNo();
    source.databasePath = modMain::DatabasePath;
    source.debug = m_host.debugSwitch && m_host.debugSwitch();
    switch (source.kind) {
        case records::kTypeInterval:
        case records::kTypeBarHole:
            source.interval = &IntervalData();
            break;
        case records::kTypeAlarmTrend:
            source.alarm = &AlarmData();
            break;
        case records::kTypeHistory:
        case records::kTypeBump:
            source.history = &HistoryData();
            break;
        case records::kTypeSnapShot:
            source.snapShot = &SnapData();
            break;
        default:
            break;
    }
    return ExportText::MakeExportText(source, separator, variant, out, yield);
}

void DataViewControl::cmdExport() {
    const qint32 kind = SelectedDataType();
    const bool textExport = tableOn() || kind == records::kTypeBarHole;
    const QString ext = textExport ? QStringLiteral("csv") : QStringLiteral("bmp");
    QString& lastPath = *m_host.lastExportPath;
    QString proposed;
    if (lastPath.isEmpty())
        proposed = platform::joinPath(
            modMain::ProgramFolder, textExport ? QStringLiteral("Sample.csv") : QStringLiteral("Sample.bmp"));
    else if (lastPath.right(3).toUpper() == ext.toUpper())
        proposed = lastPath;
    else
        proposed = lastPath.left(lastPath.size() - 3) + ext;

    int filterText = 5701;
    if (!textExport)
        filterText = 5712;
    else if (kind == records::kTypeInterval)
        filterText = m_page.vfgBrowse->textMatrix(0, 2).contains(QLatin1String("%LEL")) ? 5703 : 5704;
    else if (kind == records::kTypeAlarmTrend)
        filterText = 5703;
    const QString filter = text(filterText);

    int filterIndex = 1;
    const QString path = platform::dialogs().saveFileName(text(5158), filter, proposed, &filterIndex);
    if (path.isEmpty()) return;  // Cancel: nothing changes
    const ExportFile::Outcome saved = ExportFile::Save(
        path, [&] { return textExport ? exportText(path, filterIndex, filter) : exportBitmap(path); });
    if (saved == ExportFile::Outcome::Failed) return;
    if (saved == ExportFile::Outcome::Written) lastPath = path;
    closingStep();
}

bool DataViewControl::exportText(const QString& path, int filterIndex, const QString& filter) {
    const QChar separator = filterIndex == 2 ? QChar(u'\t') : QChar(u',');
    ExportText::Variant variant;
    const bool fiveEntries = filter.count(QLatin1Char('|')) >= 9;
    if (filterIndex == 4) {
        variant.unitColumns = true;
        variant.lel = fiveEntries;
    } else if (filterIndex == 5 && fiveEntries) {
        variant.unitColumns = true;
    }

    platform::Hourglass hourglass;
    // The writing yields to show its progress in the progress window: a run that started by itself
    // meanwhile would take that window and the run state over. It starts once the file is written.
    const platform::StartHold writing;
    Restore<int> runState(modMain::RunState, 8);
    Restore<bool> exporting(m_exporting, true);
    setCommandsEnabled(false);
    if (m_host.showProgress) m_host.showProgress();
    struct Back {
        DataViewControl& c;
        ~Back() {
            if (c.m_host.hideProgress) c.m_host.hideProgress();
            c.setCommandsEnabled(true);
        }
    } back{*this};

    return ExportFile::WriteWhole(path, [&](QIODevice& file) {
        ExportText::Writer writer(file);
        const qint32 kind = SelectedDataType();
        auto yield = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
        if (kind == records::kTypeInterval || kind == records::kTypeBarHole) {
            MakeExportText(separator, variant, &writer, yield);
        } else {
            writer.write(MakeExportText(separator, variant, nullptr) + QStringLiteral("\r\n"));
        }
        writer.flush();
        return true;
    });
}

bool DataViewControl::exportBitmap(const QString& path) {
    return ExportFile::WriteBitmap(path, m_page.vokGraph->Picture());
}
