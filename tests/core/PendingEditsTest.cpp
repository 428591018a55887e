// The person's edits of an instrument model against the model as the last read left it: which
// count, which an instrument read anew already holds, how they go back flagged, and how they read.
#include <gtest/gtest.h>

#include "core/PendingEdits.h"
#include "platform/UiLanguage.h"

namespace {

class PendingEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        asRead = instrument(QStringLiteral("ST002"), QStringLiteral("USER01"), 10);
    }
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    // An instrument as a read leaves it: values stored, no flag.
    static clsInstrument instrument(const QString& station3, const QString& user, qint16 interval) {
        clsInstrument i;
        i.setSerialNo(QStringLiteral("SIM0001"));
        i.setUserID(user);
        i.setStationID(QStringLiteral("ST000"));
        for (int n = 0; n < 128; ++n)
            i.setStationList(n, QStringLiteral("ST%1          ").arg(n, 3, 10, QChar('0')));
        i.setStationList(2, station3);
        i.setIntervals(interval);
        i.setGasName(0, QStringLiteral("CH4"));
        i.setGasUnit(0, QStringLiteral("%LEL"));
        i.setGasFullScale(0, 100);
        i.setGasPoint(0, 0);
        i.setWarning(0, 10);
        i.setAlarm(0, 50);
        i.ClearChangeFlags();
        return i;
    }

    clsInstrument asRead;
};

// Only what the person changed counts: a flag raised with the value the instrument reported (the
// Set page's station choice, Detail Settings' minimum flow on every OK) is no edit, and neither is a
// changed value that no write sends.
TEST_F(PendingEditsTest, OnlyFlaggedValuesUnlikeTheReadCount) {
    clsInstrument model = asRead;
    model.setStationID(model.StationID());   // flagged, the same value
    model.setFlowLevel(model.FlowLevel());   // flagged, never written
    model.setSpecType(QStringLiteral("9"));  // flagged, never written
    EXPECT_TRUE(PendingEdits::Of(model, asRead).empty());

    model.setStationList(2, QStringLiteral("DESKST1"));
    model.setUserID(QStringLiteral("OPERATOR"));
    model.setIntervals(60);
    model.setWarning(0, 15);
    const PendingEdits edits = PendingEdits::Of(model, asRead);
    EXPECT_EQ(edits.Describe(asRead), (QStringList{"User ID: OPERATOR (the ZD-4410 holds USER01)",
                                                   "CH4(100%LEL) Warning: 15 (the ZD-4410 holds 10)",
                                                   "Interval Trend Time (Sec): 60 (the ZD-4410 holds 10)",
                                                   "Station List 3: DESKST1 (the ZD-4410 holds ST002)"}));
    // An edit made before any read is one against a new instance.
    clsInstrument fresh;
    fresh.setStationList(2, QStringLiteral("DESKST1"));
    EXPECT_EQ(PendingEdits::Of(fresh, clsInstrument()).size(), 1);
}

// A new read holds some edits already (written meanwhile): only the others stay; they go back into
// the model read anew flagged for the write, and nothing else there is flagged or changed.
TEST_F(PendingEditsTest, WhatTheReadHoldsDropsTheRestGoBackFlagged) {
    clsInstrument model = asRead;
    model.setStationList(2, QStringLiteral("DESKST1"));
    model.setUserID(QStringLiteral("OPERATOR"));
    model.setAlarm(0, 60);
    const clsInstrument read = instrument(QStringLiteral("ST002"), QStringLiteral("OPERATOR"), 20);
    const PendingEdits left = PendingEdits::Of(model, asRead).NotHeldBy(read);
    ASSERT_EQ(left.size(), 2);

    clsInstrument after = read;
    left.ApplyTo(after);
    EXPECT_EQ(after.StationList(2), QStringLiteral("DESKST1"));
    EXPECT_TRUE(after.Change_StationList(2));
    EXPECT_EQ(after.Alarm(0), 60.0f);
    EXPECT_TRUE(after.Change_Alarm(0));
    EXPECT_EQ(after.UserID(), QStringLiteral("OPERATOR"));
    EXPECT_FALSE(after.Change_UserID());
    EXPECT_EQ(after.Intervals(), 20) << "the read's own value";
    EXPECT_FALSE(after.Change_Interval());
    EXPECT_FALSE(after.Change_Warn(0) || after.Change_StationList(3));
    // Nothing left to keep once the instrument holds every edit.
    EXPECT_TRUE(left.NotHeldBy(after).empty());
}

// The model as the instrument holds it: every flagged edit back to what the instrument reported, the
// values a write took (their flags down) as written, even where the page then holds the old one again.
TEST_F(PendingEditsTest, TheInstrumentAsItHoldsItselfHasNoEditNotWritten) {
    clsInstrument model = asRead;
    model.setUserID(QStringLiteral("UPDEN"));
    model.setStationID(QStringLiteral("ST003"));
    model.setSerialNo(QStringLiteral("SIM0009"));
    model.setIntervals(60);
    clsInstrument held = PendingEdits::Unedited(model, asRead);
    EXPECT_EQ(held.UserID(), QStringLiteral("USER01"));
    EXPECT_EQ(held.StationID(), QStringLiteral("ST000"));
    EXPECT_EQ(held.SerialNo(), QStringLiteral("SIM0001"));
    EXPECT_EQ(held.Intervals(), 10);
    EXPECT_EQ(held.GasName(0), QStringLiteral("CH4")) << "what no edit touches stays";

    // The user ID written (its flag down), the rest still waiting; then the old ID typed again.
    model.setChange_UserID(false);
    PendingEdits::TakeWritten(model, asRead);
    EXPECT_EQ(asRead.UserID(), QStringLiteral("UPDEN"));
    EXPECT_EQ(asRead.StationID(), QStringLiteral("ST000"));
    model.setUserID(QStringLiteral("USER01"));
    held = PendingEdits::Unedited(model, asRead);
    EXPECT_EQ(held.UserID(), QStringLiteral("UPDEN"));
    EXPECT_EQ(held.StationID(), QStringLiteral("ST000"));
    EXPECT_EQ(PendingEdits::Of(model, asRead).size(), 4) << "the old ID again is an edit to write";
}

}  // namespace
