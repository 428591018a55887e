// One stored trend drawn by each of its users: the Data View's graph, the alarm-trend window's graph
// and the printed graph. Each draws at its own size, so the sample lines are compared in fractions
// of the plot they were drawn in: the same log must give the same points on screen and on paper.
#include <QCheckBox>

#include <map>
#include <optional>

#include "platform/widgets/RecordingTarget.h"
#include "records/LogType.h"
#include "tests/drilldown/DrillFixture.h"
#include "tests/print/PrintTestSupport.h"
#include "view/DataViewControl.h"
#include "view/DataViewHost.h"

namespace {

using platform::DrawCall;

// A sample line in fractions of the plot: x from its left edge, y up from its bottom edge.
struct Segment {
    double x1, y1, x2, y2;
};
// The sample lines of each series, by the series' colour.
using SeriesLines = std::map<long, std::vector<Segment>>;

bool isLine(const DrawCall& c) {
    return c.kind == DrawCall::Line;
}

// The graph's frame: the closed box of four lines drawn last before the first sample line.
std::optional<QRectF> frameOf(const std::vector<DrawCall>& calls, size_t firstSample) {
    std::optional<QRectF> frame;
    for (size_t i = 0; i + 3 < firstSample; ++i) {
        const DrawCall &a = calls[i], &b = calls[i + 1], &c = calls[i + 2], &d = calls[i + 3];
        if (!isLine(a) || !isLine(b) || !isLine(c) || !isLine(d)) continue;
        const bool box = a.y1 == a.y2 && a.x2 == b.x1 && b.x1 == b.x2 && b.y2 == c.y1 && c.y1 == c.y2 &&
                         c.x2 == d.x1 && d.x1 == d.x2 && d.y2 == a.y1 && a.x1 == d.x1;
        if (box && a.x1 != a.x2 && b.y1 != b.y2) frame = QRectF(QPointF(a.x1, a.y1), QPointF(c.x1, c.y1));
    }
    return frame;
}

SeriesLines sampleLines(const std::vector<DrawCall>& calls) {
    const std::vector<long> colours(modMain::GraphColor.begin(), modMain::GraphColor.begin() + 4);
    auto isSample = [&](const DrawCall& c) {
        return isLine(c) && std::find(colours.begin(), colours.end(), c.color) != colours.end();
    };
    const auto first = std::find_if(calls.begin(), calls.end(), isSample);
    const std::optional<QRectF> frame = frameOf(calls, size_t(first - calls.begin()));
    if (!frame) {
        ADD_FAILURE() << "no frame before the sample lines";
        return {};
    }
    const QRectF f = frame->normalized();
    SeriesLines out;
    for (auto it = first; it != calls.end(); ++it) {
        if (!isSample(*it)) continue;
        out[it->color].push_back({(it->x1 - f.left()) / f.width(), (f.bottom() - it->y1) / f.height(),
                                  (it->x2 - f.left()) / f.width(), (f.bottom() - it->y2) / f.height()});
    }
    return out;
}

void expectAlike(const SeriesLines& a, const SeriesLines& b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [colour, lines] : a) {
        ASSERT_TRUE(b.count(colour)) << colour;
        const std::vector<Segment>& other = b.at(colour);
        ASSERT_EQ(lines.size(), other.size()) << colour;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Segment &p = lines[i], &q = other[i];
            EXPECT_NEAR(p.x1, q.x1, 1e-4) << colour << " line " << i;
            EXPECT_NEAR(p.y1, q.y1, 1e-4) << colour << " line " << i;
            EXPECT_NEAR(p.x2, q.x2, 1e-4) << colour << " line " << i;
            EXPECT_NEAR(p.y2, q.y2, 1e-4) << colour << " line " << i;
        }
    }
}

// What a graph on screen draws, recorded.
SeriesLines onScreen(graph::uclVokGraph& g) {
    platform::RecordingTarget picture(14400, 7200);
    g.setPictureTarget(&picture);
    g.Refresh();
    g.setPictureTarget(nullptr);
    return sampleLines(picture.calls);
}

class TrendPointsAlikeTest : public DrillFixture {
protected:
    void SetUp() override {
        DrillFixture::SetUp();
        if (HasFatalFailure()) return;
        DataViewHost host;
        host.window = dataView.get();
        host.currentInstrument = [this]() -> clsInstrument& { return *instrument; };
        host.selectedDataType = [this] { return kind; };
        host.selectedSeqNo = [this] { return seqNo; };
        host.lastExportPath = &lastExportPath;
        control = std::make_unique<DataViewControl>(*dataView, host);
        // A full scale whose text is no number: the H2S line has no place to be clipped to.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_head SET Gas3Full = -101 WHERE Types IN (1, 2)");
    }
    void TearDown() override {
        control.reset();
        DrillFixture::TearDown();
    }

    // The log in the Data View's graph.
    graph::uclVokGraph& showInDataView(qint32 types, qint64 seq) {
        kind = types;
        seqNo = seq;
        control->cmdDetail_Click();
        dataView->optBrowse[1]->setChecked(true);
        return *dataView->vokGraph;
    }
    // The sample lines of a graph print started by pressing the window's print button.
    SeriesLines printed(QPushButton* print) {
        printtest::RecordingPrinters printers({"Office"});
        printtest::choose(0);
        print->click();
        if (printers.documents.size() != 1) {
            ADD_FAILURE() << "no page was printed";
            return {};
        }
        return sampleLines(printers.documents[0]->target->calls);
    }

    std::unique_ptr<DataViewControl> control;
    qint32 kind = 0;
    qint64 seqNo = 0;
    QString lastExportPath;
};

TEST_F(TrendPointsAlikeTest, TheSameTrendGivesTheSamePointsOnScreenAndOnPaper) {
    // An interval trend: the Data View's graph and its print.
    const qint64 interval = query("SELECT SeqNo FROM Log_Head WHERE Types = 1").toInt(0, "SeqNo");
    const SeriesLines intervalScreen = onScreen(showInDataView(records::kTypeInterval, interval));
    ASSERT_EQ(intervalScreen.size(), 4u) << "CH4, O2, H2S and CO";
    expectAlike(intervalScreen, printed(dataView->cmdBrowse[0]), "interval trend, Data View and paper");

    // An alarm trend: the Data View's graph, the alarm-trend window's graph and the print of both.
    const SeriesLines alarmScreen = onScreen(showInDataView(records::kTypeAlarmTrend, mainTrend()));
    ASSERT_EQ(alarmScreen.size(), 3u) << "CH4, O2 and H2S";
    expectAlike(alarmScreen, printed(dataView->cmdBrowse[0]), "alarm trend, Data View and paper");
    open(mainTrend(), {.graph = true});
    ASSERT_TRUE(window->vokGraph->isVisible());
    expectAlike(alarmScreen, onScreen(*window->vokGraph), "alarm trend, Data View and alarm-trend window");
    expectAlike(alarmScreen, printed(window->cmdBrowse[0]), "alarm trend, alarm-trend window and paper");

    // With no number to clip to, the H2S line is a gap everywhere: dots, no line from point to point.
    for (const Segment& s : alarmScreen.at(modMain::GraphColor[2])) EXPECT_EQ(s.x1, s.x2);
}

}  // namespace
