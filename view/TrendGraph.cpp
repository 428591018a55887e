#include "view/TrendGraph.h"

#include <QCheckBox>
#include <QPalette>

#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/VbColor.h"

namespace TrendGraph {

void AddSeries(graph::uclVokGraph& g, const TrendPlot& plot, const std::array<QCheckBox*, 7>& boxes,
               bool events) {
    for (int s = 0; s < 4; ++s) {
        const TrendPlot::Series& series = plot.series[size_t(s)];
        QCheckBox* box = boxes[size_t(s)];
        QPalette pal = box->palette();
        pal.setColor(QPalette::WindowText, platform::toQColor(modMain::GraphColor[size_t(s)]));
        box->setPalette(pal);
        platform::setCaption(box, series.caption);
        g.AddSample(series.name, modMain::GraphColor[size_t(s)], series.yFormat, series.fullScale);
        g.setEventVisible(s, events);
    }
}

void LoadPoints(graph::uclVokGraph& g, const TrendPlot& plot) {
    g.setTitleTop(plot.titleTop);
    g.setTitleBottom(plot.titleBottom);
    g.setFormatX(QStringLiteral("hh:nn:ss"));
    for (int i = 0; i < int(plot.x.size()); ++i) {
        g.setValueX(i, plot.x[size_t(i)]);
        for (int s = 0; s < 4; ++s) g.setValueY(s, i, plot.y[size_t(s)][size_t(i)]);
    }
    for (int s = 0; s < 4; ++s) {
        const auto& marks = plot.marks[size_t(s)];
        for (int m = 0; m < int(marks.size()); ++m) {
            g.setEventX(s, m, marks[size_t(m)].date);
            g.setEventFlag(s, m, marks[size_t(m)].flag);
        }
        g.setEventCount(s, int(marks.size()));
    }
    g.setSampleCount(int(plot.x.size()));
}

void MarkAlarm(graph::uclVokGraph& g, const TrendPlot& plot, bool events) {
    if (plot.alarmMarkAt < 0) return;
    g.setEventFlag(graph::uclVokGraph::kFlagSeries, plot.alarmMarkAt, QStringLiteral("Alarm"));
    g.setEventVisible(graph::uclVokGraph::kFlagSeries, events);
}

void BoxClicked(graph::uclVokGraph& g, int index, bool ticked, bool eventsTicked) {
    if (index <= 4) {
        g.setSampleVisible(index, ticked);
        g.setEventVisible(index, ticked && eventsTicked);
    } else if (index == 5) {
        for (int s = 0; s < g.SampleDataCount(); ++s) g.setEventVisible(s, ticked);
        g.setEventVisible(graph::uclVokGraph::kFlagSeries, ticked);
    } else {
        g.setCursorVisible(ticked);
    }
    RefreshShown(g);
}

void ZoomChosen(graph::uclVokGraph& g, const QString& entry) {
    bool ok = false;
    const int zoom = entry.toInt(&ok);
    if (!ok) return;
    g.setZoom(zoom);
    RefreshShown(g);
}

void RefreshShown(graph::uclVokGraph& g) {
    if (!g.isVisible()) return;
    g.Refresh();
    g.setFocus();
}

}  // namespace TrendGraph
