#pragma once
// The real main window in a temporary start folder, its device control on the in-process
// simulated instrument, and the download control wired to both. The device's and the main
// window's timers are off: a zero-interval ticker stands in for both, so every pass of the event
// loop is one 100 ms tick and time-outs, retries and the 2 s waits run fast and in order.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/ProgramEnd.h"
#include "app/StartSwitches.h"
#include "app/frmMain.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "device/progress/frmUpload.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/VbColor.h"
#include "settings/SetPage.h"
#include "tests/app/StartFolderFixture.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/EveryKindImage.h"
#include "tests/support/simulator/InstrumentSimulator.h"
#include "tests/support/simulator/SimulatedCommPort.h"

struct InfoLine {
    QString text;
    long colour = 0;
    friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const InfoLine& l) {
    return os << "{" << l.text.toStdString() << ", " << l.colour << "}";
}

class DownloadFixture : public StartFolderFixture {
public:
    void SetUp() override {
        StartFolderFixture::SetUp();
        modMain::DataLocation.clear();
        modMain::RunState = 0;
        StartSwitches::DebugSwitch = false;
        StartSwitches::ModelSwitch = false;
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([this](int) { ++ends; });
        sim.setImage(everykind::image());
        sim.setClock(QDateTime::currentDateTime());
    }

    void TearDown() override {
        ticker.stop();
        control = nullptr;
        window.reset();
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        modMain::RunState = 0;
        StartFolderFixture::TearDown();
    }

    // The main window up, the instrument's cable not yet plugged in.
    void start() {
        auto serial = std::make_unique<zdsim::SimulatedCommPort>(&sim);
        port = serial.get();
        port->setCableConnected(false);
        window = std::make_unique<frmMain>(
            std::make_unique<uclLmif>(std::move(serial), std::make_unique<platform::IrDAPort>()));
        device().setTimerEnabled(false);
        control = window->downloadControl();
        window->Show();
        window->tmrInter.stop();
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            ++ticks;
            ++window->TickCount;
            device().Tick();
            if (onTick) onTick();
        });
        QObject::connect(&control->Upload(), &frmUpload::labelChanged,
                         [this](const QString& t) { uploadLabels << t; });
    }

    // The main window in a start folder of its own: its own database, trend files and image file.
    void startIn(const QString& name) {
        ticker.stop();
        QObject::disconnect(&ticker, nullptr, nullptr, nullptr);
        control = nullptr;
        window.reset();
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        QDir::setCurrent(folder);
        modMain::ProgramFolder = folder;
        modMain::DataLocation.clear();
        start();
    }

    // "Complete Download" with "Completely Read" in a start folder of its own: every block of the
    // instrument's memory read, nothing erased. What the database then holds.
    std::map<QString, QStringList> completeRead(const QString& folder) {
        sim.clearLog();
        sim.powerOn();
        modMain::AutoLoad = modMain::AutoRemoveData = false;
        startIn(folder);
        modMain::CompletelyRead = true;
        EXPECT_TRUE(plugIn());
        click(0);
        modMain::CompletelyRead = false;
        // Every block once in order, then those the interval ring's reading rests on read again.
        QList<int> every;
        for (int block = 0; block < 1024; ++block) every << block;
        EXPECT_EQ(sim.blockRequests().mid(0, 1024), every);
        return databaseContent(modMain::DatabasePath);
    }

    // The automatic download (with data removal unless told) on the fast read, in a start folder of
    // its own, until the instrument is off.
    void automaticRun(const QString& folder, bool remove = true) {
        sim.clearLog();
        sim.powerOn();
        modMain::AutoLoad = true;
        modMain::AutoRemoveData = remove;
        startIn(folder);
        modMain::CompletelyRead = false;
        port->setCableConnected(true);
        ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }, 20000));
    }

    uclLmif& device() { return window->uclLM7726(); }
    DownloadPage& page() { return *window->downloadPage(); }

    // Runs the event loop, one tick per pass, until cond holds or maxTicks have passed.
    bool runUntil(const std::function<bool()>& cond, int maxTicks = 5000) {
        const int stop = ticks + maxTicks;
        ticker.start();
        while (!cond() && ticks < stop) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
        return cond();
    }

    // Plugs the cable in and waits until the connect has been handled.
    bool plugIn() {
        port->setCableConnected(true);
        return runUntil([this] { return device().Connected() && !control->SequenceRunning(); });
    }

    // Clicks a download command with the ticks running, as the user's click inside the event loop.
    void click(int index) {
        ticker.start();
        control->cmdDown_Click(index);
        ticker.stop();
    }

    std::vector<InfoLine> infoLines() const {
        std::vector<InfoLine> out;
        const QTextDocument* doc = window->downloadPage()->rtbLog->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QString text = b.text().trimmed();
            if (text.isEmpty()) continue;
            const QColor c = b.begin().fragment().charFormat().foreground().color();
            out.push_back({text, platform::vbRgb(c.red(), c.green(), c.blue())});
        }
        return out;
    }
    // The lines without the device control's progress texts.
    std::vector<InfoLine> stepLines() const {
        std::vector<InfoLine> out;
        for (const InfoLine& l : infoLines())
            if (l.colour != DownloadControl::kProgress) out.push_back(l);
        return out;
    }

    QStringList serialLog() const {
        QFile f(dir.filePath(QStringLiteral("SerialLog.log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
            if (l.size() > 9) out << l.mid(9);  // without "hh:nn:ss "
        return out;
    }
    // The section lines of the serial log (no frames, no block lines).
    QStringList serialSections() const {
        QStringList out;
        for (const QString& l : serialLog())
            if (!l.startsWith(QLatin1String("W : ")) && !l.startsWith(QLatin1String("R : ")) &&
                !l.startsWith(QLatin1String("--- Dump List")) && l != QLatin1String("---"))
                out << l.section(QStringLiteral(". Date"), 0, 0).section(QStringLiteral(" Date ="), 0, 0);
        return out;
    }

    // "1 1 0 0 1 0 | set 1": cmdDown(0) to cmdDown(5) and cmdInst(4).
    QString buttons() {
        QString s;
        for (QPushButton* b : page().cmdDown) s += b->isEnabled() ? QLatin1String("1 ") : QLatin1String("0 ");
        return s + QStringLiteral("| set ") + (window->cmdInst[4]->isEnabled() ? "1" : "0");
    }

    // "serial|station|user" of every power-event head, sorted: the power events name no instrument.
    QStringList powerEventHeads() const {
        const platform::RecordSet rs =
            platform::Database::open(modMain::DatabasePath)
                .query(QStringLiteral("SELECT SerialNo, StationID, UserID FROM Log_Head WHERE Types = 7"));
        QStringList heads;
        for (int r = 0; r < rs.rowCount(); ++r)
            heads << QStringList{rs.toText(r, QStringLiteral("SerialNo")),
                                 rs.toText(r, QStringLiteral("StationID")),
                                 rs.toText(r, QStringLiteral("UserID"))}
                         .join(QLatin1Char('|'));
        heads.sort();
        return heads;
    }

    qint64 rows(const char* table) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .toInt(0, "n");
    }

    zdsim::InstrumentSimulator sim;
    zdsim::SimulatedCommPort* port = nullptr;
    std::unique_ptr<frmMain> window;
    DownloadControl* control = nullptr;  // the main window's
    platform::ScriptedDialogs dialogs;
    QTimer ticker;
    int ticks = 0;
    int ends = 0;
    std::function<void()> onTick;
    QStringList uploadLabels;
};
