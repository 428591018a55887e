// The connect sequence, the port notifications and the link states.

#include <gtest/gtest.h>

#include "core/clsInstrument.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::SimFault;

// Follows the link from the open port through the connect sequence to connected, given up or lost,
// by counting signals and comparing requests, states and log texts. The fixture has opened the
// port but run no tick when a test begins, so faults and listeners set first are in place before
// the first RC,R, goes out. LinkState tells how the connection stands and Status how the latest
// request ended, and the two can change independently. Since one pass of the event loop is one
// tick, the limits given to runUntil are counts of ticks and not times.
class Connect : public DeviceFixture {};

TEST_F(Connect, LinkComesUpAndTheInstrumentAnswers) {
    int connects = 0;
    QObject::connect(lmif.get(), &uclLmif::OnConnect, [&] {
        ++connects;
        // The state must have changed before the signal goes out, so that a listener already sees
        // the link as connected.
        EXPECT_EQ(lmif->LinkState(), uclLmif::LinkConnected);
    });
    EXPECT_FALSE(lmif->Connected());
    ASSERT_TRUE(connectLink());
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(sim.requestBodies(), QList<QByteArray>{"RC,R,"});
    EXPECT_EQ(modMain::InstrumentIdText, QStringLiteral("ZD-4410,V1.00"));
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("---StartUp Connect Sequence Started---")));
    const qsizetype finished = log.indexOf(QStringLiteral("---StartUp Connect Sequence Finished---"));
    // indexOf gives -1 when the text is missing; stopping here keeps the lookup of the line before
    // it meaningful.
    ASSERT_GE(finished, 0);
    EXPECT_TRUE(log.value(finished - 1).startsWith(QStringLiteral("R : [STX]0001RC,R,[ACK]ZD-4410")));

    // A repeated connect reply only refreshes the identification.
    sim.setValue("RC", "ZD-4410,V2.00");
    // The connect sequence left the status at StatusDone, so without a pending status first the
    // wait below could end before the new reply is in.
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("RC,R,", uclLmif::EOT), true);
    ASSERT_TRUE(runUntil([&] { return lmif->Status() == uclLmif::StatusDone; }));
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(modMain::InstrumentIdText, QStringLiteral("ZD-4410,V2.00"));
}

TEST_F(Connect, NoAnswerGivesThreeAttemptsThenTheAlarm) {
    sim.addFault(SimFault{SimFault::NoAnswer, "RC,R,", 0, -1});
    QList<int> sentAt;
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] { sentAt << ticks; });
    QStringList alarms;
    QObject::connect(lmif.get(), &uclLmif::AlarmMessage, [&](const QString& m) { alarms << m; });
    int retries = 0;
    QObject::connect(lmif.get(), &uclLmif::ConnectRetry, [&] { ++retries; });
    ASSERT_TRUE(runUntil([&] { return !alarms.isEmpty(); }, 200));
    ASSERT_EQ(sentAt.size(), 3);
    // Exact distances can be asked for because the ticks are counted, not timed; a change to how
    // time-outs are counted shows up here.
    EXPECT_EQ(sentAt[1] - sentAt[0], 12);
    EXPECT_EQ(sentAt[2] - sentAt[1], 12);
    EXPECT_EQ(alarms, QStringList{QStringLiteral("ZD-4410 No Response. Check Port,Cable And Power.\r\n")});
    EXPECT_EQ(lmif->LinkState(), uclLmif::LinkNone);
    // ConnectRetry belongs to every fifth attempt, and this round ends after three.
    EXPECT_EQ(retries, 0);
    // The start text is logged once more than a request is sent: four lines for three RC,R,
    // frames.
    EXPECT_EQ(logTexts().count(QStringLiteral("---StartUp Connect Sequence Started---")), 4);
    // Nothing more is tried until the port reports a link again.
    runUntil([] { return false; }, 50);
    EXPECT_EQ(sentAt.size(), 3);
}

// A port without modem lines (a pseudo-terminal) never reports a link again: while no instrument
// answers, the attempts come again after a pause, the no-response text once, so an instrument
// switched on later is found.
TEST_F(Connect, WithoutModemLinesTheAttemptsComeAgainUntilTheInstrumentAnswers) {
    port->setModemLinesReadable(false);
    sim.addFault(SimFault{SimFault::NoAnswer, "RC,R,", 0, -1});
    int sent = 0;
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] { ++sent; });
    QStringList alarms;
    QObject::connect(lmif.get(), &uclLmif::AlarmMessage, [&](const QString& m) { alarms << m; });
    int connects = 0;
    QObject::connect(lmif.get(), &uclLmif::OnConnect, [&] { ++connects; });
    ASSERT_TRUE(runUntil([&] { return sent >= 9; }, 400));  // three rounds
    // Three rounds have failed by now, but the text came with one of them.
    EXPECT_EQ(alarms.size(), 1);
    sim.clearFaults();  // switched on
    ASSERT_TRUE(runUntil([&] { return connects == 1; }, 200));
    EXPECT_EQ(lmif->LinkState(), uclLmif::LinkConnected);
    EXPECT_EQ(alarms.size(), 1);
}

// After the program switched the instrument off and opened the port again, nothing answers until a
// person switches the next instrument on: the no-response text waits until the instrument has been
// away two minutes, then comes once, on a port without modem lines (whose rounds go on every 2 s) as
// on one whose lines stay up (one round, then nothing until the lines change).
class ConnectAfterPowerOff : public Connect, public ::testing::WithParamInterface<bool> {};

TEST_P(ConnectAfterPowerOff, NoResponseIsToldOnlyOnceTheInstrumentHasBeenAwayTwoMinutes) {
    port->setModemLinesReadable(GetParam());
    ASSERT_TRUE(connectLink());
    QStringList alarms;
    QObject::connect(lmif.get(), &uclLmif::AlarmMessage, [&](const QString& m) { alarms << m; });
    int connects = 0;
    QObject::connect(lmif.get(), &uclLmif::OnConnect, [&] { ++connects; });
    tickDuring([&] { lmif->BodyPowerOff(); });
    ASSERT_TRUE(sim.poweredOff());
    // Counted from the return of BodyPowerOff, after its own wait of fifty ticks.
    const int off = ticks;
    lmif->setPortOpen(true);  // as the main window's reset does
    // Drops the requests of the first connect and of the power-off, so that the count below covers
    // the attempts made since the port was reopened.
    sim.clearLog();
    // Stops 60 ticks short of the limit, while the text must still be held back; the next wait
    // then crosses the limit.
    runUntil([] { return false; }, uclLmif::kAwayAfterPowerOffTicks - 60);
    // Without this check, silence could simply mean that nothing had been tried.
    EXPECT_GE(countSent("RC,R,"), 3) << "the connect attempts ran meanwhile";
    EXPECT_TRUE(alarms.isEmpty());
    ASSERT_TRUE(runUntil([&] { return !alarms.isEmpty(); }, 200));
    EXPECT_GE(ticks - off, uclLmif::kAwayAfterPowerOffTicks);
    EXPECT_EQ(alarms, QStringList{modMain::LoadResText(5405)});
    runUntil([] { return false; }, 200);
    EXPECT_EQ(alarms.size(), 1);

    // A link that comes up again is no longer in that wait: its silence is told at once.
    sim.powerOn();
    // With readable lines the single round is over and a line change has to start the next;
    // without them the repeated rounds find the instrument by themselves.
    if (GetParam()) port->raise(platform::CommPort::EvDsr);  // its lines change as it comes on
    ASSERT_TRUE(runUntil([&] { return connects == 1; }, 200));
    sim.addFault(SimFault{SimFault::NoAnswer, "RC,R,", 0, -1});
    alarms.clear();
    port->raise(platform::CommPort::EvDsr);
    // 100 ticks are enough for one round of three attempts and well short of the wait after a
    // power-off, so the text cannot come from that wait.
    ASSERT_TRUE(runUntil([&] { return !alarms.isEmpty(); }, 100));
}

INSTANTIATE_TEST_SUITE_P(Ports, ConnectAfterPowerOff, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             // The result becomes part of the test's name, where GoogleTest wants
                             // unique names without blanks.
                             return p.param ? "ModemLines" : "NoModemLines";
                         });

TEST_F(Connect, EveryFifthAttemptRaisesConnectRetry) {
    lmif->setRetry(10);
    sim.addFault(SimFault{SimFault::NoAnswer, "RC,R,", 0, -1});
    QList<int> counts;
    QObject::connect(lmif.get(), &uclLmif::ConnectRetry, [&](qint16 n) { counts << n; });
    bool gaveUp = false;
    QObject::connect(lmif.get(), &uclLmif::AlarmMessage, [&] { gaveUp = true; });
    ASSERT_TRUE(runUntil([&] { return gaveUp; }, 400));
    // The ten attempts raise the signal twice, and it carries the number of the raise, 1 and 2,
    // not the attempts 5 and 10.
    EXPECT_EQ(counts, (QList<int>{1, 2}));
}

TEST_F(Connect, ALineChangeWhileConnectedRestartsTheSequence) {
    ASSERT_TRUE(connectLink());
    int connects = 0;
    QObject::connect(lmif.get(), &uclLmif::OnConnect, [&] { ++connects; });
    sim.clearLog();
    port->raise(platform::CommPort::EvDsr);  // the lines are still present
    // The link is connected already, so the sequence is caught on its way through LinkConnecting;
    // waiting for a connected state alone would prove nothing.
    ASSERT_TRUE(runUntil([&] { return lmif->LinkState() == uclLmif::LinkConnecting; }, 5));
    ASSERT_TRUE(runUntil([&] { return connects == 1; }, 20));
    EXPECT_EQ(sim.requestBodies(), QList<QByteArray>{"RC,R,"});
}

TEST_F(Connect, LosingTheLinesDuringAReadFailsItAtOnce) {
    ASSERT_TRUE(connectLink());
    sim.addFault(SimFault{SimFault::LinkLoss, "XZ,R,"});
    int lost = 0;
    QObject::connect(lmif.get(), &uclLmif::LinkLost, [&] { ++lost; });
    clsInstrument ins;
    // Starts as true so that the false expected below must come from the call.
    bool result = true;
    const int before = ticks;
    tickDuring([&] { result = lmif->GetInstrument(&ins); });
    EXPECT_FALSE(result);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(lmif->LinkState(), uclLmif::LinkNone);
    EXPECT_LT(ticks - before, 5);  // no wait outlasts the link
    // The ROM number was read before XZ,R, broke the link and stays in the object: after a failed
    // read the fields may be partly filled, and the return value has to decide.
    EXPECT_EQ(ins.RomNumber(), 1234);
}

TEST_F(Connect, ARequestWithoutALinkEndsOnTheNextTick) {
    lmif->setStatus(uclLmif::StatusWritePending);
    // The link needs an answer to come up, so a limit of one tick shows that the request fails
    // without running through its time-outs.
    ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusWritePending; }, 1));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed);
}

TEST_F(Connect, SerialLineErrorsFailThePendingRequest) {
    ASSERT_TRUE(connectLink());
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {1001, "Break Signal Found. Date = "},
        {1004, "Flame Error. Date = "},
        {1006, "Port Over Run. Date = "},
        {1008, "Receive Buffer Over Flow. Date = "},
        {1009, "Parity Error. Date = "},
        {1010, "Send Buffer Over Flow. Date = "},
        {1011, "Device Control Memory Error. Date = "},
    };
    for (const Case& c : cases) {
        // Nothing is sent, so no reply can end the pending status, and two ticks are too few for a
        // time-out.
        lmif->setStatus(uclLmif::StatusWritePending);
        port->raise(c.code);
        runUntil([&] { return lmif->Status() != uclLmif::StatusWritePending; }, 2);
        EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed) << c.code;
        bool logged = false;
        // The log grows from case to case, but the texts all differ, so a line from an earlier
        // case cannot satisfy a later one. The date after the text varies, hence the comparison of
        // the start.
        for (const QString& l : logTexts())
            if (l.startsWith(QLatin1String(c.text))) logged = true;
        EXPECT_TRUE(logged) << c.code;
    }
    EXPECT_TRUE(lmif->Connected());  // a failed request leaves the link up
}

TEST_F(Connect, SendOverflowDuringTheConnectSequenceIsIgnored) {
    sim.addFault(SimFault{SimFault::NoAnswer, "RC,R,", 0, -1});
    ASSERT_TRUE(runUntil([&] { return lmif->Status() == uclLmif::StatusReadPending; }, 5));
    ASSERT_EQ(lmif->LinkState(), uclLmif::LinkConnecting);
    port->raise(platform::CommPort::ErTxFull);
    // Two ticks stay well inside the 12 between attempts, so the status seen is still that of the
    // first request.
    runUntil([] { return false; }, 2);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusReadPending);
    for (const QString& l : logTexts()) EXPECT_FALSE(l.startsWith(QLatin1String("Send Buffer")));
}

TEST_F(Connect, NotificationsOfAClosedPortAreIgnored) {
    ASSERT_TRUE(connectLink());
    lmif->setPortOpen(false);
    lmif->setStatus(uclLmif::StatusDone);
    port->raise(1004);
    // The ticker is stopped, so a notification waiting in the event queue needs this pass to
    // arrive; without it the check could succeed too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(lmif->Status(), uclLmif::StatusDone);
}

TEST_F(Connect, APortThatWillNotOpenStaysClosedQuietly) {
    lmif->setPortOpen(false);
    port->setOpenFails(true);
    // The return value is true although the port did not open; PortOpen() is what tells.
    EXPECT_TRUE(lmif->setPortOpen(true));
    EXPECT_FALSE(lmif->PortOpen());
}

TEST_F(Connect, CreationDefaults) {
    zdsim::InstrumentSimulator other;
    // A control of its own, because the fixture has already changed the timer, retries, time-out
    // and port of lmif.
    uclLmif fresh(std::make_unique<zdsim::SimulatedCommPort>(&other), std::make_unique<platform::IrDAPort>());
    EXPECT_EQ(fresh.Status(), 0);
    EXPECT_EQ(fresh.LinkState(), 0);
    EXPECT_EQ(fresh.CommPort(), 4);
    EXPECT_EQ(fresh.Settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_FALSE(fresh.DTREnable());
    EXPECT_FALSE(fresh.RTSEnable());
    EXPECT_TRUE(fresh.TimerEnabled());
    EXPECT_FALSE(fresh.SerialComm());
    // Station requests are found at 49 plus the station number, and the key is hexadecimal:
    // station 17 is 0011.
    EXPECT_EQ(fresh.ReadCommands()[49 + 17].Command, QByteArray("XS,R,0011"));
    int commands = 0;
    for (const auto& e : fresh.ReadCommands()) {
        if (!e.Command.isEmpty()) ++commands;
        // The flag is checked for empty entries as well, while the count takes those with a
        // command.
        EXPECT_EQ(e.Flag, -1);
    }
    EXPECT_EQ(commands, 152);
    fresh.setTimeout(3);
    EXPECT_EQ(fresh.Timeout(), 3);
}

}  // namespace
