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

// A printed text's box on the recording surface, whose metrics are fixed: a character 0.6 of the
// font size wide, a line 1.2 of it high (20 twips a point).
struct TextBox {
    QString text;
    double left, top, right, bottom;
};

inline std::vector<std::vector<TextBox>> textBoxesByPage(const platform::RecordingTarget& t) {
    std::vector<std::vector<TextBox>> pages(1);
    for (const platform::DrawCall& c : t.calls) {
        if (c.kind == platform::DrawCall::NewPage) pages.emplace_back();
        if (c.kind != platform::DrawCall::Text) continue;
        pages.back().push_back(
            {c.text, c.x1, c.y1, c.x1 + c.text.size() * 12.0 * c.fontSize, c.y1 + 24.0 * c.fontSize});
    }
    return pages;
}

// Pairs of texts that stand side by side (their boxes share some height) and overlap or touch, as
// "a|b", the first three of them; empty when there are none. The page title line is left out: its
// title and kind name follow each other on purpose.
inline QString touchingTexts(const platform::RecordingTarget& t) {
    QStringList out;
    for (const auto& page : textBoxesByPage(t))
        for (size_t i = 0; i < page.size(); ++i)
            for (size_t j = i + 1; j < page.size(); ++j) {
                const TextBox &a = page[i], &b = page[j];
                if (a.top == 10 || b.top == 10) continue;
                const bool sideBySide = a.top < b.bottom && b.top < a.bottom;
                const bool apart = a.right < b.left || b.right < a.left;
                if (sideBySide && !apart) out << a.text + QLatin1Char('|') + b.text;
            }
    return QStringList(out.mid(0, 3)).join(QStringLiteral("; "));
}

// Texts whose box a rule across the page runs through or touches, as "text@y of the rule", the
// first three of them; empty when there are none.
inline QString textsOnRules(const platform::RecordingTarget& t) {
    QStringList out;
    const auto pages = textBoxesByPage(t);
    size_t page = 0;
    for (const platform::DrawCall& c : t.calls) {
        if (c.kind == platform::DrawCall::NewPage) ++page;
        if (c.kind != platform::DrawCall::Line || c.y1 != c.y2 || c.x2 - c.x1 < 0.9 * t.scaleWidth())
            continue;
        for (const TextBox& b : pages[page])
            if (b.top <= c.y1 && c.y1 <= b.bottom) out << b.text + QLatin1Char('@') + QString::number(c.y1);
    }
    return QStringList(out.mid(0, 3)).join(QStringLiteral("; "));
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
