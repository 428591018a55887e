/*
 * Runs the Data View page: it connects the controls to handlers, loads the selected log by its
 * kind and decides which options and commands that log allows. cmdDetail_Click sets the mode and
 * calls OpenDataView, which loads through loadByKind behind a hidden frame and keeps a failed read
 * in m_unread; that flag then decides which messages follow. The log objects live in m_log and are
 * made on first use. A click on an event cell of the table passes from the event filter to a
 * search for a nearby alarm trend, whose result is handed on through the DrillDown fields.
 */
#include "view/DataViewControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/Trace.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Hourglass.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "records/TrendFileHeld.h"
#include "records/clsAlarm.h"
#include "records/clsAlarmEvent.h"
#include "records/clsHistory.h"
#include "records/clsInterval.h"
#include "records/clsPowerEvent.h"
#include "records/clsSnapShot.h"
#include "records/clsTroubleEvent.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

DataViewControl::DataViewControl(DataViewPage& page, DataViewHost host, QObject* parent)
    : QObject(parent), m_page(page), m_host(std::move(host)) {
    wire();
}

DataViewControl::~DataViewControl() = default;

// Makes the log object on the first request and returns the same one afterwards, so the accessors
// below can hand out references without a null check. Asking for a log that was never loaded gives
// a default-constructed object, not an error.
template <class T>
static T& made(std::shared_ptr<T>& p) {
    if (!p) p = std::make_shared<T>();
    return *p;
}

clsInterval& DataViewControl::IntervalData() {
    return made(m_log.IntervalData);
}
clsAlarm& DataViewControl::AlarmData() {
    return made(m_log.AlarmData);
}
clsHistory& DataViewControl::HistoryData() {
    return made(m_log.HistoryData);
}
clsAlarmEvent& DataViewControl::AlarmEventData() {
    return made(m_log.AlarmEventData);
}
clsTroubleEvent& DataViewControl::TroubleEventData() {
    return made(m_log.TroubleEventData);
}
clsPowerEvent& DataViewControl::PowerEventData() {
    return made(m_log.PowerEventData);
}
clsSnapShot& DataViewControl::SnapData() {
    return made(m_log.SnapData);
}

// The signal handlers run as named steps, so that each one is identified by the control that
// started it.
void DataViewControl::handle(const char* what, const std::function<void()>& handler) {
    platform::tryStep(QStringLiteral("Data View: ") + QLatin1String(what), handler);
}

void DataViewControl::wire() {
    DataViewPage& p = m_page;
    for (int i = 0; i < 2; ++i)
        connect(p.optBrowse[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // Switching from the table to the graph toggles both buttons. Acting only on the one
            // turned on runs optBrowse_Click once, here with index 1, and lets clearOptions turn
            // both off without running it.
            if (on) handle("the Table/Graph switch", [&] { optBrowse_Click(i); });
        });
    for (int i = 0; i < 7; ++i)
        connect(p.chkBrowse[size_t(i)], &QCheckBox::toggled, this,
                [this, i] { handle("a graph box", [&] { chkBrowse_Click(i); }); });
    connect(p.chkEvent, &QCheckBox::toggled, this,
            [this] { handle("Event Only", [&] { chkEvent_Click(); }); });
    connect(p.chkOutline, &QCheckBox::toggled, this,
            [this] { handle("Condensed", [&] { chkOutline_Click(); }); });
    connect(p.cmbBrowse, &QComboBox::currentIndexChanged, this,
            [this] { handle("the zoom list", [&] { cmbBrowse_Click(); }); });
    for (int i = 0; i < 5; ++i)
        connect(p.cmdBrowse[size_t(i)], &QPushButton::clicked, this,
                [this, i] { handle("a command button", [&] { cmdBrowse_Click(i); }); });
    connect(p.vokGraph, &graph::uclVokGraph::MouseDown, this, [this](graph::MouseArgs& a) {
        handle("a click on the graph", [&] { vokGraph_MouseDown(a.X, a.Y); });
    });
    connect(p.vokGraph, &graph::uclVokGraph::MouseMove, this, [this](graph::MouseArgs& a) {
        handle("the pointer over the graph", [&] { vokGraph_MouseMove(a.X, a.Y); });
    });
    // Without mouse tracking, Qt sends move events only while a button is held, and the pointer
    // would not change over an event cell. The events arrive at the viewport, not at the grid
    // itself, so the filter is installed there.
    p.vfgBrowse->viewport()->setMouseTracking(true);
    p.vfgBrowse->viewport()->installEventFilter(this);
}

// A box already in the wanted state emits nothing, so callers cannot count on this to redraw.
void DataViewControl::setChecked(QAbstractButton* box, bool on) {
    box->setChecked(on);  // toggled runs the handler when the state changes
}

// An auto-exclusive radio button that is checked cannot be unchecked on its own, so the
// exclusivity is lifted first. It comes back only after every button is off.
void DataViewControl::clearOptions() {
    for (QRadioButton* o : m_page.optBrowse) o->setAutoExclusive(false);
    for (QRadioButton* o : m_page.optBrowse) o->setChecked(false);
    for (QRadioButton* o : m_page.optBrowse) o->setAutoExclusive(true);
}

bool DataViewControl::tableOn() const {
    return m_page.optBrowse[0]->isChecked();
}
bool DataViewControl::graphOn() const {
    return m_page.optBrowse[1]->isChecked();
}

void DataViewControl::resize() {
    if (m_host.formResize) m_host.formResize();
}

// ---- "View Data" and the opening ---------------------------------------------------------------

void DataViewControl::cmdDetail_Click() {
    const qint32 kind = SelectedDataType();
    if (kind == records::kTypeNone) {
        platform::dialogs().msgBox(modMain::LoadResText(5301), platform::vbInformation,
                                   modMain::LoadResText(5302));
        return;
    }
    // Loading a bar hole log leaves both options off, so the table becomes the choice again before
    // another log opens.
    if (!tableOn() && !graphOn()) setChecked(m_page.optBrowse[0], true);
    // Must be set before OpenDataView, because loading an interval log copies this mode into the
    // Condensed box.
    records::CondensedView = !modMain::CompletelyView;
    OpenDataView();
    const bool interval = kind == records::kTypeInterval || kind == records::kTypeBarHole;
    const bool alarm = kind == records::kTypeAlarmTrend;
    if (m_unread) {
        // A log not read whole has been told as such; a word on its parts would say less.
    } else if (interval) {
        TellTrendFile(IntervalData().TrendFile());
    } else if (alarm) {
        TellTrendFile(AlarmData().TrendFile());
    }
    // Asked only after a complete read, since the flags of a log that failed to load would add a
    // second message to the one OpenDataView has already shown.
    if (!m_unread && storedValuesDamaged(kind))
        platform::dialogs().msgBox(modMain::LoadResText(5795), platform::vbExclamation,
                                   modMain::LoadResText(5151));
    // A host with menu frames has six, and frame 3 holds this page, so it is shown and the other
    // five are hidden. Without them the page is shown by itself.
    if (m_host.fraMenu) {
        for (int i = 0; i <= 5; ++i)
            if (QWidget* f = m_host.fraMenu(i)) f->setVisible(i == 3);
    } else {
        m_page.show();
    }
    resize();
    // The pointer is tested directly because AlarmData() would make an object and so always pass.
    // A log with Sampling 2 opens at the top of the table; the others scroll to the alarm moment.
    if (kind == records::kTypeAlarmTrend && m_log.AlarmData) {
        if (AlarmData().Header().Sampling != 2)
            scrollAlarmMoment();
        else
            m_page.vfgBrowse->scrollToTop();
    }
}

// Reads the damage flags of the log just loaded, so it must follow OpenDataView, which also resets
// m_datesUnread. That flag counts for every kind; a kind without a case of its own, such as the
// sensor history, reports damage through it alone.
bool DataViewControl::storedValuesDamaged(qint32 kind) {
    if (m_datesUnread) return true;
    switch (kind) {
        case records::kTypeInterval:
        case records::kTypeBarHole:
            return IntervalData().EventCodesDamaged() || IntervalData().Header().ValuesUnread;
        case records::kTypeAlarmTrend:
            return AlarmData().Header().ValuesUnread;
        case records::kTypeSnapShot:
            return SnapData().StatesDamaged() || SnapData().Header().ValuesUnread;
        case records::kTypeHistory:
        case records::kTypeBump:
            return HistoryData().Header().ValuesUnread;
        case records::kTypeAlarmEvents:
            return AlarmEventData().Header().ValuesUnread;
        case records::kTypeTroubleEvents:
            return TroubleEventData().Header().ValuesUnread;
        case records::kTypePowerEvents:
            return PowerEventData().Header().ValuesUnread;
        default:
            return false;
    }
}

void DataViewControl::TellTrendFile(const records::TrendFileReading& reading) {
    // An empty note means there is nothing to tell, and no message box appears.
    const QString note = records::TrendFileNote(reading);
    if (!note.isEmpty())
        platform::dialogs().msgBox(note, platform::vbExclamation, modMain::LoadResText(5151));
}

void DataViewControl::OpenDataView() {
    platform::Hourglass hourglass;
    QWidget* frame = m_host.fraMenu ? m_host.fraMenu(3) : &m_page;
    // isHidden() tells only whether the frame itself was hidden, whereas isVisible() would also be
    // false when just a parent is not shown. The state is put back after loading, so a frame that
    // was hidden stays hidden until cmdDetail_Click shows it.
    const bool shown = !frame->isHidden();
    frame->hide();
    // The first five boxes stand for the gases and follow the current instrument; with no
    // instrument callback they are all cleared.
    for (int g = 0; g < 5; ++g) {
        const bool on = m_host.currentInstrument && m_host.currentInstrument().GasEnabled(qint16(g));
        setChecked(m_page.chkBrowse[size_t(g)], on);
    }
    // A bar hole log disables this option, so it is enabled again for whatever is loaded next.
    m_page.optBrowse[0]->setEnabled(true);
    // The three flags describe one opening only. Left over from an earlier log, they would report
    // a failure or damage that this one does not have.
    m_unread = false;
    m_tableUnread = false;
    m_datesUnread = false;
    try {
        loadByKind(SelectedDataType());
    } catch (...) {
        // A log that cannot be read shows what was loaded so far, and the user is told why the page
        // offers nothing else.
        platform::traceCaught(
            QStringLiteral("Data View: loading the log of kind %1").arg(SelectedDataType()));
        m_unread = true;
        showUnreadLog();
    }
    if (!m_unread && m_tableUnread) {
        // The table's own read failed (and was traced there): the same as a log not read.
        m_unread = true;
        // Here the load itself returned normally, so the table is not drawn again; only the
        // options and commands are cut back.
        offerNothingMore();
    }
    frame->setVisible(shown);
    // Turning an option on during the load runs optBrowse_Click, which sets this flag. Clearing it
    // only now makes the next switch draw its view for the new log.
    TableDrawn = false;
    // Told last, when the frame is back in its earlier state and no longer held hidden behind the
    // message.
    if (m_unread) TellUnreadLog();
}

void DataViewControl::TellUnreadLog() {
    platform::dialogs().msgBox(modMain::LoadResText(5797), platform::vbExclamation,
                               modMain::LoadResText(5151));
}

void DataViewControl::showUnreadLog() {
    // The commands are cut back first, so they are off even if drawing the partial table fails
    // too.
    offerNothingMore();
    platform::tryStep(QStringLiteral("Data View: showing what was read of the log"),
                      [this] { ShowBrowseTable(); });
}

void DataViewControl::offerNothingMore() {
    // Nothing of the log opened before stays offered: not its graph, nor print or export of a log
    // that was not read whole. Its table shows what was read.
    m_page.optBrowse[0]->setEnabled(true);
    m_page.optBrowse[1]->setEnabled(false);
    m_page.chkEvent->setEnabled(false);
    m_page.chkOutline->setEnabled(false);
    m_page.cmdBrowse[0]->setEnabled(false);
    m_page.cmdBrowse[2]->setEnabled(false);
    m_page.cmdBrowse[3]->setEnabled(true);
    // Runs optBrowse_Click when the graph was on, which hides the graph and brings the table
    // forward.
    setChecked(m_page.optBrowse[0], true);
}

// Loads one kind of log and sets the page up for it. The caption and the commands come before
// ReLoad, the graph option after it, because that can depend on the number of samples read. A
// failed read leaves by exception and is handled in OpenDataView, which then takes back the
// commands enabled here.
void DataViewControl::loadByKind(qint32 kind) {
    auto caption = [this](int text) {
        m_page.setTitle(modMain::LoadResText(5151) + QLatin1Char('(') + modMain::LoadResText(text) +
                        QLatin1Char(')'));
    };
    // Buttons 0 to 2 are enabled for every kind that is handled; only the summary button differs.
    auto commands = [this](bool summary) {
        for (int i = 0; i < 3; ++i) m_page.cmdBrowse[size_t(i)]->setEnabled(true);
        m_page.cmdBrowse[3]->setEnabled(summary);
    };
    auto boxes = [this](bool on) {
        m_page.chkEvent->setEnabled(on);
        m_page.chkOutline->setEnabled(on);
    };
    // The graph option is disabled and the table chosen in one step, so that a graph shown for the
    // previous log does not stay in front.
    auto tableOnly = [this] {
        m_page.optBrowse[1]->setEnabled(false);
        setChecked(m_page.optBrowse[0], true);
    };
    const platform::SeqNumber seqNo = SelectedSeqNo();
    switch (kind) {
        case records::kTypeInterval: {
            caption(5624);
            clsInterval& log = IntervalData();
            log.ClearDatas();
            commands(true);
            boxes(true);
            {
                // The box only shows the mode this opening loads in; its handler would load again.
                const QSignalBlocker quiet(m_page.chkOutline);
                m_page.chkOutline->setChecked(records::CondensedView);
            }
            log.setSeqNo(seqNo);
            log.ReLoad();
            // Samples without a valid reading do not count: 4 valid ones give the table only, 5
            // allow the graph. When the graph is allowed, the option already chosen stays as it
            // is.
            const bool graph = CountValidSamples(log) > 4;
            if (graph)
                m_page.optBrowse[1]->setEnabled(true);
            else
                tableOnly();
            ShowBrowseTable();
            if (graph) ShowTrendGraph();
            m_page.vfgBrowse->viewport()->update();
            break;
        }
        case records::kTypeAlarmTrend: {
            caption(5625);  // a log that cannot be read keeps its kind's caption
            clsAlarm& log = AlarmData();
            log.ClearDatas();
            log.setSeqNo(seqNo);
            log.ReLoad();
            // Sampling is known only once the header has been read, so the caption is corrected
            // after ReLoad.
            if (log.Header().Sampling == 2) caption(5624);
            commands(true);
            boxes(false);
            // Unlike the interval log, this counts all samples, valid or not; the limit is again
            // five.
            const bool graph = log.DataCount() >= 5;
            if (graph)
                m_page.optBrowse[1]->setEnabled(true);
            else
                tableOnly();
            ShowBrowseTable();
            if (graph) ShowTrendGraph();
            break;
        }
        case records::kTypeHistory:
        case records::kTypeBump: {
            caption(kind == records::kTypeHistory ? 5673 : 5678);
            clsHistory& log = HistoryData();
            log.ClearDatas();
            commands(true);
            boxes(false);
            log.setSeqNo(seqNo);
            log.ReLoad();
            tableOnly();
            ShowBrowseTable();
            break;
        }
        case records::kTypeAlarmEvents:
        case records::kTypeTroubleEvents:
        case records::kTypePowerEvents: {
            caption(kind == records::kTypeAlarmEvents     ? 5627
                    : kind == records::kTypeTroubleEvents ? 5628
                                                          : 5629);
            commands(true);
            boxes(false);
            if (kind == records::kTypeAlarmEvents) {
                AlarmEventData().setSeqNo(seqNo);
                AlarmEventData().ReLoad();
            } else if (kind == records::kTypeTroubleEvents) {
                TroubleEventData().setSeqNo(seqNo);
                TroubleEventData().ReLoad();
            } else {
                PowerEventData().setSeqNo(seqNo);
                PowerEventData().ReLoad();
            }
            tableOnly();
            ShowBrowseTable();
            break;
        }
        // No log object is loaded for this kind. The data is left to ShowBrowseTable, and a failed
        // read there reaches OpenDataView through m_tableUnread instead of an exception.
        case records::kTypeSensorHistory:
            caption(5630);
            commands(true);
            boxes(false);
            tableOnly();
            ShowBrowseTable();
            break;
        case records::kTypeBarHole: {
            caption(5677);
            clsInterval& log = IntervalData();
            log.ClearDatas();
            // The summary button is off because the next line shows the summary at once, and for
            // this kind it is not meant to be switched away.
            commands(false);
            m_page.vfgSummary->show();
            boxes(false);
            log.setSeqNo(seqNo);
            log.ReLoad();
            // With both options off, tableOn() and graphOn() are both false, which is why print
            // and export also test for this kind by name.
            clearOptions();
            m_page.optBrowse[0]->setEnabled(false);
            m_page.optBrowse[1]->setEnabled(false);
            ShowBrowseTable();
            break;
        }
        case records::kTypeSnapShot: {
            caption(5679);
            clsSnapShot& log = SnapData();
            log.ClearDatas();
            commands(true);
            boxes(false);
            log.setSeqNo(seqNo);
            log.ReLoad();
            m_page.optBrowse[0]->setEnabled(true);
            tableOnly();
            ShowBrowseTable();
            break;
        }
        default:
            break;
    }
}

// ---- options, boxes and the zoom list ----------------------------------------------------------

void DataViewControl::optBrowse_Click(int index) {
    platform::Hourglass hourglass;
    if (index == 0) {
        // One flag serves both views. The first option turned on after an opening draws its view
        // and sets the flag; later switches only show and hide what is already there, apart from
        // the graph restoring its gas boxes.
        if (!TableDrawn) {
            ShowBrowseTable();
            TableDrawn = true;
        }
        m_page.vokGraph->hide();
        m_page.vfgBrowse->show();
    } else {
        m_page.vokGraph->show();
        m_page.vfgBrowse->hide();
        const qint32 kind = SelectedDataType();
        if (kind == records::kTypeInterval || kind == records::kTypeAlarmTrend) {
            if (!TableDrawn) {
                ShowTrendGraph();
                TableDrawn = true;
            } else {
                restoreGasBoxes();
            }
        }
        // While OpenDataView keeps the frame hidden, isVisible() is false even after show(), so a
        // load does not pull the focus to the graph.
        if (m_page.vokGraph->isVisible()) m_page.vokGraph->setFocus();
    }
    resize();
}

void DataViewControl::chkEvent_Click() {
    ShowBrowseTable();
    m_page.chkOutline->setEnabled(!m_page.chkEvent->isChecked());
}

// Event Only just draws the table again, but this box changes how the log is loaded, so the whole
// opening runs once more. The mode is stored first, because loadByKind sets the box from it, with
// signals blocked so that this handler does not start itself again.
void DataViewControl::chkOutline_Click() {
    records::CondensedView = m_page.chkOutline->isChecked();
    OpenDataView();
    resize();
}

void DataViewControl::chkRawData_Click(bool ticked) {
    records::RawExport = ticked;
}

// ---- drill-down from the data table ------------------------------------------------------------

platform::SeqNumber DataViewControl::FindNearAlarmTrend(platform::SeqNumber seqNo, const QString& serialNo,
                                                        platform::OleDate eventTime) const {
    // The settings limit how far before and after the event a trend may lie. Callers take a
    // negative result as no trend found.
    return DrillDown::FindNearAlarmTrend(modMain::DatabasePath, seqNo, serialNo, eventTime,
                                         modMain::TrendSearchBefore, modMain::TrendSearchAfter);
}

// Sets the pointer for a table cell and returns whether a click there may open a trend, so the
// pointer and the click follow one rule. Row 0 and column 0 never qualify, and neither does -1,
// the value for no cell. The range tests stand before the grid calls, which therefore only see
// cells that exist.
bool DataViewControl::vfgBrowse_MouseMove(int row, int col) {
    platform::FlexGrid& grid = *m_page.vfgBrowse;
    const bool event = SelectedDataType() == records::kTypeInterval && row > 0 && col > 0 &&
                       row < grid.rows() && col < grid.cols() && grid.cellBackColor(row, col).has_value() &&
                       DrillDown::IsDrillCellText(grid.textMatrix(row, col));
    if (event)
        grid.viewport()->setCursor(alarmPointer());
    else
        grid.viewport()->unsetCursor();
    return event;
}

void DataViewControl::vfgBrowse_MouseDown(int button, int row, int col) {
    if (button == Qt::RightButton) return;
    // Asking the move handler again makes the click depend on the cell under it now, not on an
    // earlier pointer position; it also ensures that the row is above 0 before it is used as an
    // index below.
    if (!vfgBrowse_MouseMove(row, col)) return;
    // The event's own date, not the shown text read back: the shown form depends on the locale.
    if (row >= int(m_rowDates.size()) || m_rowDates[size_t(row)] == 0) return;
    openTrendAround(m_page.vfgBrowse->viewport(), m_rowDates[size_t(row)]);
}

// Searches for an alarm trend near the event and has the host show it. A search that throws is
// logged and ends like one that found nothing. The wait cursor is taken off before the message box
// opens, or after the host has returned; control may be null, and then no cursor changes.
void DataViewControl::openTrendAround(QWidget* control, platform::OleDate eventTime) {
    platform::SeqNumber found = -1;
    {
        if (control) control->setCursor(Qt::WaitCursor);
        try {
            found = FindNearAlarmTrend(
                SelectedSeqNo(), IntervalData().GasBaseInfo(records::kBaseSerialNo).toString(), eventTime);
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "alarm trend search failed:" << e.what();
            found = -1;
        }
    }
    if (found < 0) {
        if (control) control->unsetCursor();
        platform::dialogs().msgBox(modMain::LoadResText(5162),
                                   int(platform::vbInformation) | int(platform::vbOKOnly),
                                   modMain::LoadResText(5163));
        return;
    }
    // showIntermittence takes no arguments, so the trend found, its kind and the event's date must
    // be in place before the call.
    DrillDown::DrillSeqNo = found;
    DrillDown::DrillKind = records::kTypeAlarmTrend;
    DrillDown::DrillBaseDate = eventTime;
    if (m_host.showIntermittence) m_host.showIntermittence();
    if (control) control->unsetCursor();
}

bool DataViewControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page.vfgBrowse->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QModelIndex at = m_page.vfgBrowse->indexAt(me->position().toPoint());
            // Below the last row or beside the last column there is no valid index. The -1 is
            // still passed on, so that the pointer goes back to normal when it leaves an event
            // cell for empty space.
            const int row = at.isValid() ? at.row() : -1, col = at.isValid() ? at.column() : -1;
            if (event->type() == QEvent::MouseMove)
                handle("the pointer over the data table", [&] { vfgBrowse_MouseMove(row, col); });
            else
                handle("a click on the data table",
                       [&] { vfgBrowse_MouseDown(int(me->button()), row, col); });
        }
    }
    // The event is only observed here and goes on to the grid, whose own selection and scrolling
    // still work.
    return QObject::eventFilter(watched, event);
}
