#include "app/CaptionFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/widgets/Controls.h"

namespace CaptionFit {

namespace {

// A check box's size hint carries a little spare room beyond its text.
constexpr int kSlackPixels = 3;

bool fitted(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

}  // namespace

bool Fits(const QWidget* w) {
    if (!fitted(w) || platform::caption(w).isEmpty()) return true;
    if (auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const int slack = qobject_cast<const QLabel*>(w) ? 0 : kSlackPixels;
    return w->sizeHint().width() <= w->width() + slack;
}

void Fit(QWidget* w, double minPoints) {
    if (!w) return;
    QFont font = w->font();
    while (!Fits(w) && font.pointSizeF() - 0.5 >= minPoints) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        w->setFont(font);
    }
    // Still too long at the smallest size: the control grows to the right rather than cut it.
    if (!Fits(w) && !w->sizeHint().isEmpty()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || !label->wordWrap()) w->resize(w->sizeHint().width(), w->height());
    }
}

}  // namespace CaptionFit
