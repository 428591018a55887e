#pragma once
// A drawing surface that records every call with fixed font metrics, so layouts test exactly
// without fonts or a display: a character is 0.6 of the font size wide, a line 1.2 of it high.

#include <vector>

#include "platform/widgets/DrawTarget.h"

namespace platform {

struct DrawCall {
    enum Kind { Line, Text, Polygon, Clear, NewPage, EndDoc } kind = Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends, or the text's top-left corner in x1, y1
    QString text;
    long color = 0;  // line or text colour, fill colour of a polygon, back colour of a clear
    double width = 1;
    int style = vbSolid;
    double fontSize = 0;
    bool bold = false;
    std::vector<QPointF> corners;
};

class RecordingTarget final : public DrawTarget {
public:
    RecordingTarget(double width = 14400, double height = 10800, bool printer = false)
        : width_(width), height_(height), printer_(printer) {}

    bool isPrinter() const override { return printer_; }
    double scaleWidth() const override { return width_; }
    double scaleHeight() const override { return height_; }
    void newPage() override;
    void endDoc() override;

    std::vector<DrawCall> calls;
    // The texts printed, in order.
    QStringList texts() const;

protected:
    QSizeF measure(const QString& text) const override;
    void drawLine(double x1, double y1, double x2, double y2, long color) override;
    void drawText(double x, double y, const QString& text, long color) override;
    void drawPolygon(const std::vector<QPointF>& corners) override;
    void clear(long color) override;

private:
    double width_, height_;
    bool printer_;
};

}  // namespace platform
