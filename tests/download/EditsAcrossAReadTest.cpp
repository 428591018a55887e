// An edit the person confirmed and has not written (Detail Settings' station name, the Set page's
// user ID) meets a run that reads the instrument anew: the run stores what the instrument reports,
// and afterwards the edit is back in the current instrument, flagged for "Update", and the
// information log names it; when the instrument read is another one, the log names the edit as
// replaced by its values instead. Against the in-process instrument; the real windows on a desk in
// DeskTest.
#include "settings/SetControl.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/PersonEdit.h"

namespace {

class EditsAcrossARead : public DownloadFixture {
protected:
    bool runOver() { return sim.poweredOff() && !control->SequenceRunning(); }

    // The automatic mode without removal; the first run has read the instrument.
    void SetUp() override {
        DownloadFixture::SetUp();
        modMain::AutoLoad = true;
        modMain::AutoRemoveData = false;
        start();
        port->setCableConnected(true);
        ASSERT_TRUE(runUntil([&] { return runOver(); }, 20000));
    }

    // The instrument switched on again and connected: the next run, until it switched it off.
    bool nextRun() {
        sim.clearLog();
        sim.powerOn();
        port->setCableConnected(false);
        runUntil([] { return false; }, 20);
        port->setCableConnected(true);
        return runUntil([&] { return !sim.requestBodies().isEmpty() && runOver(); }, 20000);
    }

    // The person's edits between runs: a station renamed and confirmed as Detail Settings' OK does
    // (through the setter), and the user ID typed into the Set page's box.
    void editBetweenRuns() {
        window->CurrentInstrument().setStationList(2, QStringLiteral("DESKST1"));
        window->cmdInst_Click(4);
        testsupport::editBox(*window->setPage()->txtOption[2], QStringLiteral("OPERATOR"));
        ASSERT_EQ(window->CurrentInstrument().UserID(), QStringLiteral("OPERATOR"));
    }

    QStringList linesFrom(int text) const {
        QStringList out;
        bool on = false;
        for (const InfoLine& l : infoLines()) {
            if (l.text == modMain::LoadResText(text).trimmed())
                on = true;
            else if (on && !l.text.contains(QStringLiteral(" holds ")))
                break;
            if (on) out << l.text;
        }
        return out;
    }

    // Every user ID the runs stored: the latest calibration and the log heads (the power events
    // carry the instrument's, the other logs their own).
    QStringList storedUserIds() const {
        QStringList ids;
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        for (const char* sql :
             {"SELECT DISTINCT UserID FROM cLatestHist", "SELECT DISTINCT UserID FROM Log_Head"}) {
            const platform::RecordSet rs = db.query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.rowCount(); ++r) ids << rs.toText(r, QStringLiteral("UserID")).trimmed();
        }
        ids.removeDuplicates();
        return ids;
    }
};

// The same instrument: the run reads and stores its own values, writes nothing to it, and gives the
// edits back flagged, named in the information log with the instrument's values beside them. They
// stay pending over the next run too.
TEST_F(EditsAcrossARead, TheSameInstrumentKeepsTheEditsForUpdate) {
    editBetweenRuns();
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(nextRun());
        const clsInstrument& ins = window->CurrentInstrument();
        EXPECT_EQ(ins.StationList(2), QStringLiteral("DESKST1"));
        EXPECT_TRUE(ins.Change_StationList(2));
        EXPECT_EQ(ins.UserID(), QStringLiteral("OPERATOR"));
        EXPECT_TRUE(ins.Change_UserID());
        EXPECT_FALSE(ins.Change_StationList(3) || ins.Change_Interval() || ins.Change_Warn(0));
        EXPECT_EQ(linesFrom(5823), (QStringList{modMain::LoadResText(5823).trimmed(),
                                                "User ID: OPERATOR (the ZD-4410 holds USER01)",
                                                "Station List 3: DESKST1 (the ZD-4410 holds ST002)"}));
        EXPECT_TRUE(linesFrom(5824).isEmpty());
        for (const QByteArray& b : sim.requestBodies())
            EXPECT_FALSE(b.startsWith("XZ,W") || b.startsWith("XS,W")) << b.constData();
        EXPECT_FALSE(storedUserIds().contains(QStringLiteral("OPERATOR"))) << "what the instrument reported";
    }
}

// Another instrument comes (its serial number differs): the edits made on the first are not its;
// the run's values stand, unflagged, and the log names the edits as replaced, in red.
TEST_F(EditsAcrossARead, AnotherInstrumentReplacesTheEditsAndSaysSo) {
    editBetweenRuns();
    sim.setValue("IN", QByteArray("ZD4410-000999").leftJustified(20, ' '));
    ASSERT_TRUE(nextRun());
    const clsInstrument& ins = window->CurrentInstrument();
    EXPECT_EQ(ins.SerialNo(), QStringLiteral("ZD4410-000999"));
    EXPECT_EQ(ins.StationList(2).trimmed(), QStringLiteral("ST002"));
    EXPECT_EQ(ins.UserID(), QStringLiteral("USER01"));
    EXPECT_FALSE(ins.Change_StationList(2) || ins.Change_UserID());
    const QStringList replaced = linesFrom(5824);
    EXPECT_EQ(replaced, (QStringList{modMain::LoadResText(5824).trimmed(),
                                     "User ID: OPERATOR (the ZD-4410 holds USER01)",
                                     "Station List 3: DESKST1 (the ZD-4410 holds ST002)"}));
    for (const InfoLine& l : infoLines())
        if (replaced.contains(l.text)) EXPECT_EQ(l.colour, DownloadControl::kRed) << l;
    EXPECT_TRUE(linesFrom(5823).isEmpty());
}

// Without the automatic mode: "Complete Download" with the user ID edited keeps the edit on the page,
// and "Update" writes it and nothing else.
TEST_F(EditsAcrossARead, AKeptEditIsOnTheSetPageAndUpdateWritesIt) {
    modMain::AutoLoad = false;
    window->downloadPage()->chkAutoLoad[0]->setChecked(false);
    // Oxygen with the H-L alarm type, its calibration gas below its warning: the write's checks pass.
    sim.setValue("AT", "0");
    sim.setValue("SA", " 50.0, 17.0, 25.0,  100,*****");
    sim.powerOn();
    port->setCableConnected(false);
    runUntil([] { return false; }, 20);
    ASSERT_TRUE(plugIn());
    click(1);  // Instrument Information
    window->cmdInst_Click(4);
    testsupport::editBox(*window->setPage()->txtOption[2], QStringLiteral("OPERATOR"));
    sim.clearLog();
    click(0);  // Complete Download
    ASSERT_FALSE(sim.requestBodies().isEmpty());
    EXPECT_EQ(window->setPage()->txtOption[2]->text(), QStringLiteral("OPERATOR"));
    EXPECT_FALSE(storedUserIds().contains(QStringLiteral("OPERATOR")));
    sim.clearLog();
    ticker.start();
    EXPECT_TRUE(window->setControl()->UpdateInstrument()) << dialogs.prompts.join(" | ").toStdString();
    ticker.stop();
    QList<QByteArray> writes;
    for (const QByteArray& b : sim.requestBodies())
        if (b.mid(2, 3) == ",W,") writes << b.left(5);
    EXPECT_EQ(writes, (QList<QByteArray>{"XZ,W,", "DW,W,"}));
    EXPECT_EQ(sim.value("XZ").trimmed(), QByteArray("OPERATOR"));
}

}  // namespace
