#pragma once
// A device control wired to the in-process simulated instrument, with the 100 ms timer off and
// a zero-interval ticker in its place: every pass of the event loop is one tick, so time-outs
// and resends run in a few milliseconds and always in the same order.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/modMain.h"
#include "device/uclLmif.h"
#include "tests/support/simulator/InstrumentSimulator.h"
#include "tests/support/simulator/SimulatedCommPort.h"

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        modMain::ProgramFolder = dir.path();
        modMain::ClearPollDelay = 0;
        auto serial = std::make_unique<zdsim::SimulatedCommPort>(&sim);
        port = serial.get();
        lmif = std::make_unique<uclLmif>(std::move(serial), makeIrDA());
        lmif->setTimerEnabled(false);
        lmif->setRetry(3);
        lmif->setTimeout(3);
        lmif->setSerialComm(true);
        lmif->setCommPort(1);
        lmif->setPortOpen(true);
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            ++ticks;
            lmif->Tick();
        });
    }
    void TearDown() override {
        ticker.stop();
        lmif.reset();
        modMain::ProgramFolder.clear();
    }

    virtual std::unique_ptr<platform::IrDAPort> makeIrDA() { return std::make_unique<platform::IrDAPort>(); }

    // Runs the event loop, one tick per pass, until cond holds or maxTicks ticks have passed.
    bool runUntil(const std::function<bool()>& cond, int maxTicks = 1000) {
        const int stop = ticks + maxTicks;
        ticker.start();
        while (!cond() && ticks < stop) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
        return cond();
    }

    // Link up: the lines come, the connect sequence runs, the instrument answers.
    bool connectLink() {
        return runUntil([this] { return lmif->Connected() && lmif->Status() == uclLmif::StatusDone; }, 200);
    }

    // Ticks on while an operation waits; the ticker stops when the test body goes on.
    void tickDuring(const std::function<void()>& operation) {
        ticker.start();
        operation();
        ticker.stop();
    }

    QStringList serialLog() const {
        QFile f(dir.filePath(QStringLiteral("SerialLog.log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        return lines;
    }
    // Log lines without their "hh:nn:ss " time.
    QStringList logTexts() const {
        QStringList out;
        for (const QString& l : serialLog())
            if (l.size() > 9) out << l.mid(9);
        return out;
    }
    int countSent(const QByteArray& body) const {
        int n = 0;
        for (const QByteArray& b : sim.requestBodies())
            if (b == body) ++n;
        return n;
    }

    QTemporaryDir dir;
    zdsim::InstrumentSimulator sim;
    zdsim::SimulatedCommPort* port = nullptr;
    std::unique_ptr<uclLmif> lmif;
    QTimer ticker;
    int ticks = 0;
};
