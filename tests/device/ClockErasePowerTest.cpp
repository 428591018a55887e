// Setting the clock, erasing the logs and switching the instrument off.

#include <gtest/gtest.h>

#include "platform/OleDate.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::SimFault;

// Runs the operations that set the clock, erase the data and switch the instrument off, and
// compares the requests the simulator received with the state it ended in. SetUp connects and then
// clears the simulator's log, so the RC,R, of the connect sequence is missing from the request
// lists compared below. The operations wait for their answers, so run() keeps the ticker going
// around them and hands back their result.
class ClockErasePower : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectLink());
        sim.clearLog();
    }
    template <typename F>
    bool run(F f) {
        bool r = false;
        tickDuring([&] { r = f(); });
        return r;
    }
};

TEST_F(ClockErasePower, SetDateTimeSendsTheClock) {
    lmif->setCancel(true);  // left over from a cancelled download
    ASSERT_TRUE(run([&] { return lmif->SetDateTime(platform::makeDate(2016, 1, 1, 12, 34, 56)); }));
    // The body carries year, month, day, hour, minute and second, two digits each: 2016-01-01
    // 12:34:56 becomes 160101123456.
    EXPECT_EQ(sim.requestBodies(), QList<QByteArray>{"HC,W,160101123456"});
    EXPECT_EQ(sim.clock(), QDateTime(QDate(2016, 1, 1), QTime(12, 34, 56)));
}

TEST_F(ClockErasePower, AClockEchoThatDiffersFails) {
    sim.addFault(SimFault{SimFault::WrongEcho, "HC,W,", 0, -1});
    EXPECT_FALSE(run([&] { return lmif->SetDateTime(platform::makeDate(2016, 1, 1, 12, 34, 56)); }));
    // One request and the three resends that setRetry(3) in the fixture allows.
    EXPECT_EQ(countSent("HC,W,160101123456"), 4);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("<<< Response error >>>")));
}

TEST_F(ClockErasePower, EraseIsPolledUntilTheInstrumentIsDone) {
    sim.fillImageWithPattern();
    sim.setEraseChecks(3);
    ASSERT_TRUE(run([&] { return lmif->BodyDataClear(); }));
    // Three checks find the erase still running and the fourth finds it done, so XC,C, follows the
    // one XC,W, four times.
    EXPECT_EQ(sim.requestBodies(), (QList<QByteArray>{"XC,W,", "XC,C,", "XC,C,", "XC,C,", "XC,C,"}));
    EXPECT_EQ(sim.eraseCount(), 1);
    EXPECT_EQ(sim.image(), QByteArray(zdsim::kImageSize, char(0xFF)));
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("--- Data Remove Start Sequence---")));
    EXPECT_TRUE(log.contains(QStringLiteral("--- Data Remove Finished---.")));
}

TEST_F(ClockErasePower, ThePollDelayPausesBetweenChecks) {
    modMain::ClearPollDelay = 5;
    sim.setEraseChecks(2);
    QList<int> checksAt;
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] {
        // A check is noted once per tick. On the empty list value(-1, -1) gives -1, which no tick
        // count equals, so the first check is taken too.
        if (lmif->LastFrame().contains("XC,C,") && checksAt.value(checksAt.size() - 1, -1) != ticks)
            checksAt << ticks;
    });
    ASSERT_TRUE(run([&] { return lmif->BodyDataClear(); }));
    ASSERT_EQ(checksAt.size(), 3);
    EXPECT_GE(checksAt[1] - checksAt[0], 5);
    EXPECT_GE(checksAt[2] - checksAt[1], 5);
}

TEST_F(ClockErasePower, AFailedCheckEndsTheErase) {
    sim.setEraseChecks(100);
    sim.addFault(SimFault{SimFault::NoAnswer, "XC,C,", 2, -1});
    EXPECT_FALSE(run([&] { return lmif->BodyDataClear(); }));
    // The fault lets two checks through and silences the rest: two answered, then the third with
    // its three resends, six in all.
    EXPECT_EQ(countSent("XC,C,"), 2 + 4);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("--- Data Remove Failed---.")));
}

TEST_F(ClockErasePower, PowerOffClosesThePortsAndDropsTheLinkAfterFiftyTicks) {
    const int start = ticks;
    ASSERT_TRUE(run([&] { return lmif->BodyPowerOff(); }));
    EXPECT_GE(ticks - start, 50);
    // The fifty ticks are the wait itself; the margin up to 60 leaves room for the request and its
    // answer.
    EXPECT_LT(ticks - start, 60);
    EXPECT_EQ(sim.requestBodies(), QList<QByteArray>{"RO,W,"});
    EXPECT_TRUE(sim.poweredOff());
    EXPECT_FALSE(lmif->PortOpen());
    EXPECT_FALSE(lmif->Connected());
    EXPECT_EQ(lmif->LinkState(), uclLmif::LinkNone);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusIdle);
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("---Auto Power OFF Start Sequence---.")));
    EXPECT_EQ(log.filter(QStringLiteral("---Auto Power OFF Finished---.")).size(), 1);
}

TEST_F(ClockErasePower, PowerOffSucceedsEvenWithoutAnAnswer) {
    sim.addFault(SimFault{SimFault::NoAnswer, "RO,W,", 0, -1});
    ASSERT_TRUE(run([&] { return lmif->BodyPowerOff(); }));
    // All four sends go unanswered, yet the result is true and the port is closed: success here
    // does not prove that the instrument is off.
    EXPECT_EQ(countSent("RO,W,"), 4);
    EXPECT_FALSE(lmif->PortOpen());
}

// The instrument switches off as it takes the command; only its reply is lost on the way back, so
// the resends find it silent.
TEST_F(ClockErasePower, PowerOffWhoseReplyIsLostSwitchesTheInstrumentOff) {
    sim.addFault(SimFault{SimFault::ReplyLost, "RO,W,", 0, -1});
    ASSERT_TRUE(run([&] { return lmif->BodyPowerOff(); }));
    EXPECT_TRUE(sim.poweredOff());
    EXPECT_EQ(countSent("RO,W,"), 4);
    EXPECT_FALSE(lmif->PortOpen());
}

}  // namespace
