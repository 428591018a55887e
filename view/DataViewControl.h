#pragma once
// The behaviour of the Data View page: opening the log selected on the Data page into the page's log
// object of its class, the options and boxes by kind, the summary and data tables, the trend graph,
// the commands (print, export, summary, return) and the drill-down from an event to the alarm trend
// recorded around it. Everything runs on the user-interface thread; the page's handlers nest as the
// controls' click handlers do.

#include <QCursor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "view/DataViewHost.h"
#include "view/ExportText.h"

class DataViewPage;
class clsInterval;
class clsAlarm;
class clsHistory;
class clsAlarmEvent;
class clsTroubleEvent;
class clsPowerEvent;
class clsSnapShot;
namespace records {
struct TrendFileReading;
}

// The page's log objects, one per class, each made on first use and kept for the whole run.
struct SelectedLogRec {
    std::shared_ptr<clsInterval> IntervalData;  // kinds 1 and 9
    std::shared_ptr<clsAlarm> AlarmData;        // kind 2
    std::shared_ptr<clsHistory> HistoryData;    // kinds 3 and 10
    std::shared_ptr<clsAlarmEvent> AlarmEventData;
    std::shared_ptr<clsTroubleEvent> TroubleEventData;
    std::shared_ptr<clsPowerEvent> PowerEventData;
    std::shared_ptr<clsSnapShot> SnapData;
};

class DataViewControl : public QObject {
    Q_OBJECT
public:
    DataViewControl(DataViewPage& page, DataViewHost host, QObject* parent = nullptr);
    ~DataViewControl() override;

    DataViewPage& page() { return m_page; }
    SelectedLogRec& SelectedLog() { return m_log; }
    qint32 SelectedDataType() const { return m_host.selectedDataType ? m_host.selectedDataType() : 0; }
    platform::SeqNumber SelectedSeqNo() const { return m_host.selectedSeqNo ? m_host.selectedSeqNo() : 0; }
    // The log objects, made on first use.
    clsInterval& IntervalData();
    clsAlarm& AlarmData();
    clsHistory& HistoryData();
    clsAlarmEvent& AlarmEventData();
    clsTroubleEvent& TroubleEventData();
    clsPowerEvent& PowerEventData();
    clsSnapShot& SnapData();

    // Tells, in the words the export and the printed page carry, where the trend file of a loaded
    // log does not hold what its row stored (missing, damaged, fewer or more records); nothing for a
    // file as stored. The alarm-trend window tells it alike.
    static void TellTrendFile(const records::TrendFileReading& reading);
    // Tells that the log could not be read: the page shows what was read and offers nothing else.
    static void TellUnreadLog();

    // True when the Table/Graph switch has drawn a view since the last opening.
    bool TableDrawn = false;

    // ---- opening and the page's handlers
    // "View Data" (and a double click on a log of the Data page). Says when the log's trend file, or
    // an event code or gas state stored for it, is damaged.
    void cmdDetail_Click();
    // Loads the selected log onto the page; says so when it cannot be read.
    void OpenDataView();
    void optBrowse_Click(int index);
    void chkBrowse_Click(int index);
    void chkEvent_Click();
    void chkOutline_Click();
    void chkRawData_Click(bool ticked);
    void cmbBrowse_Click();

    // ---- tables and graph
    void ShowBrowseTable();
    void ShowTrendGraph();
    static qint32 CountValidSamples(const clsInterval& log);
    // The back colour (R + 256 G + 65536 B, 0 the grid's own) of a cell showing an event code.
    static long GetEventCodeColor(qint32 code, long currentColor);

    // ---- commands
    void cmdBrowse_Click(int index);
    // The export text of the shown log (ExportText::MakeExportText with the page's objects).
    QString MakeExportText(QChar separator, ExportText::Variant variant, ExportText::Writer* out,
                           const std::function<void()>& yield = {});
    // True while a text export writes; the page's commands are disabled meanwhile.
    bool Exporting() const { return m_exporting; }

    // ---- drill-down
    // A mouse button pressed on a cell of the data table (button as Qt::MouseButton).
    void vfgBrowse_MouseDown(int button, int row, int col);
    // The pointer over a cell of the data table: true when it shows the alarm-trend pointer.
    bool vfgBrowse_MouseMove(int row, int col);
    // The pointer over the graph and a click on it (X and Y in the graph's drawing twips).
    void vokGraph_MouseMove(float x, float y);
    void vokGraph_MouseDown(float x, float y);
    // The pointer over an event that opens the alarm trend recorded around it.
    static QCursor alarmPointer();
    // The search of the alarm trend around an event, -1 when there is none.
    platform::SeqNumber FindNearAlarmTrend(platform::SeqNumber seqNo, const QString& serialNo,
                                           platform::OleDate eventTime) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    // Sets a check box or option as code does; its handler runs when the state changes.
    void setChecked(class QAbstractButton* box, bool on);
    // Runs a handler of the page's controls: what it throws is traced and never leaves the slot.
    static void handle(const char* what, const std::function<void()>& handler);
    void clearOptions();
    void loadByKind(qint32 kind);
    // The page after a log failed to load: on its table, with nothing the log before left offered.
    void showUnreadLog();
    void offerNothingMore();
    // Whether the log shown holds stored values that read as none (event codes, states, dates, gas
    // values): they show as damaged, and the page says so.
    bool storedValuesDamaged(qint32 kind);
    bool tableOn() const;
    bool graphOn() const;
    void resize();

    // Tables (DataViewTables.cpp).
    void fillSummary(qint32 kind);
    void fillTable(qint32 kind);
    void fillTrendSummary(qint32 kind);
    void fillIntervalTable();
    void fillAlarmTable();
    void fillSnapShotTable();
    void fillHistoryTable(bool bump);
    void fillEventTable(qint32 kind);
    void scrollAlarmMoment();
    void setSummaryRow(int row, const QStringList& texts, bool fillRest);

    // Commands (DataViewCommands.cpp).
    void cmdPrint();
    void cmdExport();
    bool exportText(const QString& path, int filterIndex, const QString& filter);
    bool exportBitmap(const QString& path);
    void setCommandsEnabled(bool on);
    void closingStep();
    void openTrendAround(QWidget* control, platform::OleDate eventTime);
    void restoreGasBoxes();

    DataViewPage& m_page;
    DataViewHost m_host;
    SelectedLogRec m_log;
    bool m_exporting = false;
    bool m_unread = false;       // the last opening could not read the log
    bool m_tableUnread = false;  // a table fill since the opening began could not read the database
    bool m_datesUnread = false;  // a table fill since the opening began met a stored date read as none
    // The stored date of each event row of the interval table (0 for other rows), for the drill-down.
    std::vector<platform::OleDate> m_rowDates;
    // Where the summary says the shown sampling ends, when a fatal failure cut the table; 0 for the
    // log's own end. The printed page says the same.
    platform::OleDate m_sampledUntil = 0;
};
