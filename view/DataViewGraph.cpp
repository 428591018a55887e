// The Data View's trend graph: the fill from the loaded trend, the gas, Event and Cursor boxes, the
// zoom list, and the drill-down from an event mark of the graph.

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>

#include "graph/TrendPlot.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/Hourglass.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"
#include "view/TrendGraph.h"

namespace {

// The event mark under a mouse position of the graph: its flag, and its date in when.
QString eventAt(const graph::uclVokGraph& g, float x, float y, platform::OleDate& when) {
    // SearchEvent hands back both results through its arguments. The horizontal position is first
    // converted to the graph's data scale, while the vertical one is only rounded.
    QString flag;
    g.SearchEvent(g.xData(x), long(std::lround(y)), when, flag);
    return flag;
}

}  // namespace

// The result is the highest count of a single enabled gas, not a sum over the gases. A reading
// counts when it is 0 or more, or exactly -107; other negative values are passed over. With one
// gas reading 10, -107, -101 and another 5, -101, -101 the counts are 2 and 1, so 2 is returned.
// An empty log or one without enabled gases gives 0.
qint32 DataViewControl::CountValidSamples(const clsInterval& log) {
    qint32 best = 0;
    for (int g = 0; g < 5; ++g) {
        if (!log.Header().Gas[size_t(g)].Enable) continue;
        qint32 count = 0;
        for (qint32 i = 0; i < log.DataCount(); ++i) {
            const float v = log.GasValue(g, i).toFloat();
            if (v >= 0 || v == -107) ++count;
        }
        best = std::max(best, count);
    }
    return best;
}

void DataViewControl::ShowTrendGraph() {
    graph::uclVokGraph& g = *m_page.vokGraph;
    const qint32 kind = SelectedDataType();
    // Leaving before Clear keeps the graph as it was for other kinds. The choice of the plot below
    // also relies on this, since it takes anything but an interval trend as an alarm trend.
    if (kind != records::kTypeInterval && kind != records::kTypeAlarmTrend) return;
    g.Clear();
    g.setCursorVisible(m_page.chkBrowse[6]->isChecked());
    g.setFontBold(true);
    const graph::TrendPlot plot = kind == records::kTypeInterval ? graph::TrendPlot::Interval(IntervalData())
                                                                 : graph::TrendPlot::Alarm(AlarmData());
    // Read once, so that the loaded marks and the alarm mark agree even if a handler runs in
    // between.
    const bool events = m_page.chkBrowse[5]->isChecked();
    TrendGraph::Load(g, plot, m_page.chkBrowse, events);
    for (int s = 0; s < 4; ++s) {
        // The box's handler runs only when its state changes, so the series is also switched
        // directly; a box that already had the right state would otherwise leave its series
        // untouched.
        const bool on = plot.series[size_t(s)].shown;
        setChecked(m_page.chkBrowse[size_t(s)], on);
        m_page.chkBrowse[size_t(s)]->setVisible(on);
        g.setSampleVisible(s, on);
    }
    if (graphOn()) {
        m_page.chkBrowse[5]->show();
        m_page.chkBrowse[6]->show();
    }
    TrendGraph::MarkAlarm(g, plot, events);

    {
        // Filling the list selects its first entry, whose handler sets zoom 1.
        const QSignalBlocker quiet(m_page.cmbBrowse);
        m_page.cmbBrowse->clear();
        m_page.cmbBrowse->addItems(graph::TrendPlot::ZoomList(g.SampleCount()));
    }
    // The silent fill has already selected entry 0, and selecting it again would signal nothing.
    // Going through -1 makes it a real change, so the handler runs.
    m_page.cmbBrowse->setCurrentIndex(-1);
    m_page.cmbBrowse->setCurrentIndex(0);
    g.ShowWhole();
}

// Puts boxes and series back to what the log's header says, without loading the plot again. Kinds
// other than the interval trend read the alarm log, so this is for the two trend kinds only.
void DataViewControl::restoreGasBoxes() {
    graph::uclVokGraph& g = *m_page.vokGraph;
    const qint32 kind = SelectedDataType();
    const records::LogHeader& h =
        kind == records::kTypeInterval ? IntervalData().Header() : AlarmData().Header();
    for (int s = 0; s < 4; ++s) {
        const bool on = graph::TrendPlot::SlotShown(h, s, kind == records::kTypeInterval);
        setChecked(m_page.chkBrowse[size_t(s)], on);
        m_page.chkBrowse[size_t(s)]->setVisible(on);
        g.setSampleVisible(s, on);
    }
    m_page.chkBrowse[5]->show();
    m_page.chkBrowse[6]->show();
}

void DataViewControl::chkBrowse_Click(int index) {
    // The state of the Event box goes along whichever box was clicked.
    TrendGraph::BoxClicked(*m_page.vokGraph, index, m_page.chkBrowse[size_t(index)]->isChecked(),
                           m_page.chkBrowse[5]->isChecked());
}

void DataViewControl::cmbBrowse_Click() {
    TrendGraph::ZoomChosen(*m_page.vokGraph, m_page.cmbBrowse->currentText());
}

// ---- pointers and the drill-down from the graph ------------------------------------------------

QCursor DataViewControl::alarmPointer() {
    // A small red bell-curve over a grid: where a click opens the alarm trend around an event.
    static const QCursor pointer = [] {
        // Drawn on the first call and then shared. A pixmap needs the running Qt application, so
        // this cannot be a constant built at program start.
        QPixmap pic(32, 32);
        // A new pixmap has undefined contents; without this the unpainted edge would show them.
        pic.fill(Qt::transparent);
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 29, 29);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawPolyline(
            QPolygon({QPoint(3, 26), QPoint(10, 22), QPoint(15, 6), QPoint(20, 22), QPoint(28, 26)}));
        p.setPen(QPen(Qt::black, 1));
        // Two short strokes meet at the top left corner, which is also the hot spot given to the
        // cursor.
        p.drawLine(0, 0, 6, 0);
        p.drawLine(0, 0, 0, 6);
        return QCursor(pic, 0, 0);
    }();
    return pointer;
}

void DataViewControl::vokGraph_MouseMove(float x, float y) {
    graph::uclVokGraph& g = *m_page.vokGraph;
    if (!m_page.chkBrowse[5]->isChecked()) {
        g.setMousePointer(0);
        return;
    }
    platform::OleDate when = 0;
    const QString flag = eventAt(g, x, y, when);
    // The same test decides a click, so the alarm pointer appears just where a click would open
    // the trend.
    if (DrillDown::IsDrillFlag(flag)) {
        g.setMouseIcon(alarmPointer());
        g.setMousePointer(99);
    } else {
        g.setMousePointer(0);
    }
}

void DataViewControl::vokGraph_MouseDown(float x, float y) {
    graph::uclVokGraph& g = *m_page.vokGraph;
    if (!m_page.chkBrowse[5]->isChecked()) {
        if (m_host.window) m_host.window->unsetCursor();
        return;
    }
    platform::OleDate when = 0;
    const QString flag = eventAt(g, x, y, when);
    if (!DrillDown::IsDrillFlag(flag)) return;
    // The pointer changes before the search starts and goes back once openTrendAround returns. The
    // search uses the stored date of the event, not the position clicked.
    g.setMousePointer(11);
    openTrendAround(nullptr, when);
    g.setMousePointer(0);
}
