// The Set page of the real main window on the real serial port, with the simulated instrument at
// the other end of a pseudo-terminal: what the instrument reports is shown and stored as it
// reported it (a station ID that is none of its station names; station names, station ID and user
// ID in CP932 with the Japanese interface), and the frames the instrument receives carry exactly
// what the user chose, nothing the page filled in by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/clsInstrument.h"
#include "platform/CodePage.h"
#include "platform/Database.h"
#include "platform/PortDiscovery.h"
#include "platform/widgets/FlexGrid.h"
#include "settings/SetControl.h"
#include "settings/SetPage.h"
#include "settings/frmFsDialog.h"
#include "tests/download/PtyWindowFixture.h"
#include "tests/support/PersonEdit.h"
#include "tests/support/simulator/PtySimulator.h"

namespace {

QByteArray field16(const QByteArray& bytes) {
    return bytes.leftJustified(16, ' ', true);
}
QByteArray cp932(const QString& text) {
    return platform::encode(text, platform::CodePage::Cp932);
}

class SetOnTheLine : public PtyWindowFixture {
protected:
    void SetUp() override {
        PtyWindowFixture::SetUp();
        // Oxygen with the H-L alarm type, its calibration gas below its warning: Update's checks pass.
        pty.withSimulator([](zdsim::InstrumentSimulator& sim) {
            sim.setValue("AT", "0");
            sim.setValue("SA", " 50.0, 17.0, 25.0,  100,*****");
        });
    }

    clsInstrument& ins() { return window->CurrentInstrument(); }
    SetPage& set() { return *window->setPage(); }
    QComboBox& stations() { return *set().cmbStation; }
    void chooseStation(int n) { stations().setCurrentIndex(stations().findData(n)); }
    bool update() { return window->setControl()->UpdateInstrument(); }

    // "station|user|serial" of every cLatestHist row, sorted and joined, readable in a failure.
    std::string latestCalibrationRows() {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        const platform::RecordSet rs = db.query(QStringLiteral("SELECT * FROM cLatestHist"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QStringList{rs.toText(r, QStringLiteral("StationID")),
                               rs.toText(r, QStringLiteral("UserID")),
                               rs.toText(r, QStringLiteral("SerialNo"))}
                       .join(QLatin1Char('|'));
        out.sort();
        return out.join(QStringLiteral("; ")).toStdString();
    }
};

TEST_F(SetOnTheLine, AStationIdOutsideTheListIsShownKeptAndWrittenOnlyWhenChosen) {
    ASSERT_TRUE(connectAndRead());
    window->cmdInst_Click(4);
    // "STATION-A" is none of the names ST000 to ST127: shown as read, before the names.
    ASSERT_EQ(stations().count(), 130);  // the ID, a separator, the names
    EXPECT_EQ(stations().currentIndex(), 0);
    EXPECT_EQ(stations().currentText(), "STATION-A");
    EXPECT_EQ(stations().itemText(stations().findData(0)), "ST000           ");
    EXPECT_EQ(ins().StationID(), "STATION-A");
    EXPECT_EQ(ins().StationList(0), "ST000           ");
    EXPECT_FALSE(ins().Change_StationID());
    EXPECT_EQ(latestCalibrationRows(), "STATION-A|USER01|ZD4410-000123");

    // The page shown again (the fill after Detail Settings too) keeps it.
    window->ShowSetPage();
    EXPECT_EQ(stations().currentText(), "STATION-A");
    EXPECT_FALSE(ins().Change_StationID());

    // Only the interval changed: only the interval goes.
    writesReceived();
    set().cmbInterval->setCurrentText("600");
    ASSERT_TRUE(update());
    EXPECT_EQ(writesReceived(), (QList<QByteArray>{"XP,W,0258", "DW,W,"}));
    EXPECT_EQ(pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.stationId(); }),
              field16("STATION-A"));

    // The user's choice goes, exactly as chosen.
    chooseStation(5);
    EXPECT_TRUE(ins().Change_StationID());
    ASSERT_TRUE(update());
    EXPECT_EQ(writesReceived(), (QList<QByteArray>{"XS,W,****,ST005           ", "DW,W,"}));

    // Read back, the ID is one of the names: selected among them, no entry of its own.
    ASSERT_TRUE(read());
    window->cmdInst_Click(4);
    EXPECT_EQ(stations().count(), 128);
    EXPECT_EQ(stations().currentIndex(), 5);
    EXPECT_EQ(ins().StationID(), "ST005");
    EXPECT_EQ(latestCalibrationRows(), "ST005|USER01|ZD4410-000123; STATION-A|USER01|ZD4410-000123");
}

TEST_F(SetOnTheLine, JapaneseTextsReadShowAndWriteBackInTheInstrumentsCodePage) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    const QString stationId = QStringLiteral("東京第一");
    const QString user = QStringLiteral("山田");
    const QString names[] = {QStringLiteral("大阪北"), QStringLiteral("ｶﾅ-1"), QStringLiteral("名古屋駅前")};
    pty.withSimulator([&](zdsim::InstrumentSimulator& sim) {
        sim.setStationId(field16(cp932(stationId)));
        sim.setValue("XZ", field16(cp932(user)));
        for (int n = 0; n < 3; ++n) sim.setStation(n, field16(cp932(names[n])));
    });
    ASSERT_TRUE(connectAndRead());
    window->cmdInst_Click(4);

    // As read: the names keep their blanks, sixteen bytes each.
    const QString asRead[] = {names[0] + QString(10, QLatin1Char(' ')),
                              names[1] + QString(12, QLatin1Char(' ')),
                              names[2] + QString(6, QLatin1Char(' '))};
    EXPECT_EQ(ins().StationID(), stationId);
    EXPECT_EQ(ins().UserID(), user);
    EXPECT_FALSE(ins().Change_StationID() || ins().Change_UserID());
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(ins().StationList(n), asRead[n]) << n;
        EXPECT_EQ(stations().itemText(stations().findData(n)), asRead[n]) << n;
    }
    EXPECT_EQ(stations().currentText(), stationId);
    EXPECT_EQ(set().txtOption[2]->text(), user);
    EXPECT_EQ(latestCalibrationRows(), (stationId + "|" + user + "|ZD4410-000123").toStdString());

    // Detail Settings lists the names as read; closed, it leaves the identity alone.
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* d = qobject_cast<frmFsDialog*>(QApplication::activeModalWidget())) {
            for (int n = 0; n < 3; ++n) shown << d->vfgStation->textMatrix(n, 1);
            d->cmdCancel->click();
        }
    });
    set().cmdOptionDisp[5]->click();
    EXPECT_EQ(shown, (QStringList{asRead[0], asRead[1], asRead[2]}));
    EXPECT_FALSE(ins().Change_StationID());

    // The interval alone: no station write.
    writesReceived();
    set().cmbInterval->setCurrentText("600");
    ASSERT_TRUE(update());
    EXPECT_EQ(writesReceived(), (QList<QByteArray>{"XP,W,0258", "DW,W,"}));

    // A Japanese user ID (pasted: the keys take only letters and digits) and a Japanese station
    // chosen from the list: each sent once, its echo taken, and the writes committed.
    const QString newUser = QStringLiteral("佐藤");
    testsupport::editBox(*set().txtOption[2], newUser);
    chooseStation(2);
    ASSERT_TRUE(update());
    EXPECT_EQ(writesReceived(), (QList<QByteArray>{"XZ,W," + field16(cp932(newUser)),
                                                   "XS,W,****," + field16(cp932(names[2])), "DW,W,"}));

    // Read back equal.
    ASSERT_TRUE(read());
    window->cmdInst_Click(4);
    EXPECT_EQ(ins().UserID(), newUser);
    EXPECT_EQ(ins().StationID(), names[2]);
    EXPECT_EQ(stations().currentIndex(), 2);
    EXPECT_EQ(set().txtOption[2]->text(), newUser);
    QStringList rows = {names[2] + "|" + newUser + "|ZD4410-000123",
                        stationId + "|" + user + "|ZD4410-000123"};
    rows.sort();
    EXPECT_EQ(latestCalibrationRows(), rows.join(QStringLiteral("; ")).toStdString());
}

}  // namespace
