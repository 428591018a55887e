// Reading an instrument: the whole read table, the latest calibration, and the identity read alone.

#include <gtest/gtest.h>

#include <utility>

#include "core/clsInstrument.h"
#include "platform/OleDate.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::SimFault;

// Runs the read calls of uclLmif against the simulator and checks both sides: the request bodies
// the simulator logged, and the values that ended up in the model. Every test starts with a
// connected link and an empty request log, so what is counted belongs to the test itself. Calls
// that exchange messages are wrapped in tickDuring and hand their result out through a captured
// variable. Failures are provoked by changing the simulator's stored values or by adding faults,
// and the number of sends then shows whether a reply was accepted, resent or given up.
class ReadInstrument : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectLink());
        sim.clearLog();
    }
    bool get(clsInstrument* obj) {
        bool r = false;
        tickDuring([&] { r = lmif->GetInstrument(obj); });
        return r;
    }
    clsInstrument ins;
};

TEST_F(ReadInstrument, FillsTheModelFromEveryReply) {
    // Both values are set wrong on purpose. The read must replace 9 with the instrument's 5 and
    // lower the user ID flag, which a fresh model could not prove.
    ins.setConfermation(9);
    ins.setChange_UserID(true);
    ASSERT_TRUE(get(&ins));

    // The 24 single requests come first and the 128 station entries after them, 152 in all.
    // XS,R,**** asks for the station ID, while XS,R with a number asks for one entry of the
    // station list.
    QList<QByteArray> expected = {"VP,R,", "XZ,R,", "XS,R,****", "IN,R,", "HC,R,", "AP,R,", "XP,R,", "SD,R,",
                                  "SM,R,", "SC,R,", "XB,R,",     "XW,R,", "XT,R,", "GJ,R,", "A1,R,", "A2,R,",
                                  "HA,R,", "VS,R,", "AT,R,",     "SJ,R,", "SG,R,", "CP,R,", "UQ,R,", "AF,R,"};
    // Entries are addressed by four upper-case hexadecimal digits, so entry 10 is 000A and the
    // last one, 127, is 007F.
    for (int n = 0; n < 128; ++n)
        expected << "XS,R," + QByteArray::number(n, 16).toUpper().rightJustified(4, '0');
    EXPECT_EQ(sim.requestBodies(), expected);

    EXPECT_EQ(ins.RomNumber(), 1234);
    EXPECT_EQ(ins.UserID(), QStringLiteral("USER01"));
    EXPECT_EQ(ins.StationID(), QStringLiteral("STATION-A"));
    EXPECT_EQ(ins.SerialNo(), QStringLiteral("ZD4410-000123"));
    EXPECT_EQ(platform::splitDate(ins.SysDate()), (platform::DateParts{2024, 3, 15, 10, 20, 30}));
    EXPECT_EQ(ins.AlarmMode(), 1);
    EXPECT_EQ(ins.Intervals(), 60);
    EXPECT_EQ(ins.DispCalLimit(), 1);
    EXPECT_EQ(ins.CalCheck(), 0);
    EXPECT_EQ(ins.CalLimit(), 30);
    EXPECT_EQ(ins.Confermation(), 5);
    EXPECT_EQ(ins.LogOverWrite(), 1);
    EXPECT_EQ(ins.LcdBackLight(), 10);
    EXPECT_EQ(ins.GasName(0), QStringLiteral("HC"));
    EXPECT_TRUE(ins.GasEnabled(0));
    EXPECT_FLOAT_EQ(ins.GasFullScale(0), 100.0f);
    EXPECT_FLOAT_EQ(ins.GasDesit(0), 0.5f);
    EXPECT_EQ(ins.GasPoint(0), 1);
    EXPECT_EQ(ins.GasUnit(0), QStringLiteral("%LEL"));
    EXPECT_EQ(ins.GasPoint(3), 0);
    EXPECT_FALSE(ins.GasEnabled(4));
    EXPECT_FLOAT_EQ(ins.Warning(0), 10.0f);
    EXPECT_FLOAT_EQ(ins.Warning(3), 25.0f);
    // The fifth gas is not enabled, and its level reads as -101, the same value that settings
    // never read keep.
    EXPECT_FLOAT_EQ(ins.Warning(4), -101.0f);
    EXPECT_FLOAT_EQ(ins.Alarm(1), 23.5f);
    EXPECT_EQ(ins.AnalogValue(0), 0x123);
    EXPECT_FLOAT_EQ(ins.AdrealValue(), 10.0f);
    EXPECT_EQ(ins.SUM(), QStringLiteral("A5C3"));
    EXPECT_EQ(ins.AlarmO2(), 1);
    EXPECT_EQ(ins.AutoZero(), 1);
    EXPECT_EQ(ins.DemandZero(), 0);
    EXPECT_EQ(ins.FlowLevel(), 0x123);
    EXPECT_EQ(ins.autoBackLight(), 1);
    EXPECT_EQ(ins.AlarmOnOff(), 1);
    EXPECT_EQ(ins.StationList(0), QStringLiteral("ST000           "));
    EXPECT_EQ(ins.StationList(127), QStringLiteral("ST127           "));
    // The read fills entries 0 to 127. Index 128 lies past them and still shows sixteen dashes.
    EXPECT_EQ(ins.StationList(128), QString(16, QLatin1Char('-')));
    // What the table does not read keeps its cleared value.
    EXPECT_FLOAT_EQ(ins.Stel(2), -101.0f);
    EXPECT_FLOAT_EQ(ins.Twa(2), -101.0f);
    EXPECT_FLOAT_EQ(ins.AutoCalib(0), -101.0f);
    // Every setting read is unflagged.
    EXPECT_FALSE(ins.Change_UserID());
    EXPECT_FALSE(ins.Change_Interval());
    EXPECT_FALSE(ins.Change_Warn(0));
    EXPECT_FALSE(ins.Change_GasEnable(0));
    EXPECT_FALSE(ins.Change_StationList(127));
}

TEST_F(ReadInstrument, LatestCalibration) {
    ASSERT_TRUE(get(&ins));
    bool r = false;
    tickDuring([&] { r = lmif->GetLatestHistory(&ins); });
    ASSERT_TRUE(r);
    // The calibration record has its own request, which is not part of the read table above.
    EXPECT_EQ(sim.requestBodies().last(), QByteArray("SO,R,"));
    EXPECT_EQ(platform::splitDate(ins.CalibDate(0)), (platform::DateParts{2024, 3, 1, 10, 15, 0}));
    EXPECT_FLOAT_EQ(ins.CalibBefore(2), 25.1f);
    EXPECT_FLOAT_EQ(ins.CalibAfter(3), 99.0f);
    EXPECT_FLOAT_EQ(ins.CalibAfter(4), -101.0f);

    // A fifth field of 21 characters is rejected until the resends are used up.
    sim.setValue("SO", sim.value("SO").chopped(1));
    sim.clearLog();
    tickDuring([&] { r = lmif->GetLatestHistory(&ins); });
    EXPECT_FALSE(r);
    // Giving up on a reply must bring the link back to ready, or the next request could not start.
    EXPECT_EQ(lmif->Status(), uclLmif::StatusReady);
    // One send and three resends.
    EXPECT_EQ(countSent("SO,R,"), 4);
}

TEST_F(ReadInstrument, AnImpossibleClockStopsTheReadAfterTheIdentity) {
    sim.setClockField("151301123015");
    EXPECT_FALSE(get(&ins));
    EXPECT_EQ(ins.FailLine(), QStringLiteral("HC,R"));
    // IN comes before HC in the read table, so the serial number is already in the model when the
    // clock is refused. AP, the next request after HC, is never sent.
    EXPECT_EQ(ins.SerialNo(), QStringLiteral("ZD4410-000123"));
    EXPECT_EQ(countSent("HC,R,"), 4);
    EXPECT_EQ(countSent("AP,R,"), 0);
}

// The identity a download files under, read alone: the serial number, then the user ID and the station
// ID by their own read commands, none of it into the model the pages show; a reply not had or refused
// makes the read fail, and nothing is sent after it.
TEST_F(ReadInstrument, TheIdentityReadAloneLeavesTheModelShownAsItWas) {
    // Setting the user ID also raises its change flag. The test checks at the end that neither the
    // text nor the flag was touched by the identity read.
    ins.setUserID(QStringLiteral("OPERATOR"));
    lmif->setInstrument(&ins);
    QString serialNo, userId, stationId;
    tickDuring([&] {
        EXPECT_TRUE(lmif->GetSerialNo(&serialNo));
        EXPECT_TRUE(lmif->GetIds(&userId, &stationId));
    });
    EXPECT_EQ(sim.requestBodies(), (QList<QByteArray>{"IN,R,", "XZ,R,", "XS,R,****"}));
    EXPECT_EQ(serialNo, QStringLiteral("ZD4410-000123"));
    EXPECT_EQ(userId, QStringLiteral("USER01"));
    EXPECT_EQ(stationId, QStringLiteral("STATION-A"));
    EXPECT_EQ(lmif->Instrument(), &ins);
    EXPECT_EQ(ins.UserID(), QStringLiteral("OPERATOR"));
    EXPECT_TRUE(ins.Change_UserID());

    // In the first three cases the user ID fails. In the last one it is read correctly and only
    // the station ID fails, which shows that the user ID is not handed out until both replies are
    // in.
    const std::pair<SimFault, QByteArray> faults[] = {
        {SimFault{SimFault::NoAnswer}, "XZ,R,"},
        {SimFault{SimFault::BadReply}, "XZ,R,"},
        {SimFault{SimFault::StatusOnly}, "XZ,R,"},
        {SimFault{SimFault::BadReply}, "XS,R,****"},
    };
    // Each pair is copied, because the fault is completed below while the table is const.
    for (auto [fault, at] : faults) {
        SCOPED_TRACE(at.constData());
        sim.clearLog();
        sim.clearFaults();
        fault.match = at;
        // A count of -1 keeps the fault in force for every matching send, so the resends fail as
        // well.
        fault.count = -1;
        sim.addFault(fault);
        userId = stationId = QStringLiteral("kept");
        tickDuring([&] { EXPECT_FALSE(lmif->GetIds(&userId, &stationId)); });
        EXPECT_EQ(countSent(at), 4) << "sent, then resent as often as Retry";
        // A failed user ID ends the call before the station ID is requested, hence 0. Otherwise
        // the station request itself is sent four times.
        EXPECT_EQ(countSent("XS,R,****"), at == "XZ,R," ? 0 : 4);
        EXPECT_EQ(userId, QStringLiteral("kept"));
        EXPECT_EQ(lmif->Instrument(), &ins);
    }
}

TEST_F(ReadInstrument, NoObjectNoRequest) {
    clsInstrument other;
    lmif->setInstrument(&other);
    // The two calls treat null differently. GetInstrument refuses it and keeps the current model,
    // while GetLatestHistory also returns false but leaves the current model null.
    EXPECT_FALSE(lmif->GetInstrument(nullptr));
    EXPECT_EQ(lmif->Instrument(), &other);
    EXPECT_TRUE(sim.requestBodies().isEmpty());
    EXPECT_FALSE(lmif->GetLatestHistory(nullptr));
    EXPECT_EQ(lmif->Instrument(), nullptr);
}

TEST_F(ReadInstrument, SplitRepliesAndNoiseStillReadEverything) {
    // Each fault strikes once. The split reply is put together again, the noise line costs one
    // resend, so entry 0040 is sent twice, and the late reply is still accepted, so 0041 is sent
    // once.
    sim.addFault(SimFault{SimFault::SplitReply, "GJ,R,", 0, 1, 7, 100});
    sim.addFault(SimFault{SimFault::NoiseLine, "XS,R,0040", 0, 1});
    sim.addFault(SimFault{SimFault::LateReply, "XS,R,0041", 0, 1, 0, 500});
    ASSERT_TRUE(get(&ins));
    EXPECT_EQ(ins.GasName(2), QStringLiteral("H2S"));
    EXPECT_EQ(countSent("XS,R,0040"), 2);
    EXPECT_EQ(countSent("XS,R,0041"), 1);
    // Entry 0x41 is 65 in decimal, which is the number in the station's name.
    EXPECT_EQ(ins.StationList(0x41), QStringLiteral("ST065           "));
}

}  // namespace
