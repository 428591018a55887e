// The printed trend graph: the print form's graph control filled with the log's trend and drawn
// on the page in the rectangle the page's fractions give.

#include <stdexcept>

#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/DrawTarget.h"
#include "platform/widgets/TwipsPlace.h"
#include "print/frmPrint.h"
#include "records/LogType.h"

// The parent owns the control, as is usual in Qt. Hiding it explicitly keeps it from appearing
// should the parent ever be shown.
graph::uclVokGraph* CreatePrintGraph(QWidget* parent) {
    auto* g = new graph::uclVokGraph(parent);
    g->setObjectName(QStringLiteral("vokPrint"));
    g->setVisible(false);
    return g;
}

void HidePrintGraph(graph::uclVokGraph* g) {
    g->setVisible(false);
}

// A missing record throws before the stored plan or the control is touched. The control serves one
// print after another, so it is cleared before the new plan is loaded.
void frmPrint::LoadPrintGraph() {
    if (m_dataType == records::kTypeInterval) {
        if (!m_interval) throw std::runtime_error("no interval trend was given to print");
        m_graphPlan = graph::TrendPlot::Interval(*m_interval);
    } else {
        if (!m_alarm) throw std::runtime_error("no alarm trend was given to print");
        m_graphPlan = graph::TrendPlot::Alarm(*m_alarm);
    }
    const graph::TrendPlot& plan = m_graphPlan;
    graph::uclVokGraph& g = *vokPrint;

    g.Clear();
    g.setCursorVisible(false);
    g.setFontBold(true);
    g.setDrawLineWidth(modMain::PrtWidth[0]);
    g.setScaleLineWidth(modMain::PrtWidth[1]);
    // The marks are loaded but never printed; the alarm marker always is.
    plan.Load(g);
    for (int s = 0; s < 4; ++s) g.setSampleVisible(s, plan.series[size_t(s)].shown);
    // A negative alarmMarkAt means the plan has no alarm position to mark.
    if (plan.alarmMarkAt >= 0) g.setEventVisible(graph::uclVokGraph::kFlagSeries, true);
    g.ShowWhole();
}

void frmPrint::PrintGraph(platform::DrawTarget& target) {
    const double w = target.scaleWidth(), h = target.scaleHeight();
    graph::uclVokGraph& g = *vokPrint;
    platform::setTwipsGeometry(&g, 0.02 * w, 0.4 * h, 0.95 * target.pageWidth(), 0.45 * target.pageHeight());
    // The drawing rectangle is in fractions of the printable area: at a width of 10000 twips it
    // starts at 200 and spans 9500, ending at 9700.
    g.setSetDrawLeft(float(0.02 * w));
    g.setSetDrawTop(float(0.4 * h));
    g.setSetDrawWidth(float(0.95 * w));
    g.setSetDrawHeight(float(0.45 * h));
    g.setDrawObj(&target);
    try {
        g.Refresh();
    } catch (...) {
        // The control outlives this call and the target belongs to the caller, so the pointer is
        // taken back on failure too, before the exception goes on.
        g.setDrawObj(nullptr);
        throw;
    }
    g.setDrawObj(nullptr);
}
