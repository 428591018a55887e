#include "device/progress/ProgressPlace.h"

#include <algorithm>
#include <limits>

namespace ProgressPlace {

namespace {

constexpr int kGap = 8;  // pixels between the window and what it keeps clear of

// The part of the rectangle that lies over `other`, in square pixels.
qint64 overlap(const QRect& r, const QRect& other) {
    const QRect common = r.intersected(other);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

QRect clampedInto(QRect r, const QRect& screen) {
    r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - r.height())));
    return r;
}

}  // namespace

QPoint place(QSize size, const QRect& screen, const QRect& owner, const std::vector<QRect>& keepClear) {
    const QRect first = keepClear.empty() ? owner : keepClear.front();
    // Level with the bottom of the first rectangle: beside the newest lines of a full log.
    const int besideTop = std::max(owner.top(), first.bottom() + 1 - size.height());
    const std::vector<QPoint> tries{
        {first.right() + 1 + kGap, besideTop},           {owner.right() + 1 + kGap, besideTop},
        {owner.left() - kGap - size.width(), besideTop}, {first.left(), first.bottom() + 1 + kGap},
        {owner.left(), owner.bottom() + 1 + kGap},
    };
    for (const QPoint& at : tries) {
        const QRect r(at, size);
        if (!screen.contains(r)) continue;
        if (std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) { return r.intersects(k); }))
            return at;
    }
    // Nothing fits whole: on the screen, over as little of the first rectangle as can be.
    QPoint best = clampedInto(QRect(tries.front(), size), screen).topLeft();
    qint64 least = std::numeric_limits<qint64>::max();
    for (const QPoint& at : tries) {
        const QRect r = clampedInto(QRect(at, size), screen);
        const qint64 covered = overlap(r, first);
        if (covered < least) {
            least = covered;
            best = r.topLeft();
        }
    }
    return best;
}

}  // namespace ProgressPlace
