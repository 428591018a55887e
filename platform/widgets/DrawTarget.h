#pragma once
// One drawing surface for the screen picture, the printer page and tests. Every position and size
// is in twips (1440 per inch); the surface keeps a current position, a fore colour, a pen, a fill
// and a font, as the graph and the report layouts expect of a picture box or a printer.

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Pen styles by their numbers: 0 solid, 4 dash-dot-dot (the grid lines).
enum DrawStyles { vbSolid = 0, vbDash = 1, vbDot = 2, vbDashDot = 3, vbDashDotDot = 4 };
// Fill styles by their numbers: 0 solid, 1 transparent.
enum FillStyles { vbFSSolid = 0, vbFSTransparent = 1 };

class DrawTarget {
public:
    virtual ~DrawTarget() = default;

    // True for a printer page: the graph then paints a white grid background.
    virtual bool isPrinter() const { return false; }
    // The drawable area (the printer's printable area) in twips.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;
    // The whole page; the drawable area on a picture.
    virtual double pageWidth() const { return scaleWidth(); }
    virtual double pageHeight() const { return scaleHeight(); }

    // Colours are R + 256 G + 65536 B.
    long backColor() const { return back_; }
    void setBackColor(long c) { back_ = c; }
    long foreColor() const { return fore_; }
    void setForeColor(long c) { fore_ = c; }
    long fillColor() const { return fill_; }
    void setFillColor(long c) { fill_ = c; }
    int fillStyle() const { return fillStyle_; }
    void setFillStyle(int s) { fillStyle_ = s; }
    // Pen width in pixels of the screen (1/96 inch), on a printer page as on the screen.
    double drawWidth() const { return drawWidth_; }
    void setDrawWidth(double w) { drawWidth_ = w < 1 ? 1 : w; }
    int drawStyle() const { return drawStyle_; }
    void setDrawStyle(int s) { drawStyle_ = s; }

    QString fontName() const { return fontName_; }
    double fontSize() const { return fontSize_; }
    bool fontBold() const { return fontBold_; }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool bold);

    double currentX() const { return x_; }
    double currentY() const { return y_; }
    void setCurrentX(double x) { x_ = x; }
    void setCurrentY(double y) { y_ = y; }

    // A line in the fore colour (or the given colour); the current position moves to its end.
    void line(double x1, double y1, double x2, double y2);
    void line(double x1, double y1, double x2, double y2, long color);
    // An open box with corners (x1, y1) and (x2, y2) in the given colour.
    void box(double x1, double y1, double x2, double y2, long color);
    // Prints text with its top-left corner at the current position, in the fore colour. Keeping
    // the line moves the position to the end of the text; ending it returns x to 0 and moves y
    // down by one line of the current font.
    void print(const QString& text, bool endLine = false);
    // A polygon filled in the fill colour (when the fill style is solid) and outlined in the fore colour.
    void polygon(const std::vector<QPointF>& corners);
    // Clears the surface to the back colour; the position returns to 0, 0.
    void cls();
    // Printer pages: starts a new page (position 0, 0); ends the document. Nothing on a picture.
    virtual void newPage() { x_ = y_ = 0; }
    virtual void endDoc() {}

    double textWidth(const QString& text) const { return measure(text).width(); }
    double textHeight(const QString& text) const { return measure(text).height(); }

protected:
    // Text extent in twips in the current font: the height is one line of the font.
    virtual QSizeF measure(const QString& text) const = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, long color) = 0;
    virtual void drawText(double x, double y, const QString& text, long color) = 0;
    virtual void drawPolygon(const std::vector<QPointF>& corners) = 0;
    virtual void clear(long color) = 0;
    // Called after the font name, size or weight changed.
    virtual void fontChanged() {}

private:
    long back_ = 0xFFFFFF;
    long fore_ = 0;
    long fill_ = 0;
    int fillStyle_ = vbFSTransparent;
    double drawWidth_ = 1;
    int drawStyle_ = vbSolid;
    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 9;
    bool fontBold_ = false;
    double x_ = 0;
    double y_ = 0;
};

}  // namespace platform
