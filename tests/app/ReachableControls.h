#pragma once
// Whether a person can reach the controls of a window on a screen's available area: a control lies
// on the area, or inside what a scroll area on the area scrolls. The parts of a grid or a list scroll
// inside it and count as reached.

#include <QAbstractScrollArea>
#include <QProcessEnvironment>
#include <QRect>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

namespace reach {

inline QRect onScreen(const QWidget& w) {
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
}

inline bool reachable(const QWidget& w, const QRect& area) {
    if (area.contains(onScreen(w))) return true;
    for (const QWidget* up = w.parentWidget(); up; up = up->parentWidget()) {
        const auto* scroll = qobject_cast<const QScrollArea*>(up);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(&w)) continue;
        const QRect inside(w.mapTo(scroll->widget(), QPoint(0, 0)), w.size());
        return area.contains(onScreen(*scroll->viewport())) && scroll->widget()->rect().contains(inside);
    }
    return false;
}

// The visible controls of the window as shown now that a person cannot reach: the program's by
// name; with `unnamedToo` (Qt's own dialogs) the unnamed ones as well, by kind.
inline QStringList unreachable(const QWidget& window, const QRect& area, bool unnamedToo = false) {
    QStringList names;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!w->isVisible() || w->isWindow()) continue;
        if (!unnamedToo && (name.isEmpty() || name.startsWith(QLatin1String("qt_")))) continue;
        bool ownPart = false;
        for (const QWidget* up = w->parentWidget(); up && up != &window && !ownPart; up = up->parentWidget())
            ownPart = qobject_cast<const QAbstractScrollArea*>(up) && !qobject_cast<const QScrollArea*>(up);
        if (!ownPart && !reachable(*w, area))
            names << (name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
    }
    names.removeDuplicates();
    return names;
}

// The environment of a desk at a scale of 2.
inline QProcessEnvironment scaledByTwo() {
    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    return scaled;
}

}  // namespace reach
