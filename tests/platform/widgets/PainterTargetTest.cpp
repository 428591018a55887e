// The painter surfaces: a picture in memory and a printer page written as a real PDF file.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>

#include "platform/widgets/PictureTarget.h"
#include "platform/widgets/PrinterTarget.h"
#include "platform/widgets/VbColor.h"
#include "tests/support/ProcessWait.h"

using platform::PictureTarget;
using platform::PrinterTarget;
using platform::vbRgb;

namespace {

// The "-" output name makes pdftotext write to standard output, which is captured and decoded as
// UTF-8, so no text file is left behind.
QString pdfText(const QString& file) {
    return QString::fromUtf8(testsupport::runTied(QStringLiteral("pdftotext"),
                                                  {QStringLiteral("-layout"), file, QStringLiteral("-")})
                                 .out);
}

// Reads the page count out of pdfinfo's report. Without a "Pages:" line the result is -1, which
// can't be mistaken for a real count.
int pdfPages(const QString& file) {
    const QByteArray info = testsupport::runTied(QStringLiteral("pdfinfo"), {file}).out;
    // The prefix "Pages:" is six characters long, so mid(6) leaves the padded number, which must
    // be trimmed before conversion.
    for (const QString& line : QString::fromUtf8(info).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace

TEST(PictureTarget, TwipsMapToPixelsAtTheGivenResolution) {
    // Both scale factors are 15 twips per pixel, so 200 by 100 pixels become 3000 by 1500 twips.
    PictureTarget pic(QSize(200, 100), 15, 15);
    EXPECT_DOUBLE_EQ(pic.scaleWidth(), 3000);
    EXPECT_DOUBLE_EQ(pic.scaleHeight(), 1500);
    pic.setBackColor(vbRgb(255, 255, 255));
    pic.cls();
    pic.setDrawWidth(1);
    pic.line(150, 300, 2850, 300, vbRgb(255, 0, 0));  // pixel row 20
    pic.setDrawStyle(platform::vbDashDotDot);
    pic.line(150, 900, 2850, 900, vbRgb(0, 0, 255));  // pixel row 60, broken
    // The draw style stays set between calls, so it goes back to solid before the dot is drawn.
    pic.setDrawStyle(platform::vbSolid);
    // Start and end are the same point; a line of zero length must still light its one pixel.
    pic.line(1500, 1200, 1500, 1200, vbRgb(0, 128, 0));  // a dot at 100, 80
    pic.setFillColor(vbRgb(0, 0, 0));
    pic.setFillStyle(platform::vbFSSolid);
    // In pixels the corners are (160, 70), (180, 70) and (170, 90). At row 75 the triangle spans
    // about columns 162 to 177, so (170, 75) lies well clear of its outline.
    pic.polygon({QPointF(2400, 1050), QPointF(2700, 1050), QPointF(2550, 1350)});
    const QImage& image = pic.image();
    EXPECT_EQ(image.pixel(100, 20), QColor(255, 0, 0).rgb());
    EXPECT_EQ(image.pixel(100, 19), QColor(255, 255, 255).rgb());
    int blue = 0;
    // Looks at the 180 columns the line covers. The limits below are wide, so they prove a broken
    // line without fixing the exact dash lengths.
    for (int x = 10; x < 190; ++x) blue += image.pixel(x, 60) == QColor(0, 0, 255).rgb();
    EXPECT_GT(blue, 60);
    EXPECT_LT(blue, 170);  // dash-dot-dot leaves holes
    EXPECT_EQ(image.pixel(100, 80), QColor(0, 128, 0).rgb());
    EXPECT_EQ(image.pixel(170, 75), QColor(0, 0, 0).rgb());  // inside the filled triangle
}

TEST(PictureTarget, TextIsMeasuredAsDrawnAndKeepsItsLine) {
    PictureTarget pic(QSize(400, 100), 15, 15);
    pic.setFontName(QStringLiteral("Liberation Sans"));
    pic.setFontSize(12);
    const double w = pic.textWidth(QStringLiteral("8888"));
    const double h = pic.textHeight(QStringLiteral("8"));
    // 12 points at 96 DPI are 16 pixels, 240 twips; a line is somewhat higher.
    EXPECT_GT(h, 240);
    EXPECT_LT(h, 400);
    // The slack of 30 twips is two pixels, room for rounding in the measured widths.
    EXPECT_NEAR(pic.textWidth(QStringLiteral("88888888")), 2 * w, 30);
    pic.setCurrentX(150);
    pic.setCurrentY(150);
    // Without the second argument, print moves only the x position, by the measured width. With
    // true, as in the next call, it returns x to 0 and moves y down one text height.
    pic.print(QStringLiteral("8888"));
    EXPECT_NEAR(pic.currentX(), 150 + w, 1e-6);
    EXPECT_DOUBLE_EQ(pic.currentY(), 150);
    pic.print(QStringLiteral("x"), true);
    EXPECT_DOUBLE_EQ(pic.currentX(), 0);
    EXPECT_NEAR(pic.currentY(), 150 + h, 1e-6);
    // Ink only inside the measured box of the first text.
    const QImage& image = pic.image();
    // The text starts at 150 twips, which is pixel 10 both ways. Ink of the later "x" falls to the
    // right of the measured box and counts in neither total. The surface is never cleared here, so
    // the count relies on it starting out white.
    int inside = 0, outsideLeft = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == QColor(255, 255, 255).rgb()) continue;
            if (x < 10) ++outsideLeft;
            if (x >= 10 && x < 10 + w / 15 && y >= 10 && y < 10 + h / 15) ++inside;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outsideLeft, 0);
}

TEST(PrinterTarget, PrintsPagesOfTextIntoAPdfFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    {
        // The inner block destroys the target before the PDF is read, while the printer it points
        // to lives on.
        PrinterTarget page(&printer);
        EXPECT_TRUE(page.isPrinter());
        // A4 is 210 mm wide: 11906 twips; the printable width lacks the two margins.
        EXPECT_NEAR(page.pageWidth(), 210 / 25.4 * 1440, 10);    // within 0.2 mm
        // 190 is the 210 mm width less two 10 mm margins, about 10772 twips; 277 is likewise the
        // 297 mm height less 20.
        EXPECT_NEAR(page.scaleWidth(), 190 / 25.4 * 1440, 10);   // within 0.2 mm
        EXPECT_NEAR(page.scaleHeight(), 277 / 25.4 * 1440, 10);  // within 0.2 mm
        page.setFontName(QStringLiteral("Liberation Sans"));
        page.setFontSize(10);
        page.setCurrentX(1440);
        page.setCurrentY(1440);
        // The markup and the entity must reach the page literally; if read as rich text, they
        // would come out as a lone bold ampersand.
        page.print(QStringLiteral("First page <b>&amp;</b>"), true);
        page.line(0, 3000, page.scaleWidth(), 3000, vbRgb(0, 0, 0));
        page.newPage();
        EXPECT_DOUBLE_EQ(page.currentY(), 0);
        page.print(QStringLiteral("Second page"));
        page.endDoc();
    }
    // Exactly two also shows that endDoc adds no blank page after the last one.
    EXPECT_EQ(pdfPages(file), 2);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("First page <b>&amp;</b>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second page")));
    // This order check means something only together with the two above, since a missing "First"
    // would give -1 and still compare as less.
    EXPECT_LT(text.indexOf(QStringLiteral("First")), text.indexOf(QStringLiteral("Second")));
}

// A dense polyline (many segments per pixel column) lights the same pixels as the painter's own
// line drawing of every segment.
TEST(PictureTarget, ADensePolylineLightsThePixelsOfItsSegments) {
    PictureTarget pic(QSize(300, 200), 15, 15);
    pic.setBackColor(vbRgb(255, 255, 255));
    pic.cls();
    QImage reference(300, 200, QImage::Format_RGB32);
    reference.fill(Qt::white);
    QPainter painter(&reference);
    painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine, Qt::SquareCap));
    QPointF last(150, 1500);
    for (int i = 1; i < 4000; ++i) {
        // Each step is 1.03 twips, so roughly 14 segments share a pixel column. The i % 7 term
        // adds a sawtooth that drops back 120 twips, or 8 pixels. The curve ends near column 285
        // and stays between about rows 20 and 188, inside the image.
        const QPointF next(150 + i * 1.03, 1500 + 1200 * std::sin(i / 90.0) + (i % 7) * 20);
        pic.line(last.x(), last.y(), next.x(), next.y(), vbRgb(0, 0, 255));
        // The reference painter works in pixels, hence the division by 15 twips per pixel.
        painter.drawLine(last / 15, next / 15);
        last = next;
    }
    painter.end();
    const QImage& image = pic.image();
    int lit = 0, differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Any colour other than white counts as lit, so the comparison is about coverage and
            // not shade.
            const bool a = image.pixel(x, y) != QColor(Qt::white).rgb();
            const bool b = reference.pixel(x, y) != QColor(Qt::white).rgb();
            lit += b;
            // Counts mismatches both ways, pixels missing from the picture and extra ones. The
            // limit is 2% of the reference's lit pixels: 5000 lit would allow fewer than 100.
            differ += a != b;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_LT(differ, lit / 50) << differ << " of " << lit;
}
