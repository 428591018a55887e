// Replies damaged on the line: a changed, lost or checksum byte, noise lines that arrive together
// with the start of a reply, replies handed over in small pieces, and the late answers that
// resends bring. Nothing damaged is ever taken, and no late answer stands in for another.

#include <gtest/gtest.h>

#include "core/clsInstrument.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::InstrumentSimulator;
using zdsim::SimFault;

// What a read of the instrument left in the model, as one text, for whole comparisons.
std::string reading(const clsInstrument& i) {
    QStringList out = {i.SerialNo(),
                       i.UserID(),
                       i.StationID(),
                       i.SUM(),
                       i.SpecType(),
                       QString::number(i.RomNumber()),
                       QString::number(i.SysDate(), 'f', 8),
                       QString::number(i.AlarmMode()),
                       QString::number(i.Intervals()),
                       QString::number(i.CalLimit()),
                       QString::number(i.Confermation()),
                       QString::number(i.FlowLevel())};
    for (int n = 0; n < 128; ++n) out << i.StationList(n);
    for (int g = 0; g < 5; ++g)
        out << i.GasName(g) << QString::number(i.GasFullScale(g)) << i.GasUnit(g)
            << QString::number(i.Warning(g)) << QString::number(i.Alarm(g))
            << QString::number(i.CalibDate(g), 'f', 8) << QString::number(i.CalibBefore(g))
            << QString::number(i.CalibAfter(g));
    return out.join(QLatin1Char('|')).toStdString();
}

class DamagedLine : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectLink());
        sim.clearLog();
    }
    // The instrument read and its latest calibration, as the download does them.
    bool readAll(clsInstrument& ins) {
        bool ok = false;
        tickDuring([&] { ok = lmif->GetInstrument(&ins) && lmif->GetLatestHistory(&ins); });
        return ok;
    }
    std::string cleanReading() {
        clsInstrument clean;
        EXPECT_TRUE(readAll(clean));
        sim.clearLog();
        return reading(clean);
    }
    int countLog(const QString& text) const { return int(logTexts().filter(text).size()); }
    QByteArray readFile(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// ---- damaged replies -------------------------------------------------------------------------

TEST_F(DamagedLine, ADamagedReplyIsAskedForAgainAndTheReadIsExact) {
    const std::string expected = cleanReading();
    struct Case {
        SimFault::Kind kind;
        QByteArray match;
    };
    const Case cases[] = {
        {SimFault::FlippedBit, "XS,R,0002"},   // a station name one bit off
        {SimFault::DroppedByte, "XS,R,0023"},  // a station name a byte short
        {SimFault::FlippedBit, "SO,R,"},       // the latest calibration
        {SimFault::BadChecksum, "HC,R,"},      // the data right, the checksum not
        {SimFault::DroppedByte, "VP,R,"},
    };
    for (const Case& c : cases) {
        sim.clearLog();
        sim.clearFaults();
        sim.addFault(SimFault{c.kind, c.match, 0, 1});
        const int errorsBefore = countLog(QStringLiteral("<<< Checksum error >>>"));
        clsInstrument ins;
        EXPECT_TRUE(readAll(ins)) << c.match.constData();
        EXPECT_EQ(reading(ins), expected) << c.match.constData();
        EXPECT_EQ(countSent(c.match), 2) << c.match.constData();
        EXPECT_EQ(countLog(QStringLiteral("<<< Checksum error >>>")), errorsBefore + 1)
            << c.match.constData();
    }
}

TEST_F(DamagedLine, AReplyDamagedEveryTimeFailsTheReadAndNothingOfItIsTaken) {
    sim.addFault(SimFault{SimFault::FlippedBit, "XS,R,0002", 0, -1});
    clsInstrument ins;
    bool ok = true;
    tickDuring([&] { ok = lmif->GetInstrument(&ins); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed);
    EXPECT_EQ(countSent("XS,R,0002"), 1 + 3);  // the request and its three resends
    EXPECT_EQ(countSent("XS,R,0003"), 0);
    EXPECT_EQ(ins.StationList(1), QStringLiteral("ST001           "));
    EXPECT_EQ(ins.StationList(2), QString(16, QLatin1Char('-')));  // as cleared: never read
    EXPECT_EQ(ins.StationList(3), QString(16, QLatin1Char('-')));
    EXPECT_EQ(countLog(QStringLiteral("<<< Checksum error >>>")), 4);
    EXPECT_FALSE(lmif->LastReply().contains("0002,")) << lmif->LastReply().constData();
}

TEST_F(DamagedLine, ADamagedFrameOfALongReplyIsAskedForAgainByItself) {
    sim.setReplyFrames("HA", 3);
    // The second frame of three is damaged once: the request is not sent again, the frame is.
    sim.addFault(SimFault{SimFault::FlippedBit, "HA,R,", 1, 1});
    clsInstrument ins;
    lmif->setInstrument(&ins);
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("HA,R,", uclLmif::EOT), true);
    ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusReadPending; }, 200));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusDone);
    EXPECT_EQ(countSent("HA,R,"), 1);
    EXPECT_EQ(sim.continuations(),
              (QList<QByteArray>{"HA,R,\x06", QByteArray("HA,R,\x15"), QByteArray("HA,R,\x06")}));
    EXPECT_EQ(ins.AnalogValue(3), 0x0ABC);
    EXPECT_FLOAT_EQ(ins.AdrealValue(), 10.0f);
}

TEST_F(DamagedLine, ADamagedAnswerToAnEraseNeverStartsItAgain) {
    sim.addFault(SimFault{SimFault::BadChecksum, "XC,W,", 0, 1});
    bool result = true;
    tickDuring([&] { result = lmif->BodyDataClear(); });
    EXPECT_FALSE(result);
    EXPECT_EQ(countSent("XC,W,"), 1);
    EXPECT_EQ(countSent("XC,C,"), 0);
    EXPECT_EQ(countLog(QStringLiteral("<<< Checksum error >>>")), 1);
}

// ---- noise, pieces and late answers ----------------------------------------------------------

TEST_F(DamagedLine, TheStartOfAReplyInThePieceThatEndsANoiseLineIsKept) {
    // Pieces of five bytes: one of them is "#", CR, STX, "00".
    sim.setLineChunks(5);
    sim.addFault(SimFault{SimFault::NoiseBefore, "VP,R,", 0, 1});
    clsInstrument ins;
    lmif->setInstrument(&ins);
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("VP,R,", uclLmif::EOT), true);
    ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusReadPending; }, 100));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusDone);
    EXPECT_EQ(ins.RomNumber(), 1234);
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("R : [STX]0001VP,R,[ACK]1234[ETX]1A[EOT]")))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("Format error")).size(), 0);
    EXPECT_EQ(countSent("VP,R,"), 2);  // the noise asks for the reply again, as a lost reply does

    // The answer to that second copy comes while the next request waits: it is dropped, the wait
    // goes on, and nothing is sent again.
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("XZ,R,", uclLmif::EOT), true);
    ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusReadPending; }, 100));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusDone);
    EXPECT_EQ(ins.UserID(), QStringLiteral("USER01"));
    EXPECT_EQ(countSent("XZ,R,"), 1);
    EXPECT_EQ(countLog(QStringLiteral("<<< Reply to another request dropped >>>")), 1);
}

TEST_F(DamagedLine, ALateAnswerForAnotherStationDoesNotCompleteTheRequest) {
    // Every station name has one head; the key tells the answers apart.
    clsInstrument ins;
    lmif->setInstrument(&ins);
    sim.addFault(SimFault{SimFault::NoAnswer, "XS,R,0006"});
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("XS,R,0006", uclLmif::EOT), true);
    port->inject(
        InstrumentSimulator::frame("XS,R,\x06"
                                   "0005,LATE            ",
                                   uclLmif::EOT));
    const QString dropped = QStringLiteral("<<< Reply to another request dropped >>>");
    EXPECT_TRUE(runUntil([&] { return countLog(dropped) == 1; }, 5));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusReadPending);
    EXPECT_EQ(ins.StationList(5), QString(16, QLatin1Char('-')));
    port->inject(
        InstrumentSimulator::frame("XS,R,\x06"
                                   "0006,RIGHT           ",
                                   uclLmif::EOT));
    ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusReadPending; }, 5));
    EXPECT_EQ(lmif->Status(), uclLmif::StatusDone);
    EXPECT_EQ(ins.StationList(6), QStringLiteral("RIGHT           "));
    EXPECT_EQ(countSent("XS,R,0006"), 1);
}

TEST_F(DamagedLine, NoiseBeforeEveryFourthReplyInPiecesReadsAndDownloadsExactly) {
    const std::string expected = cleanReading();
    sim.fillFullInstrument(5);
    sim.setLineChunks(5);
    sim.addFault(SimFault{SimFault::NoiseBefore, "", 0, -1, 4, 0, 4});
    clsInstrument ins;
    EXPECT_TRUE(readAll(ins)) << logTexts().join('\n').toStdString();
    EXPECT_EQ(reading(ins), expected);
    EXPECT_EQ(countLog(QStringLiteral("Format error")), 0);

    const QString image = dir.filePath(QStringLiteral("ZD4410.DAT"));
    bool ok = false;
    tickDuring([&] { ok = lmif->GetFastBinDump(image); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(readFile(image) == sim.image());
}

TEST_F(DamagedLine, ALateAnswerInFrontOfABlockIsNotTakenForTheBlock) {
    sim.fillImageWithPattern(3);
    // Pieces two ticks apart: the late answer is still arriving when the block is asked for.
    sim.setLineChunks(5, 200);
    sim.addFault(SimFault{SimFault::NoiseBefore, "VP,R,", 0, 1});
    clsInstrument ins;
    lmif->setInstrument(&ins);
    lmif->setStatus(uclLmif::StatusReadPending);
    lmif->DataSend(uclLmif::BuildFrame("VP,R,", uclLmif::EOT), true);
    ASSERT_TRUE(runUntil([&] { return lmif->Status() != uclLmif::StatusReadPending; }, 200));
    ASSERT_EQ(lmif->Status(), uclLmif::StatusDone);
    ASSERT_EQ(countSent("VP,R,"), 2);
    // The start of the second answer is here, its end is not.
    ASSERT_TRUE(runUntil([&] { return lmif->RxBuffer().startsWith(uclLmif::STX); }, 20));

    const QString image = dir.filePath(QStringLiteral("ZD4410.DAT"));
    bool ok = false;
    tickDuring([&] { ok = lmif->GetBinDump(image, 0, 3); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(readFile(image).left(4 * 512) == sim.image().left(4 * 512));
    EXPECT_EQ(countLog(QStringLiteral("<<< Reply to another request dropped >>>")), 1)
        << logTexts().join('\n').toStdString();
}

}  // namespace
