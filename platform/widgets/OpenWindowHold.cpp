/*
 * An event filter on the application sees modal windows and popups come and go and keeps one
 * StartHold for each while it is shown. Show puts an entry in the map; Hide or destruction takes
 * it out, which ends the hold. The filter is a child of qApp and is found again by its object
 * name, so a second install does nothing.
 */
#include "platform/widgets/OpenWindowHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <map>
#include <memory>

#include "platform/RunningSequence.h"

namespace platform {

namespace {

class OpenWindowHold final : public QObject {
public:
    explicit OpenWindowHold(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("OpenWindowHold"));
    }

    int holding() const { return int(m_holds.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide) return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        // The window kind is tested on Show alone. Hide goes to release for any window, so one
        // whose modality changed while it was open still gives up its hold.
        if (type == QEvent::Show && holdsStarts(*w))
            hold(w);
        else if (type == QEvent::Hide)
            release(w);
        return false;
    }

private:
    static bool holdsStarts(const QWidget& w) { return w.isModal() || w.windowType() == Qt::Popup; }

    void hold(QWidget* w) {
        // A repeated Show keeps the one hold and the one connection.
        if (m_holds.count(w)) return;
        m_holds.emplace(w, std::make_unique<StartHold>());
        // A window destroyed while shown sends no hide.
        connect(w, &QObject::destroyed, this, [this, w] { release(w); });
    }

    // Takes a QObject because on destroyed the widget part is already gone; the pointer serves as
    // map key and for the disconnect.
    void release(QObject* w) {
        const auto it = m_holds.find(w);
        if (it == m_holds.end()) return;
        disconnect(w, &QObject::destroyed, this, nullptr);
        // Out of the map first: the end of the hold may open or close windows itself.
        std::unique_ptr<StartHold> ended = std::move(it->second);
        m_holds.erase(it);
    }

    std::map<QObject*, std::unique_ptr<StartHold>> m_holds;
};

OpenWindowHold* installed() {
    return qApp ? qApp->findChild<OpenWindowHold*>(QStringLiteral("OpenWindowHold"),
                                                   Qt::FindDirectChildrenOnly)
                : nullptr;
}

}  // namespace

void holdStartsWhileWindowsOpen() {
    if (!qApp || installed()) return;
    qApp->installEventFilter(new OpenWindowHold(qApp));
}

int windowsHoldingStarts() {
    const OpenWindowHold* hold = installed();
    return hold ? hold->holding() : 0;
}

}  // namespace platform
