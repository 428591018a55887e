// Time-outs, resends, noise, rejected and split replies, continuation frames and cancel.

#include <gtest/gtest.h>

#include "core/clsInstrument.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::InstrumentSimulator;
using zdsim::SimFault;

// Drives requests through the link layer against the simulated instrument and checks what is sent,
// when, and how the request ends. SetUp connects the link, empties the simulator's log so that
// countSent starts from zero, and attaches an instrument model for parsed values. A test then
// plants a fault for one command, sends that command and lets ticks pass until the status leaves
// its pending value. The ticks stand for time, so the time-outs are checked as exact tick counts.
class LinkLayer : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectLink());
        sim.clearLog();
        lmif->setInstrument(&ins);
    }
    // One read request through the calling protocol.
    bool read(const QByteArray& body) {
        // The status has to be pending before the frame goes out, because the loop below stops as
        // soon as it is anything else. The limit of 1000 ticks leaves room for four time-outs of
        // 31 ticks.
        lmif->setStatus(uclLmif::StatusReadPending);
        lmif->DataSend(uclLmif::BuildFrame(body, uclLmif::EOT), true);
        runUntil([&] { return lmif->Status() != uclLmif::StatusReadPending; }, 1000);
        return lmif->Status() == uclLmif::StatusDone;
    }
    static QByteArray reply(const QByteArray& body, char trailer = uclLmif::EOT) {
        return InstrumentSimulator::frame(body, trailer);
    }
    clsInstrument ins;
};

TEST_F(LinkLayer, AnUnansweredReadIsSentFourTimesThreeSecondsApartThenFails) {
    // The last value is how often the fault strikes; -1 keeps it in force for the resends too.
    sim.addFault(SimFault{SimFault::NoAnswer, "VP,R,", 0, -1});
    QList<int> sentAt;
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] { sentAt << ticks; });
    // Raised beforehand so that the check at the end proves the failure clears it.
    modMain::ReceiveFlag = true;
    const int start = ticks;
    EXPECT_FALSE(read("VP,R,"));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed);
    EXPECT_EQ(countSent("VP,R,"), 4);
    ASSERT_EQ(sentAt.size(), 4);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(sentAt[i] - sentAt[i - 1], 31);  // 3 s of ticks, then the resend
    // Four sends, each followed by 31 ticks of waiting: 4 x 31 = 124.
    EXPECT_EQ(ticks - start, 124);
    EXPECT_FALSE(modMain::ReceiveFlag);
}

TEST_F(LinkLayer, TheFourActionCommandsAreNeverSentTwice) {
    for (const QByteArray& body :
         {QByteArray("UX,W,"), QByteArray("XC,W,"), QByteArray("SZ,W,"), QByteArray("S1,W,")}) {
        sim.clearLog();
        sim.addFault(SimFault{SimFault::NoAnswer, body, 0, -1});
        lmif->setStatus(uclLmif::StatusWritePending);
        lmif->DataSend(uclLmif::BuildFrame(body, uclLmif::EOT), true);
        const int start = ticks;
        ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusWritePending; }));
        EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed) << body.constData();
        EXPECT_EQ(countSent(body), 1) << body.constData();
        // 31 ticks for the one time-out plus 3 for the resends that are skipped gives 34.
        EXPECT_EQ(ticks - start, 34) << body.constData();  // the time-out, then one tick per unused resend
    }
}

TEST_F(LinkLayer, TheFourActionCommandsAreNotResentOnANoiseLine) {
    for (const QByteArray& body :
         {QByteArray("UX,W,"), QByteArray("XC,W,"), QByteArray("SZ,W,"), QByteArray("S1,W,")}) {
        sim.clearLog();
        sim.addFault(SimFault{SimFault::NoiseLine, body, 0, -1});
        lmif->setStatus(uclLmif::StatusWritePending);
        lmif->DataSend(uclLmif::BuildFrame(body, uclLmif::EOT), true);
        ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusWritePending; }));
        EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed) << body.constData();
        EXPECT_EQ(countSent(body), 1) << body.constData();
        // The noise must leave the buffer, or it would stand in front of the next reply.
        EXPECT_TRUE(lmif->RxBuffer().isEmpty()) << body.constData();
    }
}

TEST_F(LinkLayer, ARejectedEraseStartIsNotResent) {
    sim.addFault(SimFault{SimFault::BadReply, "XC,W,"});
    // Starts as true so that the false checked below must come from the call.
    bool result = true;
    tickDuring([&] { result = lmif->BodyDataClear(); });
    EXPECT_FALSE(result);
    EXPECT_EQ(countSent("XC,W,"), 1);
    // XC,C asks whether the erase is done, so it must not follow a start that was refused.
    EXPECT_EQ(countSent("XC,C,"), 0);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("<<< Response error >>>")));
    EXPECT_TRUE(logTexts().contains(QStringLiteral("--- Data Remove Failed---.")));
}

TEST_F(LinkLayer, NoiseLinesAreResentAndTheSecondRaisesConnectRetry) {
    sim.addFault(SimFault{SimFault::NoiseLine, "VP,R,", 0, 2});
    QList<int> retries;
    QObject::connect(lmif.get(), &uclLmif::ConnectRetry, [&](qint16 n) { retries << n; });
    EXPECT_TRUE(read("VP,R,"));
    EXPECT_EQ(countSent("VP,R,"), 3);
    // Two noise lines cause two resends, but the signal comes once, with the count 2; the first
    // noise line raises nothing.
    EXPECT_EQ(retries, QList<int>{2});
    EXPECT_EQ(ins.RomNumber(), 1234);
}

TEST_F(LinkLayer, NoiseAfterTheResendsAreUsedUpFailsAndIsDropped) {
    sim.addFault(SimFault{SimFault::NoiseLine, "VP,R,", 0, -1});
    EXPECT_FALSE(read("VP,R,"));
    // One send and three resends; the noise that answers the last one is discarded and the request
    // fails.
    EXPECT_EQ(countSent("VP,R,"), 4);
    EXPECT_TRUE(lmif->RxBuffer().isEmpty());
}

TEST_F(LinkLayer, ARejectedReplyIsAnsweredByAResend) {
    sim.addFault(SimFault{SimFault::BadReply, "VP,R,", 0, 1});
    EXPECT_TRUE(read("VP,R,"));
    EXPECT_EQ(countSent("VP,R,"), 2);
    // The single fault is used up by now, and the cleared log lets the second count start from
    // zero.
    sim.clearLog();
    sim.addFault(SimFault{SimFault::BadReply, "VP,R,", 0, -1});
    EXPECT_FALSE(read("VP,R,"));
    EXPECT_EQ(countSent("VP,R,"), 4);
}

TEST_F(LinkLayer, ASplitReplyHoldingACarriageReturnIsNotLost) {
    sim.setValue("VS", "A5C3\r");
    sim.addFault(SimFault{SimFault::SplitReply, "VS,R,", 0, 1, 3, 100});
    EXPECT_TRUE(read("VS,R,"));
    EXPECT_EQ(countSent("VS,R,"), 1);
    EXPECT_EQ(ins.SUM(), QStringLiteral("A5C3"));
    // The expected frame gets its checksum while it still holds the carriage return, and the comma
    // is put in afterwards. LastReply thus shows the changed text with the checksum of the
    // original.
    EXPECT_EQ(lmif->LastReply(), reply(QByteArray("VS,R,\x06") + "A5C3\r").replace(char(0x0D), ','));
}

TEST_F(LinkLayer, TwoFramesInOneDeliveryAreBothProcessed) {
    // The request goes out unanswered; two answers to it then come in one delivery.
    sim.addFault(SimFault{SimFault::NoAnswer, "VP,R,"});
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("VP,R,", uclLmif::EOT), true);
    // The literals are split after \x06 because a hexadecimal escape takes in the hex digits that
    // follow it, here the 77.
    port->inject(reply("VP,R,\x06"
                       "77") +
                 reply("VP,R,\x06"
                       "78"));
    int notifications = 0;
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] { ++notifications; });
    runUntil([&] { return lmif->Status() == uclLmif::StatusDone; }, 5);
    // The frames are handled in order of arrival, so the value of the second one, 78, is what
    // remains.
    EXPECT_EQ(ins.RomNumber(), 78);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(logTexts().filter(QStringLiteral("R : [STX]0001VP,R,[ACK]7")).size(), 2);
}

TEST_F(LinkLayer, MultiFrameRepliesAreAcknowledgedFrameByFrame) {
    sim.setReplyFrames("HA", 3);
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("HA,R,", uclLmif::EOT), true);
    ASSERT_TRUE(runUntil([&] { return lmif->Status() == uclLmif::StatusDone; }, 50));
    // Three reply frames need two acknowledgements, since the last frame ends the reply. They are
    // not resends, so the retry counter stays at 0.
    EXPECT_EQ(sim.continuations(), (QList<QByteArray>{"HA,R,\x06", "HA,R,\x06"}));
    const QByteArray ack = QByteArray(
        "\x02"
        "0001HA,R,\x06\x03");
    EXPECT_EQ(port->written().count(ack + uclLmif::Checksum(ack) + char(0x17)), 2);
    EXPECT_EQ(lmif->RetryCounter(), 0);
    EXPECT_EQ(ins.AnalogValue(3), 0x0ABC);
    EXPECT_FLOAT_EQ(ins.AdrealValue(), 10.0f);
}

TEST_F(LinkLayer, ARejectedContinuationFrameIsAnsweredWithNak) {
    // Outside a read or write, a rejected frame asks for the same frame again.
    lmif->setStatus(uclLmif::StatusDone);
    port->inject(
        reply("ZZ,R,\x06"
              "1",
              uclLmif::ETB));
    // The empty check must come first, as last() may not be called on an empty list. The trailer
    // 0x17 tells an answer to a continuation frame from a request, which ends in EOT.
    runUntil([&] { return !port->written().isEmpty() && port->written().last().endsWith(char(0x17)); }, 5);
    const QByteArray last = port->written().last();
    EXPECT_TRUE(last.contains(QByteArray("\x15\x03"))) << last.toHex().constData();
}

TEST_F(LinkLayer, ACancelEndsThePendingReadAtTheNextReply) {
    // The cancel is set while the request for station 5 is the latest frame. Station 4 is
    // therefore already stored, while station 5 keeps the 16 dashes of an unread entry.
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] {
        if (lmif->LastFrame().contains("XS,R,0005")) lmif->setCancel(true);
    });
    bool result = true;
    tickDuring([&] { result = lmif->GetInstrument(&ins); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(lmif->Cancel()) << logTexts().join('\n').toStdString();
    EXPECT_EQ(lmif->Status(), uclLmif::StatusCancelled);
    EXPECT_EQ(ins.StationList(4), QStringLiteral("ST004           "));
    EXPECT_EQ(ins.StationList(5), QString(16, QLatin1Char('-')));
    // The cancelled request then runs out its time-out: 8 becomes 2.
    runUntil([&] { return lmif->Status() == uclLmif::StatusReady; }, 200);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusReady);
}

}  // namespace
