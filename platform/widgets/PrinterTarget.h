#pragma once
// A printer page as drawing surface: positions in twips from the top-left corner of the printable
// area, as a printer scale counts them, converted at the device's resolution.

#include "platform/widgets/PainterTarget.h"

class QPagedPaintDevice;

namespace platform {

class PrinterTarget final : public PainterTarget {
public:
    // The device (a QPrinter or a QPdfWriter) must outlive the target; nothing is drawn on it
    // until the first drawing call, and endDoc() or the destructor finishes the document.
    explicit PrinterTarget(QPagedPaintDevice* device);

    bool isPrinter() const override { return true; }
    // The printable area.
    double scaleWidth() const override;
    double scaleHeight() const override;
    // The whole sheet.
    double pageWidth() const override;
    double pageHeight() const override;

    void newPage() override;
    void endDoc() override;
    // True once something was drawn or a page was started.
    bool started() const { return started_; }
    // True once endDoc() ended a document the painter had begun, and the painter's end succeeded.
    bool endedWhole() const { return endedWhole_; }

protected:
    // Paper cannot be cleared: a new page is the way to a blank sheet.
    void clear(long) override {}
    void painterStarted(QPainter&) override { started_ = true; }

private:
    QPagedPaintDevice* paged_;
    bool started_ = false;
    bool ended_ = false;
    bool endedWhole_ = false;
};

}  // namespace platform
