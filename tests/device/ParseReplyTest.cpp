// The reply parser: checks, field rules and the instrument fields it fills.

#include <gtest/gtest.h>

#include "core/clsInstrument.h"
#include "platform/CodePage.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::InstrumentSimulator;

// Feeds single reply frames straight to the parser and checks its result, the instrument fields
// and the log. The parse helper wraps a body in a complete frame, so a test states just the
// command, the status character and the data. The parser fills the instrument model attached in
// SetUp and clears the change flag of a field it has read. A false result does not mean that
// nothing was stored: several replies keep the fields that could be read.
class ParseReply : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        lmif->setInstrument(&ins);
    }
    bool parse(const QByteArray& body, char trailer = uclLmif::EOT) {
        QByteArray f = InstrumentSimulator::frame(body, trailer);
        return lmif->ParseReply(f);
    }
    bool logged(const QString& text) const { return logTexts().contains(text); }
    clsInstrument ins;
};

TEST_F(ParseReply, ClosingCommandNeedsAck) {
    QByteArray f = InstrumentSimulator::frame("DW,W,\x06", uclLmif::EOT);
    // Start byte 1, number 4, body 6, end byte 1, checksum 2 and trailer 1 make 15 bytes.
    ASSERT_EQ(f.size(), 15);
    EXPECT_TRUE(lmif->ParseReply(f));
    EXPECT_FALSE(parse("DW,W,\x1A"));
    EXPECT_TRUE(logged(QStringLiteral("<<< Response error >>>")));
}

TEST_F(ParseReply, ShortFrameIsAFormatError) {
    // This body lacks the last comma and the status character, so the frame has 13 bytes, two
    // fewer than the shortest closing reply above.
    QByteArray f(
        "\x02"
        "0001DW,W\x03"
        "00\x04");
    EXPECT_FALSE(lmif->ParseReply(f));
    EXPECT_TRUE(logged(QStringLiteral("<<< Format error >>>")));
}

TEST_F(ParseReply, StationNameKeepsItsBlanksAndLosesOnlyControlBytes) {
    // Set beforehand to show that reading the name clears the flag.
    ins.setChange_StationList(5, true);
    // The literals are split after \x06 so that the digits of the station number are not read as
    // part of the escape.
    EXPECT_TRUE(
        parse("XS,R,\x06"
              "0005,ABCDEFGHI       "));
    EXPECT_EQ(ins.StationList(5), QStringLiteral("ABCDEFGHI       "));
    EXPECT_FALSE(ins.Change_StationList(5));
    EXPECT_TRUE(
        parse("XS,R,\x06"
              "0006,AB\x07"
              "CD"));
    EXPECT_EQ(ins.StationList(6), QStringLiteral("ABCD"));
    EXPECT_TRUE(
        parse("XS,R,\x06"
              "****,  MY STATION    "));
    EXPECT_EQ(ins.StationID(), QStringLiteral("MY STATION"));
    // Four asterisks in place of a number mean the instrument's own station ID, which is trimmed
    // at both ends and must not land in list entry 0.
    EXPECT_EQ(ins.StationList(0), QString(16, QLatin1Char('-')));
}

// Texts come back in the code page they are written in (CP1252, or CP932 with the Japanese
// interface), and an echo is the text written when it holds the same bytes.
TEST_F(ParseReply, TextsReadInTheInstrumentsCodePage) {
    struct Case {
        platform::UiLanguage language;
        QString name, id, user, gas;
    };
    const Case cases[] = {
        {platform::UiLanguage::English, QStringLiteral("Café Nord"), QStringLiteral("Zürich-2"),
         QStringLiteral("Øster"), QStringLiteral("Méthane")},
        {platform::UiLanguage::Japanese, QStringLiteral("東京第一"), QStringLiteral("ｶﾅ-1 大阪"),
         QStringLiteral("山田"), QStringLiteral("メタン")},
    };
    for (const Case& c : cases) {
        platform::setUiLanguage(c.language);
        SCOPED_TRACE(c.user.toStdString());
        const platform::CodePage page = platform::instrumentCodePage();
        // The width counts bytes, not characters: the four characters of the Japanese station name
        // take 8 bytes in CP932, so 8 blanks fill the field to 16.
        auto bytes = [page](const QString& text, int width) {
            return platform::encode(text, page).leftJustified(width, ' ');
        };
        const QByteArray name = bytes(c.name, 16);
        EXPECT_TRUE(
            parse("XS,R,\x06"
                  "0006," +
                  name));
        // The padding blanks are kept in a station name, so the Japanese one comes back as 4
        // characters and 8 blanks. The station ID and user ID below come back without them.
        EXPECT_EQ(ins.StationList(6),
                  c.name + QString(16 - platform::encode(c.name, page).size(), QLatin1Char(' ')));
        EXPECT_TRUE(
            parse("XS,R,\x06"
                  "****," +
                  bytes(c.id, 16)));
        EXPECT_EQ(ins.StationID(), c.id);
        EXPECT_TRUE(parse("XZ,R,\x06" + bytes(c.user, 16)));
        EXPECT_EQ(ins.UserID(), c.user);

        EXPECT_TRUE(parse("XZ,W," + bytes(c.user, 16)));
        QByteArray other = bytes(c.user, 16);
        // One changed byte must be enough to reject the echo; in the Japanese case it is the
        // second half of the first character.
        other[1] = char(other[1] + 1);
        EXPECT_FALSE(parse("XZ,W," + other));

        // A gas record is 25 bytes, its name and unit texts of the code page.
        EXPECT_TRUE(parse("GJ,R,\x06" + bytes(c.gas, 11) +
                          "100.0  0.5%LEL,O2          40.0  0.1vol%,H2S         30.0  0.1ppm ,"
                          "CO           500    1ppm ,*************************"));
        EXPECT_EQ(ins.GasName(0), c.gas);
        EXPECT_FLOAT_EQ(ins.GasFullScale(0), 100.0f);
        EXPECT_EQ(ins.GasUnit(0), QStringLiteral("%LEL"));
        EXPECT_EQ(ins.GasName(1), QStringLiteral("O2"));
    }
    // The language is a process-wide setting, so it is put back for the tests that follow.
    platform::setUiLanguage(platform::UiLanguage::System);
}

// The serial number, user ID and station ID count only as the instrument answers one: status ACK
// and the whole field of its width. A refusal, "not ready", no field or a field of another width
// (the "?" of a garbled answer) is rejected and changes nothing.
TEST_F(ParseReply, AnIdentityCountsOnlyAsTheWholeFieldUnderAck) {
    struct Case {
        const char* what;
        QByteArray head;  // up to the status character
        char status;
        QByteArray data;
        bool taken;
    };
    const QByteArray user16 = QByteArray("OPERATOR").leftJustified(16, ' ');
    // A serial number field is 20 bytes wide, against 16 for the two IDs, which is why its first
    // 16 bytes are rejected in the last case.
    const QByteArray serial20 = QByteArray("ZD4410-000777").leftJustified(20, ' ');
    const Case cases[] = {
        {"user ID", "XZ,R,", '\x06', user16, true},
        {"user ID of blanks", "XZ,R,", '\x06', QByteArray(16, ' '), true},
        {"user ID refused", "XZ,R,", '\x15', {}, false},
        {"user ID refused with a field", "XZ,R,", '\x15', user16, false},
        {"user ID not ready", "XZ,R,", '\x1A', {}, false},
        {"user ID without a field", "XZ,R,", '\x06', {}, false},
        {"user ID ?", "XZ,R,", '\x06', "?", false},
        {"user ID a byte short", "XZ,R,", '\x06', user16.left(15), false},
        {"user ID a byte over", "XZ,R,", '\x06', user16 + "X", false},
        {"station ID", "XS,R,", '\x06', "****," + user16, true},
        {"station ID refused", "XS,R,", '\x15', "****", false},
        {"station ID without its text", "XS,R,", '\x06', "****", false},
        {"station ID ?", "XS,R,", '\x06', "****,?", false},
        {"serial number", "IN,R,", '\x06', serial20, true},
        {"serial number refused", "IN,R,", '\x15', {}, false},
        {"serial number not ready", "IN,R,", '\x1A', {}, false},
        {"serial number ?", "IN,R,", '\x06', "?", false},
        {"serial number of an ID's width", "IN,R,", '\x06', serial20.left(16), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsInstrument before;
        // The setters raise the change flags, so the values and the flags both show whether a
        // reply touched the model.
        before.setSerialNo(QStringLiteral("KEPT-SERIAL"));
        before.setUserID(QStringLiteral("KEPT-USER"));
        before.setStationID(QStringLiteral("KEPT-STATION"));
        // The assignment keeps the object that the parser points to and replaces just its
        // contents.
        ins = before;
        EXPECT_EQ(parse(c.head + c.status + c.data), c.taken);
        const bool serial = c.head.startsWith("IN"), station = c.head.startsWith("XS");
        EXPECT_EQ(ins.SerialNo() != before.SerialNo(), c.taken && serial);
        EXPECT_EQ(ins.UserID() != before.UserID(), c.taken && !serial && !station);
        EXPECT_EQ(ins.StationID() != before.StationID(), c.taken && station);
        // An accepted reply clears the flag of its own field, so the three flags are still set
        // together just when nothing was taken.
        EXPECT_EQ(ins.Change_SerialNo() && ins.Change_UserID() && ins.Change_StationID(), !c.taken);
    }
}

TEST_F(ParseReply, FiveGasSetTakesWhatReads) {
    ins.setWarning(2, 7.0f);
    ins.setChange_Warn(2, true);
    // The field abc makes the result false and leaves its gas at 7.0 with the flag set, but the
    // fields on both sides are stored. Asterisks are a valid field and read as -101.
    EXPECT_FALSE(
        parse("A1,R,\x06"
              "  2.0,*****,abc,  5.0, 10.0"));
    EXPECT_FLOAT_EQ(ins.Warning(0), 2.0f);
    EXPECT_FLOAT_EQ(ins.Warning(1), -101.0f);
    EXPECT_FLOAT_EQ(ins.Warning(2), 7.0f);
    EXPECT_TRUE(ins.Change_Warn(2));
    EXPECT_FLOAT_EQ(ins.Warning(3), 5.0f);
    EXPECT_FLOAT_EQ(ins.Warning(4), 10.0f);
    EXPECT_FALSE(ins.Change_Warn(0));
    // Four fields: nothing changes, no log line.
    const int lines = serialLog().size();
    EXPECT_FALSE(
        parse("A1,R,\x06"
              "  1.0,  1.0,  1.0,  1.0"));
    EXPECT_FLOAT_EQ(ins.Warning(0), 2.0f);
    EXPECT_EQ(serialLog().size(), lines);
}

TEST_F(ParseReply, ClockReply) {
    ins.setFailLine(QStringLiteral("X"));
    EXPECT_FALSE(
        parse("HC,R,\x06"
              "15130112301"));  // 11 characters
    EXPECT_EQ(ins.FailLine(), QStringLiteral("X"));
    // The length is right this time, but the digits after the year 15 give month 13. Unlike the
    // short reply, this one is logged and recorded in FailLine.
    EXPECT_FALSE(
        parse("HC,R,\x06"
              "151301123015"));
    EXPECT_EQ(ins.FailLine(), QStringLiteral("HC,R"));
    EXPECT_TRUE(logged(QStringLiteral("<<< improper date at HC >>> 151301123015")));
    EXPECT_TRUE(
        parse("HC,R,\x06"
              "991231235959"));
    // A two-digit year is placed in the 2000s, so 99 becomes 2099.
    EXPECT_EQ(platform::splitDate(ins.SysDate()), (platform::DateParts{2099, 12, 31, 23, 59, 59}));
}

TEST_F(ParseReply, ClockWriteMustEchoTheFrameSent) {
    const QByteArray frame = uclLmif::BuildFrame("HC,W,160101123456", uclLmif::EOT);
    lmif->DataSend(frame, true);
    // The parser compares the echo with the frame last sent, which is why DataSend has to come
    // first. One second of difference is enough for a rejection.
    QByteArray echo = frame;
    EXPECT_TRUE(lmif->ParseReply(echo));
    EXPECT_FALSE(parse("HC,W,160101123457"));
    EXPECT_TRUE(logged(QStringLiteral("<<< Response error >>>")));
}

TEST_F(ParseReply, LatestCalibration) {
    const QByteArray good = "240301101500 50.0 50.1";
    // A full field has 22 characters: 12 for the date and 5 each for the values before and after
    // calibration.
    const QByteArray fields[] = {good, "000000000000-----  1.0", good, good.left(12) + " -1.0" + good.mid(17),
                                 "240301101500 50.0 50."};
    QByteArray data;
    for (const QByteArray& f : fields) data += (data.isEmpty() ? "" : ",") + f;
    // The result is false, yet the values of the readable fields are stored, as the checks below
    // show.
    EXPECT_FALSE(parse("SO,R,\x06" + data));
    EXPECT_EQ(platform::splitDate(ins.CalibDate(0)), (platform::DateParts{2024, 3, 1, 10, 15, 0}));
    EXPECT_FLOAT_EQ(ins.CalibBefore(0), 50.0f);
    EXPECT_FLOAT_EQ(ins.CalibAfter(0), 50.1f);
    // A date of zeros is year 2000, month 0, day 0. Month 0 is December 1999 and day 0 is the day
    // before its first, which gives 30 November 1999.
    EXPECT_EQ(platform::splitDate(ins.CalibDate(1)), (platform::DateParts{1999, 11, 30, 0, 0, 0}));
    EXPECT_FLOAT_EQ(ins.CalibBefore(1), -101.0f);
    EXPECT_FLOAT_EQ(ins.CalibAfter(1), 1.0f);
    EXPECT_FLOAT_EQ(ins.CalibAfter(2), 50.1f);
    EXPECT_FLOAT_EQ(ins.CalibBefore(3), -101.0f);  // " -1.0" holds a minus sign
    EXPECT_FLOAT_EQ(ins.CalibBefore(4), -101.0f);  // a 21-character field leaves the gas alone
}

TEST_F(ParseReply, EchoComparisons) {
    for (int v = 0; v <= 10; ++v) {
        ins.setConfermation(qint16(v));
        // For 0 to 9 both readings agree, but the text 10 reads as 16 and no longer matches the
        // stored 10.
        EXPECT_EQ(parse("XB,W," + QByteArray::number(v)), v <= 9) << v;  // the echo reads as hexadecimal
    }
    ins.setDispCalLimit(5);
    // The limit is sent as a switch, so a stored 5 matches the echo 1, just as 0 matches 0.
    EXPECT_TRUE(parse("SD,W,1"));
    EXPECT_FALSE(parse("SD,W,0"));
    ins.setDispCalLimit(0);
    EXPECT_TRUE(parse("SD,W,0"));
    EXPECT_FALSE(parse("SD,W,1"));
    ins.setUserID(QStringLiteral("ABC"));
    EXPECT_TRUE(parse("XZ,W,ABC             "));
    EXPECT_FALSE(parse("XZ,W,ABD             "));
}

TEST_F(ParseReply, SingleValueReads) {
    ins.setChange_LcdBackLight(true);
    EXPECT_TRUE(
        parse("XT,R,\x06"
              "FFFF"));
    // The four hexadecimal digits fill a signed 16-bit value, so FFFF comes out as -1.
    EXPECT_EQ(ins.LcdBackLight(), -1);
    EXPECT_FALSE(ins.Change_LcdBackLight());
    EXPECT_FALSE(
        parse("XT,R,\x06"
              "GG"));
    EXPECT_FALSE(
        parse("AP,R,\x06"
              "99999"));  // too large for its 16-bit member
    EXPECT_EQ(ins.AlarmMode(), 0);
    EXPECT_TRUE(
        parse("SJ,R,\x06"
              "1"));
    EXPECT_EQ(ins.AutoZero(), 1);
    EXPECT_TRUE(
        parse("SJ,R,\x06"
              "2"));
    // A 1 switches the setting on; the 2 is accepted too but stored as 0.
    EXPECT_EQ(ins.AutoZero(), 0);
    EXPECT_TRUE(
        parse("CP,R,\x06"
              "0123"));
    // This reply is read as hexadecimal, so 0123 is 291 in decimal.
    EXPECT_EQ(ins.FlowLevel(), 0x123);
    EXPECT_TRUE(
        parse("VP,R,\x06"
              "70000"));
    // The ROM number is read as decimal and needs more than 16 bits, unlike the alarm mode above.
    EXPECT_EQ(ins.RomNumber(), 70000);
}

TEST_F(ParseReply, GasTableAndFormatErrors) {
    // Four records instead of five are reported as a format error, whereas five records with bad
    // contents fail below without a log line.
    EXPECT_FALSE(
        parse("GJ,R,\x06"
              "a,b,c,d"));
    EXPECT_TRUE(logged(QStringLiteral("<<< Format error >>>")));
    const int lines = serialLog().size();
    EXPECT_FALSE(
        parse("GJ,R,\x06"
              "HC         100.0  0.5%LEL,x,x,x,x"));
    EXPECT_EQ(serialLog().size(), lines);
    // The first record is whole at 25 characters, but its gas is still not enabled after the reply
    // fails.
    EXPECT_FALSE(ins.GasEnabled(0));
    EXPECT_FALSE(
        parse("WB,R,\x06"
              "1,1"));
    EXPECT_EQ(serialLog().size(), lines + 1);
}

TEST_F(ParseReply, BumpSettingsOutsideTheirRangeAreLeftAlone) {
    ins.setBumpTime(2);
    ins.setChange_BumpTime(true);
    ins.setChange_BumpThreshold(true);
    // The bump time 5 is out of range, so the old 2 and its flag stay. The reply still succeeds,
    // and the threshold 4 is taken.
    EXPECT_TRUE(
        parse("BU,R,\x06"
              "5,4,1,0"));
    EXPECT_EQ(ins.BumpTime(), 2);
    EXPECT_TRUE(ins.Change_BumpTime());
    EXPECT_EQ(ins.BumpThreshold(), 4);
    EXPECT_FALSE(ins.Change_BumpThreshold());
    EXPECT_FALSE(
        parse("BU,R,\x06"
              "1,x,1,0"));  // not a number: handling stops
    // The time stands before the unreadable threshold, so it was already stored when handling
    // stopped.
    EXPECT_EQ(ins.BumpTime(), 1);
}

TEST_F(ParseReply, ControlRepliesAndUnknownHeads) {
    // Status 0x1A means the erase is still running: a valid answer, but the command is not done
    // until an ACK comes.
    EXPECT_TRUE(parse("XC,C,\x1A"));
    EXPECT_FALSE(lmif->CommandDone());
    EXPECT_TRUE(parse("XC,C,\x06"));
    EXPECT_TRUE(lmif->CommandDone());
    const int lines = serialLog().size();
    EXPECT_FALSE(
        parse("QQ,R,\x06"
              "1"));
    EXPECT_EQ(serialLog().size(), lines);
    EXPECT_TRUE(
        parse("YK,R,\x06"
              "1"));
    // The x makes the result false, but the digits before and after it are still stored, at
    // positions 0 and 3.
    EXPECT_TRUE(parse("UZ,R,\x06"
                      "10x1") == false);
    EXPECT_EQ(ins.Zero(0), 1);
    EXPECT_EQ(ins.Zero(3), 1);
}

TEST_F(ParseReply, RepliesNeedingTheModelFailWithoutOne) {
    lmif->setInstrument(nullptr);
    EXPECT_FALSE(
        parse("XZ,R,\x06"
              "ABC"));
    EXPECT_FALSE(
        parse("A1,R,\x06"
              "  1.0,  1.0,  1.0,  1.0,  1.0"));
    // A closing reply carries no field for the model, so it succeeds without one.
    EXPECT_TRUE(parse("DW,W,\x06"));
}

}  // namespace
