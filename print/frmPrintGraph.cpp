// The printed trend graph: the print form's graph control filled with the log's trend and drawn
// on the page in the rectangle the page's fractions give.

#include <stdexcept>

#include "graph/uclVokGraph.h"
#include "platform/widgets/DrawTarget.h"
#include "platform/widgets/TwipsPlace.h"
#include "print/frmPrint.h"

graph::uclVokGraph* CreatePrintGraph(QWidget* parent) {
    auto* g = new graph::uclVokGraph(parent);
    g->setObjectName(QStringLiteral("vokPrint"));
    g->setVisible(false);
    return g;
}

void HidePrintGraph(graph::uclVokGraph* g) {
    g->setVisible(false);
}

void frmPrint::LoadPrintGraph() {
    if (m_dataType == 1) {
        if (!m_interval) throw std::runtime_error("no interval trend was given to print");
        m_graphPlan = PrintGraphFill::fromInterval(*m_interval);
    } else {
        if (!m_alarm) throw std::runtime_error("no alarm trend was given to print");
        m_graphPlan = PrintGraphFill::fromAlarm(*m_alarm);
    }
    const PrintGraphFill::Plan& plan = m_graphPlan;
    graph::uclVokGraph& g = *vokPrint;

    g.Clear();
    g.setCursorVisible(false);
    g.setFontBold(true);
    g.setDrawLineWidth(plan.dataLineWidth);
    g.setScaleLineWidth(plan.scaleLineWidth);
    for (int s = 0; s < 4; ++s) {
        const PrintGraphFill::Series& series = plan.series[size_t(s)];
        g.AddSample(series.name, series.color, series.formatY, series.fullScale);
        // Marks are loaded but never printed.
        g.setEventVisible(s, false);
    }
    g.setTitleTop(plan.titleTop);
    g.setTitleBottom(plan.titleBottom);
    g.setFormatX(QStringLiteral("hh:nn:ss"));

    const int points = int(plan.dates.size());
    for (int n = 0; n < points; ++n) {
        g.setValueX(n, plan.dates[size_t(n)]);
        for (int s = 0; s < 4; ++s) g.setValueY(s, n, plan.series[size_t(s)].values[size_t(n)]);
    }
    for (int s = 0; s < 4; ++s) {
        const auto& marks = plan.series[size_t(s)].marks;
        for (size_t m = 0; m < marks.size(); ++m) {
            g.setEventX(s, int(m), marks[m].first);
            g.setEventFlag(s, int(m), marks[m].second);
        }
        g.setEventCount(s, int(marks.size()));
    }
    g.setSampleCount(points);
    for (int s = 0; s < 4; ++s) g.setSampleVisible(s, plan.series[size_t(s)].visible);
    if (plan.alarmMark) {
        g.setEventFlag(graph::uclVokGraph::kFlagSeries, 360, QStringLiteral("Alarm"));
        g.setEventVisible(graph::uclVokGraph::kFlagSeries, true);
    }
    g.ShowWhole();
}

void frmPrint::PrintGraph(platform::DrawTarget& target) {
    const double w = target.scaleWidth(), h = target.scaleHeight();
    graph::uclVokGraph& g = *vokPrint;
    platform::setTwipsGeometry(&g, 0.02 * w, 0.4 * h, 0.95 * target.pageWidth(), 0.45 * target.pageHeight());
    g.setSetDrawLeft(float(0.02 * w));
    g.setSetDrawTop(float(0.4 * h));
    g.setSetDrawWidth(float(0.95 * w));
    g.setSetDrawHeight(float(0.45 * h));
    g.setDrawObj(&target);
    try {
        g.Refresh();
    } catch (...) {
        g.setDrawObj(nullptr);
        throw;
    }
    g.setDrawObj(nullptr);
}
