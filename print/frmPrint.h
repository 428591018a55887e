#pragma once
// The print form: never shown. A caller sets what to print and from which record, then calls
// GoPrinter, which lets the user choose a printer and prints the page title with the layout of
// the data kind (log header, trend table or graph, calibration history, latest-calibration list,
// event list). It also holds what the layouts share: the column stops, their alignment codes,
// the row printer and the rule for continuing a table on a new page.
//
// A caller prints thus:
//     frmPrint form(window);                 // hidden for its whole life
//     form.setDataType(kind);  form.setPrintType(tableOption ? 0 : -1);  form.setSeqNo(seqNo);
//     form.setIntervalData(&log);            // or setAlarmData / setSnapData, by kind
//     form.setBrowseGrid(vfgBrowse);         // trend tables; setHistoryGrid(vfgHistory) for kind 4
//     form.GoPrinter();                      // Printed, Cancelled or Failed (already told to the user)

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

#include "graph/TrendPlot.h"
#include "platform/OleDate.h"
#include "platform/SeqNumber.h"

class clsAlarm;
class clsInterval;
class clsSnapShot;
class QPushButton;

namespace graph {
class uclVokGraph;
}

namespace platform {
class DrawTarget;
class FlexGrid;
}  // namespace platform

class frmPrint : public QWidget {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    // ---- What to print; the caller sets every property its print relies on (they keep their
    // values from one print to the next).
    // Data kind 1 to 11; 4 is the latest-calibration list of the Last Calibration page.
    qint32 DataType() const { return m_dataType; }
    void setDataType(qint32 kind) { m_dataType = kind; }
    // 0 prints the table; any other value prints the graph of kinds 1, 2 and 9.
    qint16 PrintType() const { return m_printType; }
    void setPrintType(qint16 type) { m_printType = type; }
    // Log_Head.SeqNo of the log (event lists, calibration history and bump tests).
    platform::SeqNumber SeqNo() const { return m_seqNo; }
    void setSeqNo(platform::SeqNumber seqNo) { m_seqNo = seqNo; }
    // The loaded record of the log: interval trend or bar hole (kinds 1, 9), alarm trend (2),
    // snapshot (11). The form reads them and never keeps them beyond the caller's.
    clsInterval* IntervalData() const { return m_interval; }
    void setIntervalData(clsInterval* log) { m_interval = log; }
    clsAlarm* AlarmData() const { return m_alarm; }
    void setAlarmData(clsAlarm* log) { m_alarm = log; }
    clsSnapShot* SnapData() const { return m_snap; }
    void setSnapData(clsSnapShot* log) { m_snap = log; }
    // The calling window's data table (vfgBrowse), whose cell texts the trend table copies.
    const platform::FlexGrid* BrowseGrid() const { return m_browse; }
    void setBrowseGrid(const platform::FlexGrid* grid) { m_browse = grid; }
    // Where that table's sampling ends when a fatal failure cut it (as its page's summary says);
    // 0 for the interval trend's own end.
    platform::OleDate SampledUntil() const { return m_sampledUntil; }
    void setSampledUntil(platform::OleDate until) { m_sampledUntil = until; }
    // The Last Calibration page's grid (vfgHistory), whose cell texts the list of kind 4 copies.
    const platform::FlexGrid* HistoryGrid() const { return m_history; }
    void setHistoryGrid(const platform::FlexGrid* grid) { m_history = grid; }
    // The database the event lists read; the program's database unless set.
    QString DatabasePath() const;
    void setDatabasePath(const QString& path) { m_databasePath = path; }

    enum class Outcome { Printed, Cancelled, Failed };
    // The one entry point of a print: asks for the printer, prints, and makes the printer that was
    // current before current again. A failure stops the document (nothing of it is printed) and is
    // shown to the user.
    Outcome GoPrinter();

    // ---- Shared by the layouts. Column i spans ColPos(i) to ColPos(i + 1), in twips.
    std::array<float, 11> ColPos{};
    // Alignment of each column: 0 left, 1 centred, 2 right ending at 80 % of the column, 3 as 2 for a
    // number and as 1 otherwise, 4 as 1 for a number or a text holding "---" and as 0 otherwise.
    std::array<qint32, 11> ColAlign{};
    // The column stops from fractions of the target's width.
    void setColumns(const platform::DrawTarget& target, std::initializer_list<double> fractions);
    void setAllAlign(qint32 code) { ColAlign.fill(code); }

    // The title line: "ZD-4410 Data Logger", the kind name and the date and time at the right.
    void PrintPageTitle(platform::DrawTarget& target);
    // One table row at the column stops; moves down by 1.1 x the height of "W". A text too wide for
    // its room (PrintAlign::CellRooms) is printed whole in a smaller size, so no two texts touch.
    void PrintRow(platform::DrawTarget& target, const QStringList& cells);
    // A rule across the page kRuleDrop twips below the position, which moves down to it.
    static void PrintRule(platform::DrawTarget& target, double width);
    static constexpr double kRuleDrop = 30;
    // A line across the printable width at y in the present pen, ends and all inside the area.
    static void LineAcross(platform::DrawTarget& target, double y, long color);
    // The rule under a row of column heads: a thin rule, and the next row starts kRuleClearance
    // below it, as clear of it as the heads are above it.
    static void PrintHeadRule(platform::DrawTarget& target);
    static constexpr double kRuleClearance = 30;
    // True when a table must go on on a new page after a row that is not its last.
    static bool NeedsNewPage(const platform::DrawTarget& target, bool lastRow);
    // True when what moves the position down by `height` from here would leave it past the line at
    // which a table goes on on a new page: a row that must not end a page then begins the next one.
    static bool WouldPassPageEnd(const platform::DrawTarget& target, double height);
    // How far PrintRow moves the position down.
    static double RowHeight(const platform::DrawTarget& target);
    // The new page of a continued table: title, then the position at 0.1 x the width.
    void StartContinuationPage(platform::DrawTarget& target);

    // ---- The layouts, each printed below the title on the target.
    void PrintLogHeader(platform::DrawTarget& target);
    void PrintTrendTable(platform::DrawTarget& target);
    void PrintCalHistory(platform::DrawTarget& target);
    void PrintLastCalibration(platform::DrawTarget& target);
    void PrintEventList(platform::DrawTarget& target);
    // Fills vokPrint with the trend of kinds 1 and 2 for a graph print.
    void LoadPrintGraph();
    // What the fill put into vokPrint, for the printed graph's checks.
    const graph::TrendPlot& PrintGraphPlan() const { return m_graphPlan; }

    // The kind name after the title ("  (Interval Trend)"); empty for an unknown kind.
    QString KindName() const;

    graph::uclVokGraph* vokPrint;
    QPushButton* cmdPrint;
    // Position of the printer that was current when the print began; -1 when none was found.
    qint16 SavedPrinterIndex = -1;

private:
    void Form_Load();
    void Form_Unload();
    void FindCurrentPrinterIndex();
    Outcome cmdPrint_Click();
    void PrintPages(platform::DrawTarget& target);
    void PrintGraph(platform::DrawTarget& target);
    bool isGraphPrint() const;
    void reportFailure(const QString& what) const;

    qint32 m_dataType = 0;
    qint16 m_printType = 0;
    platform::SeqNumber m_seqNo = 0;
    clsInterval* m_interval = nullptr;
    clsAlarm* m_alarm = nullptr;
    clsSnapShot* m_snap = nullptr;
    const platform::FlexGrid* m_browse = nullptr;
    platform::OleDate m_sampledUntil = 0;
    const platform::FlexGrid* m_history = nullptr;
    QString m_databasePath;
    graph::TrendPlot m_graphPlan;
};
