#include "platform/widgets/PrinterTarget.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include "platform/widgets/Twips.h"

namespace platform {

namespace {

double dpiOf(const QPagedPaintDevice* device) {
    const int dpi = device ? device->logicalDpiX() : 0;
    return dpi > 0 ? dpi : 72;
}

}  // namespace

PrinterTarget::PrinterTarget(QPagedPaintDevice* device) : paged_(device) {
    const double dpiX = dpiOf(device);
    const double dpiY = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : dpiX;
    setDevice(device, kTwipsPerInch / dpiX, kTwipsPerInch / dpiY);
    // A draw width of n is n screen pixels on paper too, not n of the printer's far smaller dots.
    setPenScale(dpiX / kScreenPixelsPerInch);
}

double PrinterTarget::scaleWidth() const {
    return paged_->pageLayout().paintRect(QPageLayout::Millimeter).width() / 25.4 * kTwipsPerInch;
}

double PrinterTarget::scaleHeight() const {
    return paged_->pageLayout().paintRect(QPageLayout::Millimeter).height() / 25.4 * kTwipsPerInch;
}

double PrinterTarget::pageWidth() const {
    return paged_->pageLayout().fullRect(QPageLayout::Millimeter).width() / 25.4 * kTwipsPerInch;
}

double PrinterTarget::pageHeight() const {
    return paged_->pageLayout().fullRect(QPageLayout::Millimeter).height() / 25.4 * kTwipsPerInch;
}

void PrinterTarget::newPage() {
    DrawTarget::newPage();
    // The first page is opened by the first drawing; each further one by the device.
    painter();
    paged_->newPage();
}

void PrinterTarget::endDoc() {
    if (ended_) return;
    // An empty document still gets its one blank page, as a printer ends a job.
    painter();
    endedWhole_ = endPainting();
    ended_ = true;
}

}  // namespace platform
