// Writing an instrument: only flagged settings, in the documented order, flags cleared as told.

#include <gtest/gtest.h>

#include "core/clsInstrument.h"
#include "platform/CodePage.h"
#include "platform/UiLanguage.h"
#include "tests/device/DeviceFixture.h"

namespace {

using zdsim::SimFault;

// Writes a changed model to the simulator and checks the exact request bodies, the flags left
// afterwards and the log lines. Setup first reads the whole instrument, so the model holds valid
// values, then clears the flags and the request log; what a test sees sent therefore comes from
// the settings it changed. A run walks the flagged settings in a fixed order and closes with DW,W,
// when it gets to the end. A refused value or a rejected echo stops it before that, and settings
// not yet confirmed stay flagged. The later tests repeat this with Japanese text, where field
// widths count bytes and not characters.
class WriteInstrument : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectLink());
        bool r = false;
        tickDuring([&] { r = lmif->GetInstrument(&ins); });
        ASSERT_TRUE(r);
        // Lowers the flags the read does not clear by itself. One left up would add a request to
        // every run below.
        ins.ClearChangeFlags();
        sim.clearLog();
    }
    bool set() {
        bool r = false;
        tickDuring([&] { r = lmif->SetInstrument(&ins); });
        return r;
    }
    clsInstrument ins;
};

TEST_F(WriteInstrument, OnlyTheUserId) {
    ins.setUserID(QStringLiteral("OPERATOR"));
    ASSERT_TRUE(set());
    // The eight letters are padded with spaces to the sixteen-character field.
    EXPECT_EQ(sim.requestBodies(), (QList<QByteArray>{"XZ,W,OPERATOR        ", "DW,W,"}));
    EXPECT_FALSE(ins.Change_UserID());
    EXPECT_EQ(sim.value("XZ"), QByteArray("OPERATOR        "));
    const QStringList log = logTexts();
    EXPECT_EQ(log.filter(QStringLiteral("---Instrument Upload Started---. Date = ")).size(), 1);
    bool finished = false;
    // The finish line must also carry an elapsed time below one minute.
    for (const QString& l : log)
        if (l.startsWith(QStringLiteral("---Instrument Upload Finished---. Date = ")) &&
            l.contains("[Time = 00:00:"))
            finished = true;
    EXPECT_TRUE(finished);
}

TEST_F(WriteInstrument, ALongUserIdIsCutToSixteenAndItsEchoDoesNotMatch) {
    ins.setUserID(QStringLiteral("OPERATOR-WITH-A-LONG-NAME"));
    EXPECT_FALSE(set());
    EXPECT_EQ(sim.requestBodies().first(), QByteArray("XZ,W,OPERATOR-WITH-A-"));
    // The echo was not accepted as a match, so the write counts as unconfirmed and the setting
    // stays flagged.
    EXPECT_TRUE(ins.Change_UserID());
}

TEST_F(WriteInstrument, SerialNumberIsPaddedToTwenty) {
    ins.setSerialNo(QStringLiteral("AB123"));
    ASSERT_TRUE(set());
    EXPECT_EQ(sim.requestBodies().first(), QByteArray("IN,W,AB123               "));
}

TEST_F(WriteInstrument, EveryFlaggedSettingInOrder) {
    ins.SetChangeFlags(true);
    ASSERT_TRUE(set());
    QList<QByteArray> heads;
    // Four characters keep the command and its direction but not the data, so the station ID and
    // the station list entries both appear as XS,W.
    for (const QByteArray& b : sim.requestBodies()) heads << b.left(4);
    QList<QByteArray> expected = {"XZ,W", "XS,W", "IN,W", "GJ,W", "LP,W", "AP,W", "SD,W", "SM,W", "XB,W",
                                  "XW,W", "XT,W", "UQ,W", "AM,W", "BU,W", "WB,W", "AF,W", "AT,W", "A1,W",
                                  "A2,W", "SA,W", "AS,W", "AW,W", "SC,W", "XP,W", "SJ,W", "SG,W"};
    // With 26 single settings before them and DW,W after them, the station entries make a run of
    // 155 requests.
    for (int n = 0; n < 128; ++n) expected << "XS,W";
    expected << "DW,W";
    EXPECT_EQ(heads, expected);
    // Each gas takes 25 characters: an 11-character name, then full scale, resolution and unit.
    // The gas's decimal point setting shapes the numbers, so CO with 0 places is sent as 500 and
    // 1. A gas not enabled is 25 asterisks.
    EXPECT_EQ(sim.requestBodies().at(3),
              QByteArray("GJ,W,HC         100.0  0.5%LEL,O2          40.0  0.1vol%,H2S         30.0  0.1ppm ,"
                         "CO           500    1ppm ,*************************"));
    EXPECT_EQ(sim.requestBodies().at(17), QByteArray("A1,W, 10.0, 18.0,  5.0,   25,*****"));
    // Numbers go out as four hexadecimal digits, here 10 as 000A.
    EXPECT_EQ(sim.requestBodies().at(10), QByteArray("XT,W,000A"));
    // The station entries start at index 26, so this is entry 17, addressed as 0011.
    EXPECT_EQ(sim.requestBodies().at(26 + 17), QByteArray("XS,W,0011,ST017           "));
    // Steps 5, 13, 14, 15 and 16 clear nothing; the rest are cleared.
    EXPECT_TRUE(ins.Change_HCMode());
    EXPECT_TRUE(ins.Change_StelTwaOnOff());
    EXPECT_TRUE(ins.Change_BumpTime());
    EXPECT_TRUE(ins.Change_LcBhMode());
    EXPECT_TRUE(ins.Change_AlarmOnOff());
    EXPECT_FALSE(ins.Change_UserID());
    EXPECT_FALSE(ins.Change_GasEnable(4));
    EXPECT_FALSE(ins.Change_Warn(0));
    EXPECT_FALSE(ins.Change_AutoCal(4));
    EXPECT_FALSE(ins.Change_Stel(1));
    EXPECT_FALSE(ins.Change_StationList(127));
    EXPECT_FALSE(ins.Change_DemandZero());
    // Flags that lead to no write: untouched.
    EXPECT_TRUE(ins.Change_StationList(128));
    EXPECT_TRUE(ins.Change_GasPoint(0));
}

TEST_F(WriteInstrument, ThreePassesForAlarmLevelsWhoseEchoDiffers) {
    ins.setWarning(2, 6.0f);
    ASSERT_TRUE(set());
    // Changing one level sends the whole row of five. The echo matches, so a single pass is enough
    // and the flag is cleared.
    EXPECT_EQ(countSent("A1,W, 10.0, 18.0,  6.0,   25,*****"), 1);
    EXPECT_FALSE(ins.Change_Warn(2));

    sim.clearLog();
    sim.addFault(SimFault{SimFault::WrongEcho, "A1,W,", 0, -1});
    ins.setWarning(2, 7.0f);
    // With a wrong echo on every pass the alarm levels are sent three times and the run then goes
    // on. It still returns true and sends DW,W, so the flag left up is the sign that this write
    // was not confirmed.
    ASSERT_TRUE(set());
    EXPECT_EQ(countSent("A1,W, 10.0, 18.0,  7.0,   25,*****"), 3);
    EXPECT_TRUE(ins.Change_Warn(2));
    EXPECT_EQ(sim.requestBodies().last(), QByteArray("DW,W,"));
}

TEST_F(WriteInstrument, ARejectedEchoStopsTheRun) {
    sim.addFault(SimFault{SimFault::WrongEcho, "XZ,W,", 0, -1});
    ins.setUserID(QStringLiteral("NEW"));
    ins.setCalLimit(40);
    EXPECT_FALSE(set());
    // Unlike the alarm levels, the user ID ends the run when its echo stays wrong, after one send
    // and three resends.
    EXPECT_EQ(countSent("XZ,W,NEW             "), 4);
    EXPECT_EQ(countSent("DW,W,"), 0);
    // 0028 is the new limit of 40 in hexadecimal. SC comes after XZ in the order, so it is never
    // reached and its flag stays up for a later run.
    EXPECT_EQ(countSent("SC,W,0028"), 0);
    EXPECT_TRUE(ins.Change_UserID());
    EXPECT_TRUE(ins.Change_CalLimit());
    EXPECT_TRUE(logTexts().filter(QStringLiteral("---Instrument Upload Failed---")).size() == 1);
}

TEST_F(WriteInstrument, NothingFlaggedSendsNothingAndReportsFalse) {
    // False does not only mean failure: a run that had nothing to write returns it too.
    EXPECT_FALSE(set());
    EXPECT_TRUE(sim.requestBodies().isEmpty());
}

TEST_F(WriteInstrument, ModeWritesAreSentOnEveryRun) {
    ins.setHcMode(1);
    ASSERT_TRUE(set());
    // LP is one of the writes that leave their flag up, so the second run sends it again without a
    // new change.
    ASSERT_TRUE(set());
    EXPECT_EQ(countSent("LP,W,1"), 2);
}

TEST_F(WriteInstrument, AValueTooWideForItsFieldIsRefused) {
    ins.setUserID(QStringLiteral("FIRST"));
    ins.setAlarm(3, 123456.0f);
    EXPECT_FALSE(set());
    // Settings are checked as their turn comes, not all beforehand. The user ID is therefore
    // already written and its flag cleared when the alarm level is refused.
    EXPECT_EQ(countSent("XZ,W,FIRST           "), 1);
    for (const QByteArray& b : sim.requestBodies())
        EXPECT_FALSE(b.startsWith("A2,W") || b.startsWith("DW,W"));
    // The log counts gases from 1, so index 3 is reported as gas 4.
    EXPECT_TRUE(logTexts().contains(QStringLiteral("<<< Value too wide >>> A2 gas 4: 123456")));
    EXPECT_TRUE(ins.Change_Alarm(3));
    EXPECT_FALSE(ins.Change_UserID());
}

TEST_F(WriteInstrument, ControlCharactersNeverReachAFrame) {
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // C and D would become part of it.
    ins.setStationList(3, QStringLiteral("AB\x03"
                                         "CD"));
    EXPECT_FALSE(set());
    EXPECT_TRUE(sim.requestBodies().isEmpty());
    EXPECT_TRUE(logTexts().contains(QStringLiteral("<<< Control character refused >>> XS,W")));
    EXPECT_EQ(sim.badFrames(), 0);
}

TEST_F(WriteInstrument, NoObject) {
    // Only lines added after this point count. The call must add the failure line alone, with no
    // start line before it.
    const qsizetype before = logTexts().size();
    EXPECT_FALSE(lmif->SetInstrument(nullptr));
    const QStringList after = logTexts().mid(before);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after.first().startsWith(QStringLiteral("---Instrument Upload Failed---")));
}

}  // namespace

namespace {

// Text fields are widths in bytes of the instrument's code page: a Japanese character takes two.
TEST_F(WriteInstrument, JapaneseStationNamesFillTheirSixteenBytes) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    const QString six = QString::fromUtf8("東京第一工場");
    const QString nine = QString::fromUtf8("東京第一工場北棟二");
    ins.setStationList(5, six);
    ins.setStationList(6, nine);
    const bool written = set();
    const QList<QByteArray> bodies = sim.requestBodies();
    // The language is shared by the whole program, so it is put back before the first assertion
    // that could leave the test early.
    platform::setUiLanguage(platform::UiLanguage::System);
    ASSERT_TRUE(written);
    const QByteArray sixBytes = platform::encode(six, platform::CodePage::Cp932);
    ASSERT_EQ(sixBytes.size(), 12);
    // Six characters make 12 bytes, and four spaces fill the field to 16.
    EXPECT_TRUE(bodies.contains("XS,W,0005," + sixBytes + "    "));
    // Nine characters would need 18 bytes, so the name is cut to eight characters, which fill the
    // 16 bytes exactly.
    EXPECT_TRUE(bodies.contains("XS,W,0006," + platform::encode(nine.left(8), platform::CodePage::Cp932)));
}

// The Japanese interface while it lives: the instrument's texts in CP932.
struct JapaneseInterface {
    JapaneseInterface() { platform::setUiLanguage(platform::UiLanguage::Japanese); }
    // The destructor restores the language even when a failed assertion returns from the middle of
    // a test.
    ~JapaneseInterface() { platform::setUiLanguage(platform::UiLanguage::System); }
};

// A gas name is 11 bytes of the instrument's code page, written and read at that one width: what
// is written reads back equal, and a last character that would straddle the width is left out
// whole, never cut in half. A second gas-table write then sends the same bytes again.
TEST_F(WriteInstrument, JapaneseGasNamesReadBackAsWritten) {
    const JapaneseInterface japanese;
    // 11 bytes whose last two are one character; メ that would take bytes 11 and 12; 11 letters;
    // seven two-byte characters; half-width kana of one byte each, then a two-byte character.
    struct Case {
        QString name, readBack;
    } const cases[] = {
        {QStringLiteral("ABCDEFGHIメ"), QStringLiteral("ABCDEFGHIメ")},
        {QStringLiteral("ABCDEFGHIJメ"), QStringLiteral("ABCDEFGHIJ")},
        {QStringLiteral("ABCDEFGHIJK"), QStringLiteral("ABCDEFGHIJK")},
        {QStringLiteral("ガス検知器五号"), QStringLiteral("ガス検知器")},
        {QStringLiteral("ﾒﾀﾝ ｶﾞｽ 12号"), QStringLiteral("ﾒﾀﾝ ｶﾞｽ 12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ins.setGasName(0, c.name);
        // The flag of one gas is enough to send the whole gas table.
        ins.setChange_GasEnable(0, true);
        ASSERT_TRUE(set());
        const QByteArray written = sim.value("GJ");
        const QByteArray field = platform::encode(c.readBack, platform::CodePage::Cp932);
        // The padding is counted in encoded bytes. Ten letters and a two-byte character would need
        // 12, so the character is dropped and one space follows the ten letters.
        EXPECT_EQ(written.left(11), field + QByteArray(11 - field.size(), ' '));
        // Five gases of 25 bytes and the four commas between them, 129 in all.
        EXPECT_EQ(written.size(), 5 * 25 + 4);

        // A fresh model, so the name compared below can only have come from the instrument.
        clsInstrument back;
        bool read = false;
        tickDuring([&] { read = lmif->GetInstrument(&back); });
        ASSERT_TRUE(read);
        EXPECT_EQ(back.GasName(0), c.readBack);
        // The neighbouring name shows that the fields after the first one have not shifted.
        EXPECT_EQ(back.GasName(1), ins.GasName(1));

        back.setChange_GasEnable(4, true);  // any gas-table write sends the name as read
        bool again = false;
        tickDuring([&] { again = lmif->SetInstrument(&back); });
        ASSERT_TRUE(again);
        EXPECT_EQ(sim.value("GJ"), written);
    }
}

}  // namespace
