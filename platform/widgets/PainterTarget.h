#pragma once
// The drawing surface over a QPainter, shared by the screen picture and the printer page: twips
// are turned into device pixels here. A pen width counts screen pixels (1/96 inch), which on a
// picture are its own pixels and on paper the device's pixels of the same size.

#include <QFont>
#include <QPen>

#include <memory>
#include <vector>

#include "platform/widgets/DrawTarget.h"

class QPainter;
class QPaintDevice;

namespace platform {

class PainterTarget : public DrawTarget {
public:
    ~PainterTarget() override;
    PainterTarget(const PainterTarget&) = delete;
    PainterTarget& operator=(const PainterTarget&) = delete;

    // Device pixels per twip of each axis.
    double twipsPerDeviceX() const { return tppX_; }
    double twipsPerDeviceY() const { return tppY_; }

protected:
    PainterTarget();
    // The device and its resolution; painting starts at the first drawing call.
    void setDevice(QPaintDevice* device, double twipsPerDeviceX, double twipsPerDeviceY);
    // Device pixels per pen-width unit: 1 on a picture, the device's resolution / 96 on paper.
    void setPenScale(double devicePixelsPerPenUnit) {
        penScale_ = devicePixelsPerPenUnit > 0 ? devicePixelsPerPenUnit : 1;
    }
    QPaintDevice* device() const { return device_; }
    // Ends the painter (the device's content is then complete); the next drawing call starts it again.
    // False when the painter had not begun, or its end failed.
    bool endPainting();
    // The painter, started on the device when needed.
    QPainter& painter();
    bool painting() const { return painter_ != nullptr; }
    // Called when a painter has just begun, before the first drawing (a printer page origin etc.).
    virtual void painterStarted(QPainter&) {}

    QSizeF measure(const QString& text) const override;
    void drawLine(double x1, double y1, double x2, double y2, long color) override;
    void drawText(double x, double y, const QString& text, long color) override;
    void drawPolygon(const std::vector<QPointF>& corners) override;
    void fontChanged() override;

    QPointF toDevice(double x, double y) const { return QPointF(x / tppX_, y / tppY_); }
    const QFont& font() const { return font_; }

    // Hands the lines collected so far to the painter (before anything else is drawn).
    void flushLines();

private:
    void applyPen(long color);
    void closeColumn();

    QPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    double tppX_ = 15, tppY_ = 15;
    double penScale_ = 1;
    QFont font_;
    // The pen last handed to the painter: most lines of a drawing share it.
    QPen pen_;
    long penColor_ = 0;
    bool penSet_ = false;
    // Lines of one pen go to the painter together: a trend draws tens of thousands of them.
    std::vector<QLineF> lines_;
    std::vector<QPointF> dots_;
    struct Column {
        bool open = false;
        double x = 0, top = 0, bottom = 0;
        QPointF end;
    } column_;
};

}  // namespace platform
