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
        image.image() = viewimage::image();
        import();
        page->show();
    }
};
