// The graph drawn on a printer page: a real PDF file, read back as text and as a rendered page.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include "graph/uclVokGraph.h"
#include "platform/widgets/PrinterTarget.h"
#include "platform/widgets/VbColor.h"
#include "tests/support/ProcessWait.h"

using graph::uclVokGraph;
using platform::vbRgb;

namespace {

const platform::OleDate kStart = platform::makeDate(2026, 12, 14, 8, 0, 0);

QString run(const QString& program, const QStringList& args) {
    return QString::fromUtf8(testsupport::runTied(program, args).out);
}

// An alarm trend of 720 samples five seconds apart, the alarm at point 360, as the print fills it.
void fillAlarmTrend(uclVokGraph& g) {
    g.Clear();
    g.setCursorVisible(false);
    const char* names[] = {"O2", "LEL", "CO", "H2S"};
    const long colors[] = {vbRgb(0, 0, 255), vbRgb(255, 0, 0), vbRgb(0, 128, 0), vbRgb(255, 0, 255)};
    const float full[] = {25, 100, 500, 100};
    for (int s = 0; s < 4; ++s) {
        g.AddSample(QString::fromLatin1(names[s]), colors[s], QStringLiteral("#0.0"), full[s]);
        g.setEventVisible(s, false);
    }
    g.setTitleTop(QStringLiteral("Data Browse (<ST-01> & A) - Alarm Trend"));
    g.setTitleBottom(QStringLiteral("Sampling Date/Time: Dec-14-26 08:00:00 to Dec-14-26 08:59:55"));
    for (int i = 0; i < 720; ++i) {
        g.setValueX(i, kStart + i * 5 / 86400.0);
        g.setValueY(0, i, 20.9f);
        g.setValueY(1, i, i < 340 ? 2.0f : 80.0f);  // high after the alarm, clear of the mark
        g.setValueY(2, i, 15.0f + float(i % 3));
        g.setValueY(3, i, 0.5f);
    }
    g.setSampleCount(720);
    g.setEventFlag(uclVokGraph::kFlagSeries, 360, QStringLiteral("Alarm"));
    g.setEventVisible(uclVokGraph::kFlagSeries, true);
    g.ShowWhole();
}

// A PDF file on an A4 sheet with 10 mm margins.
void pdfOnA4(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// The print form's rectangle of the page: 2 % to 97 % across, 40 % to 85 % down.
void placeOnPage(uclVokGraph& g, const platform::DrawTarget& page) {
    const double w = page.scaleWidth(), h = page.scaleHeight();
    g.setSetDrawLeft(float(0.02 * w));
    g.setSetDrawTop(float(0.4 * h));
    g.setSetDrawWidth(float(0.95 * w));
    g.setSetDrawHeight(float(0.45 * h));
}

// Prints the alarm trend into a PDF file on A4 with the given line width, as the print form
// places it; setUp can change the page or the graph before it is drawn. The graph keeps its
// scale, so a test can ask where it drew.
void printAlarmTrend(uclVokGraph& g, const QString& file, float lineWidth,
                     const std::function<void(uclVokGraph&, platform::PrinterTarget&)>& setUp = {}) {
    QPrinter printer(QPrinter::HighResolution);
    pdfOnA4(printer, file);
    g.setTwipsPerPixel(15, 15);
    fillAlarmTrend(g);
    platform::PrinterTarget page(&printer);
    if (setUp) setUp(g, page);
    placeOnPage(g, page);
    g.setDrawLineWidth(lineWidth);
    g.setDrawObj(&page);
    g.Refresh();
    page.endDoc();
    g.setDrawObj(nullptr);  // the page ends here
}

// The first page of a PDF file as pdftoppm renders it at a resolution.
QImage rendered(const QString& file, int dpi, const QString& folder) {
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), file, folder + QStringLiteral("/page")});
    return QImage(folder + QStringLiteral("/page.png"));
}

}  // namespace

TEST(GraphPrint, TheGraphLandsOnThePageWhereTheTwipsPutIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("graph.pdf"));
    uclVokGraph g;
    printAlarmTrend(g, file, 3, [](uclVokGraph& graph, platform::PrinterTarget& page) {
        page.setFontName(QStringLiteral("Liberation Sans"));
        page.setFontSize(9);
        graph.setScaleLineWidth(2);
    });
    const float markX = g.xPos(float(g.Seconds(360)));
    const float markRow = g.PointMarkRowY();

    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const char* expected :
         {"Data Browse (<ST-01> & A) - Alarm Trend", "Sampling Date/Time", "Alarm", "O2", "LEL", "12/14 08:"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();

    // The alarm mark: a small dark triangle below its row, at the X of point 360, in page units
    // from the printable area's corner (10 mm margins; 144 DPI is 10 twips per pixel).
    const QImage image = rendered(file, 144, dir.path());
    ASSERT_FALSE(image.isNull());
    const double margin = 10 / 25.4 * 144;
    auto dark = [&](double xTwips, double yTwips) {
        const QPoint p(int(std::lround(margin + xTwips / 10)), int(std::lround(margin + yTwips / 10)));
        const QRgb c = image.pixel(p);
        return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
    };
    EXPECT_TRUE(dark(markX, markRow + 70));
    EXPECT_FALSE(dark(markX - 150, markRow + 70));
    EXPECT_FALSE(dark(markX + 150, markRow + 70));

    const QString folder = QDir::tempPath() + QStringLiteral("/graph");
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/printed.png"));
}

TEST(GraphPrint, ALineOfWidthNIsNScreenPixelsThickOnPaper) {
    // Rendered at 192 DPI a screen pixel (1/96 inch) is two pixels of the picture.
    for (const int width : {1, 3}) {
        SCOPED_TRACE(width);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("graph.pdf"));
        uclVokGraph g;
        printAlarmTrend(g, file, float(width));
        // The O2 series, flat at 20.9, in the middle of the plot.
        const double x = g.PlotLeft() + g.PlotWidth() / 2;
        const double y = g.yPos(20.9f, 0);
        const QImage image = rendered(file, 192, dir.path());
        ASSERT_FALSE(image.isNull());
        const double margin = 10 / 25.4 * 192;
        const int column = int(std::lround(margin + x / 7.5));
        const int row = int(std::lround(margin + y / 7.5));
        auto blue = [&](int r) {
            const QRgb c = image.pixel(column, r);
            return qBlue(c) > 128 && qBlue(c) - std::max(qRed(c), qGreen(c)) > 64;
        };
        int thickness = 0;
        for (int r = row - 20; r <= row + 20; ++r) thickness += blue(r);
        EXPECT_NEAR(thickness, 2 * width, 1);
    }
}
