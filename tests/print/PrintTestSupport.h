#pragma once
// What the print tests share: documents on the recording surface in place of a printer, and a
// scripted answer to the modal printer chooser given through its real buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "platform/widgets/RecordingTarget.h"
#include "print/Printers.h"
#include "print/frmSetPrinter.h"

namespace printtest {

// A letter sheet with 1/4 inch margins, in twips.
inline constexpr double kPortraitWidth = 11520, kPortraitHeight = 15120;

// One document opened on a recording surface: what was opened, and how it ended.
struct RecordedDocument {
    QString deviceName;
    int orientation = 0;
    std::unique_ptr<platform::RecordingTarget> target;
    bool finished = false;
    bool aborted = false;
};

class RecordingDocument final : public Printers::PrintDocument {
public:
    explicit RecordingDocument(RecordedDocument& record) : m_record(record) {}
    platform::DrawTarget& Target() override { return *m_record.target; }
    void Finish() override {
        m_record.target->endDoc();
        m_record.finished = true;
    }
    void Abort() override { m_record.aborted = true; }

private:
    RecordedDocument& m_record;
};

// Installs a printer list and records every document opened on it; undone on destruction.
class RecordingPrinters {
public:
    explicit RecordingPrinters(const QStringList& installed) {
        Printers::SetInstalledForTesting(installed);
        Printers::ResetCurrentForTesting();
        Printers::SetOpenerForTesting([this](const QString& name, int orientation) {
            auto& d = documents.emplace_back(std::make_unique<RecordedDocument>());
            d->deviceName = name;
            d->orientation = orientation;
            const bool landscape = orientation == Printers::kLandscape;
            d->target = std::make_unique<platform::RecordingTarget>(
                landscape ? kPortraitHeight : kPortraitWidth, landscape ? kPortraitWidth : kPortraitHeight,
                true);
            return std::make_unique<RecordingDocument>(*d);
        });
    }
    ~RecordingPrinters() {
        Printers::SetOpenerForTesting({});
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
    }
    std::vector<std::unique_ptr<RecordedDocument>> documents;
};

// Answers the next printer chooser through its own controls once it is up: `act` gets the window.
// What the chooser showed is kept for the test.
struct ChooserSeen {
    bool shown = false;
    QStringList entries;
    int selected = -2;
    QString title;
};

inline void answerChooser(std::function<void(frmSetPrinter&)> act, ChooserSeen* seen = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen, tries] {
        auto* chooser = qobject_cast<frmSetPrinter*>(QApplication::activeModalWidget());
        if (!chooser) {
            if (++*tries > 400) timer->deleteLater();  // no chooser came: the test's checks say so
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (seen) {
            seen->shown = true;
            seen->title = chooser->windowTitle();
            for (int i = 0; i < chooser->cmbList->count(); ++i)
                seen->entries << chooser->cmbList->itemText(i);
            seen->selected = chooser->cmbList->currentIndex();
        }
        act(*chooser);
    });
    timer->start();
}

inline void choose(int position, ChooserSeen* seen = nullptr) {
    answerChooser(
        [position](frmSetPrinter& c) {
            c.cmbList->setCurrentIndex(position);
            c.cmdOk->click();
        },
        seen);
}

}  // namespace printtest
