// The Download page's status labels and the Instrument Information page, rebuilt whole on every
// call from the current instrument (or the settings' gases when no instrument has been read).

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "core/clsInstrument.h"
#include "core/modCalDue.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/InstrumentData.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "download/InstrumentInfoPage.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/VbColor.h"

namespace {

// Gas g is shown in grid row g + 2, so five gases take rows 2 to 6; prepareGrid's seven rows must
// change along with this count.
constexpr int kGases = 5;
const QString kDashes = QStringLiteral("-----");

// Hides a frame while it is rebuilt and gives it back its visibility afterwards.
class HiddenWhileBuilt {
public:
    // Visibility is read before hide() is called, since afterwards it would always be false. A
    // null frame is accepted and makes the guard do nothing.
    explicit HiddenWhileBuilt(QWidget* frame) : m_frame(frame), m_visible(frame && frame->isVisible()) {
        if (m_frame) m_frame->hide();
    }
    ~HiddenWhileBuilt() {
        if (m_frame && m_visible) m_frame->show();
    }
    // A copy would run the destructor a second time and could show the frame while the rebuild is
    // still going on.
    HiddenWhileBuilt(const HiddenWhileBuilt&) = delete;
    HiddenWhileBuilt& operator=(const HiddenWhileBuilt&) = delete;

private:
    QWidget* m_frame;
    bool m_visible;
};

// Writes texts from firstCol rightwards and drops those past the last column. With fillRest the
// last text is repeated to the end: {caption, "-----"} from column 0 of a six-column grid puts
// dashes in columns 1 to 5. An empty list writes nothing.
void setRow(platform::FlexGrid& g, int row, int firstCol, const QStringList& texts, bool fillRest = false) {
    int col = firstCol;
    for (const QString& t : texts)
        if (col < g.cols()) g.setTextMatrix(row, col++, t);
    if (fillRest && !texts.isEmpty())
        for (; col < g.cols(); ++col) g.setTextMatrix(row, col, texts.last());
}

// Cleared, shaped, with its title row (one merged, centred text over columns 1..) and head row.
void prepareGrid(platform::FlexGrid& g, int cols, int title, const QList<int>& heads) {
    platform::FlexGrid::Update batch(g);
    g.clear();
    // The columns must be set before the texts, because setRow limits its writes by g.cols().
    g.setCols(cols);
    g.setRows(7);
    g.setFixedRows(2);
    g.setFixedCols(1);
    g.setMergeCells(true);
    g.setMergeRow(0, true);
    g.setTextMatrix(0, 0, QString());
    // The title is repeated in every cell from column 1 on, so that the merged row 0 shows it as
    // one text.
    setRow(g, 0, 1, {modMain::LoadResText(title)}, true);
    QStringList headTexts;
    for (int h : heads) headTexts << modMain::LoadResText(h);
    setRow(g, 1, 0, headTexts);
}

// Builds a caption from the settings instrument, for use while no instrument data is held;
// otherwise the captions come from the instrument itself.
QString settingsCaption(int gas) {
    const clsInstrument& s = modMain::SettingsInstrument();
    return modGasCommon::GasCaptionText(s.GasName(gas), s.GasUnit(gas), s.GasFullScale(gas), s.GasPoint(gas));
}

}  // namespace

QString DownloadControl::FormatCalDate(platform::OleDate date) {
    return modCalDue::FormatCalDate(date);
}

// The days left and the state come from the same date, limit and moment, so they agree with each
// other. days may be null when only the state is wanted.
int DownloadControl::CalDueState(platform::OleDate calibDate, int calLimit, int limitDays,
                                 platform::OleDate now, int* days) {
    if (days) *days = modCalDue::DaysLeft(calibDate, calLimit, now);
    return modCalDue::GetCalDueState(calibDate, calLimit, limitDays, now);
}

void DownloadControl::ShowDownloadStatus() {
    DownloadPage& page = *m_host.download;
    {
        // The inner scope ends the guard early: the frame is back before the suffix is written
        // below.
        HiddenWhileBuilt hidden(m_host.fraMenu ? m_host.fraMenu(0) : nullptr);
        clsInstrument& ins = m_host.currentInstrument();
        const bool data = InstrumentData::Held(*m_host.device, ins);
        // Without held data the three values are emptied, so the identity of an earlier instrument
        // does not stay on the page.
        page.lblStatus[5]->setText(data ? ins.SerialNo() : QString());
        page.lblStatus[6]->setText(data ? ins.StationID() : QString());
        page.lblStatus[7]->setText(data ? ins.UserID() : QString());
    }
    page.txtSuffix->setText(modMain::FactoryRecordSuffix);
}

// Rebuilds both grids from scratch, then takes one of two paths: captions from the settings with
// dashes when no data is held, or the instrument's own values. Both paths write the same labels
// and rows, so nothing is left from the previous call.
void DownloadControl::ShowInstrumentInfo(clsInstrument& ins) {
    InstrumentInfoPage& page = *m_host.instrumentInfo;
    HiddenWhileBuilt hidden(m_host.fraMenu ? m_host.fraMenu(1) : nullptr);
    // These four are hidden on each call, though 7 and 9 are still given current text below.
    for (int i = 6; i <= 9; ++i) page.lblInst[size_t(i)]->hide();
    platform::FlexGrid& cal = *page.vfgInst;
    platform::FlexGrid& set = *page.vfgInstSensor;
    const bool data = InstrumentData::Held(*m_host.device, ins);

    prepareGrid(cal, 6, 5626, {5631, 5632, 5633, 5634, 5635, 5636});
    prepareGrid(set, 5, 5672, {5640, 5642, 5643, 5644, 5645});
    if (!data) {
        page.setTitle(modMain::LoadResText(5057));
        for (int i : {3, 4, 5, 7, 9}) page.lblInst[size_t(i)]->clear();
        for (int g = 0; g < kGases; ++g) {
            const int row = g + 2;
            setRow(cal, row, 0, {settingsCaption(g), QString(), kDashes, kDashes, kDashes, QString()});
            setRow(set, row, 0, {settingsCaption(g), kDashes, kDashes, kDashes, kDashes});
        }
    } else {
        page.setTitle(modMain::LoadResText(5059));
        page.lblInst[3]->setText(ins.SerialNo());
        page.lblInst[4]->setText(ins.StationID());
        page.lblInst[5]->setText(ins.UserID());
        // Padded with zeros to five digits: 123 becomes 00123. A longer number is kept whole.
        page.lblInst[7]->setText(QString::number(ins.RomNumber()).rightJustified(5, QLatin1Char('0')));
        page.lblInst[9]->setText(ins.SUM());
        // Taken once, so that all gases are judged against the same moment.
        const platform::OleDate now = platform::now();
        for (int g = 0; g < kGases; ++g) {
            const int row = g + 2;
            const qint16 point = ins.GasPoint(g);
            const QString caption = modGasCommon::GasCaption(ins, qint16(g));
            if (ins.GasEnabled(g)) {
                const QString date = FormatCalDate(ins.CalibDate(g));
                // Five texts fill columns 0 to 4; column 5 is left for the calibration state
                // below.
                setRow(cal, row, 0,
                       {caption, date, modGasCommon::GasValueText(ins.CalibBefore(g), point),
                        modGasCommon::GasValueText(ins.CalibAfter(g), point),
                        modGasCommon::GasValueText(ins.AutoCalib(g), point)});
                // A gas whose date formats to nothing gets no state, and its column 5 is not
                // written.
                if (!date.isEmpty()) {
                    int days = 0;
                    const int state =
                        CalDueState(ins.CalibDate(g), ins.CalLimit(), modMain::LimitDays, now, &days);
                    // State 2 shows a fixed text on red, state 1 a text holding the days left on
                    // orange, and any other state the bare number of days with no colour of its
                    // own.
                    if (state == 2) {
                        cal.setTextMatrix(row, 5, modMain::LoadResText(5637));
                        cal.setCellBackColor(row, 5, platform::toQColor(modCalDue::kDueRed));
                    } else if (state == 1) {
                        cal.setTextMatrix(row, 5, modMain::LoadResText(5638, QString::number(days)));
                        cal.setCellBackColor(row, 5, platform::toQColor(modCalDue::kDueOrange));
                    } else {
                        cal.setTextMatrix(row, 5, QString::number(days));
                        cal.setCellBackColor(row, 5, std::nullopt);
                    }
                }
            } else {
                // A disabled gas shows dashes in columns 1 to 5 here, but its limits are still
                // written to the second grid, as that call stands outside this branch.
                setRow(cal, row, 0, {caption, kDashes}, true);
            }
            setRow(set, row, 0,
                   {caption, modGasCommon::GasValueText(ins.Warning(g), point),
                    modGasCommon::GasValueText(ins.Alarm(g), point),
                    modGasCommon::GasValueText(ins.Stel(g), point),
                    modGasCommon::GasValueText(ins.Twa(g), point)});
        }
    }
    cal.setCellAlignment(0, 0, 1, cal.cols() - 1, Qt::AlignCenter);
    // Starts at row 2, column 2, so the captions and the dates in column 1 are not centred with
    // the values.
    cal.setCellAlignment(2, 2, cal.rows() - 1, cal.cols() - 1, Qt::AlignCenter);
    set.setCellAlignment(0, 0, 1, set.cols() - 1, Qt::AlignCenter);
    // Columns 3 and 4 hold the Stel and Twa values; they are filled for each gas but not
    // displayed.
    set.setColHidden(3, true);
    set.setColHidden(4, true);
}

// Brings the pages in line with the current instrument. Locked gases are enabled first, because
// ShowInstrumentInfo picks a gas's row layout by GasEnabled; the change is made through a
// reference and so stays in the instrument.
void DownloadControl::RefreshInstrumentPages() {
    QWidget* visible = nullptr;
    // Looked up before the rebuild, which hides and shows frames 0 and 1. If several are visible
    // the last one wins, and without a fraMenu callback the loop does not run.
    for (int i = 0; i <= 5 && m_host.fraMenu; ++i)
        if (QWidget* f = m_host.fraMenu(i); f && f->isVisible()) visible = f;
    clsInstrument& ins = m_host.currentInstrument();
    // A gas the settings lock on is shown and written as enabled, whatever the instrument said.
    for (int g = 0; g < kGases; ++g)
        if (modMain::GasLocked[size_t(g)] && !ins.GasEnabled(g)) ins.setGasEnabled(g, true);
    ShowDownloadStatus();
    ShowInstrumentInfo(ins);
    if (m_host.showSetPage) m_host.showSetPage();
    if (visible) visible->repaint();
}
