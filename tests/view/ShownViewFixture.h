#pragma once
// The Data View over the logs of the view's test image, the page on screen: where most Data View
// tests start.

#include "tests/view/ViewFixture.h"
#include "tests/view/ViewImage.h"

class ShownViewFixture : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        if (HasFatalFailure()) return;
        image.image() = testImage();
        import();
        page->show();
    }
    // The memory image the test imports: the view's test image unless a test holds other logs.
    virtual QByteArray testImage() const { return viewimage::image(); }
    // The trend file a stored log of class Log (clsInterval, clsAlarm) has at its place.
    template <class Log>
    QString trendFileOf(qint64 seq) const {
        Log log;
        log.setSeqNo(seq);
        log.ReLoad();
        return log.TrendFilePath();
    }
};
