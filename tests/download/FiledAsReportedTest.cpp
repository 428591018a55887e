// Records that take their identity from the instrument (the power events, which name none, and the
// latest calibration) are filed under what the instrument reported, never under an edit the person
// made and has not written. The real main window on the real serial port, the instrument at the other
// end of a pseudo-terminal: a user ID and a station ID edited on the Set page come back after a read
// (the read itself, or an "Update" that found no answer or garbage), flagged for the write; a download
// then stores nothing twice, every head as the instrument reported it. Once "Update" has written an
// edit, that is the instrument's identity, whatever the page holds after it.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "platform/CodePage.h"
#include "settings/SetControl.h"
#include "settings/SetPage.h"
#include "tests/download/PtyWindowFixture.h"
#include "tests/support/PersonEdit.h"
#include "tests/support/simulator/DemoInstrument.h"

namespace {

QByteArray field(const QString& text, int bytes) {
    return platform::encode(text, platform::CodePage::Cp932).leftJustified(bytes, ' ', true);
}

class FiledAsReported : public PtyWindowFixture {
protected:
    // The demo instrument under the identity given, in a start folder of its own, the main window
    // connected to it.
    bool openIn(const QString& name, const QString& station, const QString& user) {
        pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
            s.clearFaults();
            s.setValue("IN", field(QStringLiteral("SIM0001"), 20));
            s.setStationId(field(station, 16));
            s.setValue("XZ", field(user, 16));
            demoinstrument::setUp(s, QDateTime::currentDateTime());
        });
        window.reset();
        const QString folder = dir.filePath(name);
        if (!QDir().mkpath(folder)) return false;
        QDir::setCurrent(folder);
        modMain::ProgramFolder = folder;
        modMain::DataLocation.clear();
        modMain::AutoLoad = modMain::AutoRemoveData = false;
        if (!pty.slavePath().isEmpty() || pty.start())
            qputenv(platform::kPortsEnvironment, pty.slavePath().toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        return waitFor([this] { return window->uclLM7726().Connected(); });
    }
    clsInstrument& ins() { return window->CurrentInstrument(); }
    SetPage& set() { return *window->setPage(); }
    void click(int index) { window->downloadControl()->cmdDown_Click(index); }
    // The person's edits on the Set page, not written.
    void edit(const QString& user, int station) {
        window->cmdInst_Click(4);
        testsupport::editBox(*set().txtOption[2], user);
        set().cmbStation->setCurrentIndex(set().cmbStation->findData(station));
    }
    void faultOnSerialRead(zdsim::SimFault::Kind kind) {
        pty.withSimulator([kind](zdsim::InstrumentSimulator& s) {
            s.addFault(zdsim::SimFault{kind, "IN,R,", 0, -1});
        });
    }

    // Every row the database holds, by table, and every identity its heads and latest calibrations
    // name, as "serial|station|user".
    std::string stored() const {
        QStringList out;
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        for (const char* table :
             {"Log_Head", "Power_Event", "Alarm_Event", "Trouble_Event", "Interval_Event", "cLatestHist"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(rows(table));
        for (const char* table : {"Log_Head", "cLatestHist"}) {
            const platform::RecordSet rs =
                db.query(QStringLiteral("SELECT DISTINCT SerialNo, StationID, UserID FROM %1")
                             .arg(QLatin1String(table)));
            QStringList ids;
            for (int r = 0; r < rs.rowCount(); ++r)
                ids << QStringList{rs.toText(r, QStringLiteral("SerialNo")),
                                   rs.toText(r, QStringLiteral("StationID")),
                                   rs.toText(r, QStringLiteral("UserID"))}
                           .join(QLatin1Char('|'));
            ids.sort();
            out << QLatin1String(table) + QLatin1String(": ") + ids.join(QStringLiteral("; "));
        }
        return out.join(QStringLiteral("\n")).toStdString();
    }
    qint64 powerEventsUnder(const QString& user) const {
        return platform::Database::open(modMain::DatabasePath)
            .query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types = 7 AND UserID = ?"),
                   {user})
            .toInt(0, "n");
    }
};

TEST_F(FiledAsReported, EditsNotWrittenNeverNameAHeadAndNothingIsStoredTwice) {
    enum class Back { ByTheRead, UpdateNoAnswer, UpdateGarbage };
    struct Case {
        const char* name;
        platform::UiLanguage language;
        Back back;     // how the edits come back flagged after a read
        int download;  // the download that follows
    };
    using enum Back;
    using L = platform::UiLanguage;
    const Case cases[] = {
        {"english, the read gives them back, Download Logger Data", L::English, ByTheRead,
         DownloadControl::kDownloadLoggerData},
        {"japanese, Update without an answer, Download Logger Data", L::Japanese, UpdateNoAnswer,
         DownloadControl::kDownloadLoggerData},
        {"english, Update answered with garbage, Download Logger Data", L::English, UpdateGarbage,
         DownloadControl::kDownloadLoggerData},
        {"japanese, the read gives them back, Complete Download", L::Japanese, ByTheRead,
         DownloadControl::kCompleteDownload},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::setUiLanguage(c.language);
        const bool ja = c.language == L::Japanese;
        const QString station = ja ? QStringLiteral("東京第一") : QStringLiteral("STATION-A");
        const QString user = ja ? QStringLiteral("山田") : QStringLiteral("USER01");
        const QString userEdit = ja ? QStringLiteral("佐藤") : QStringLiteral("UPDEN");
        ASSERT_TRUE(openIn(QStringLiteral("case%1").arg(n++), station, user));
        click(DownloadControl::kCompleteDownload);
        const std::string storedOnce = stored();
        ASSERT_GT(rows("Power_Event"), 0) << storedOnce;
        ASSERT_EQ(powerEventsUnder(user), 1) << storedOnce;

        edit(userEdit, 3);
        ASSERT_TRUE(ins().Change_UserID() && ins().Change_StationID());
        const QString stationEdit = ins().StationID();
        if (c.back != ByTheRead) {
            faultOnSerialRead(c.back == UpdateNoAnswer ? zdsim::SimFault::NoAnswer
                                                       : zdsim::SimFault::NoiseLine);
            EXPECT_FALSE(window->setControl()->UpdateInstrument());
            pty.withSimulator([](zdsim::InstrumentSimulator& s) { s.clearFaults(); });
        }
        ASSERT_TRUE(read());
        // Given back, shown and flagged for the write.
        ASSERT_EQ(ins().UserID(), userEdit);
        ASSERT_EQ(ins().StationID(), stationEdit);
        ASSERT_TRUE(ins().Change_UserID() && ins().Change_StationID());

        for (int again = 0; again < 2; ++again) {
            SCOPED_TRACE(again);
            click(c.download);
            EXPECT_EQ(stored(), storedOnce);
        }
        EXPECT_EQ(set().txtOption[2]->text(), userEdit) << "still waiting for Update";
        EXPECT_EQ(writesReceived(), QList<QByteArray>{});
    }
}

// "Update" writes the user ID: the instrument holds it from then on, and a later download files the
// power events under it, not under what the page holds after (here the old ID typed again, unwritten).
TEST_F(FiledAsReported, AWrittenEditIsTheInstrumentsOwnWhateverThePageHoldsAfter) {
    ASSERT_TRUE(openIn(QStringLiteral("written"), QStringLiteral("STATION-A"), QStringLiteral("USER01")));
    click(DownloadControl::kCompleteDownload);
    ASSERT_EQ(powerEventsUnder(QStringLiteral("USER01")), 1);
    window->cmdInst_Click(4);
    testsupport::editBox(*set().txtOption[2], QStringLiteral("UPDEN"));
    writesReceived();
    ASSERT_TRUE(window->setControl()->UpdateInstrument());
    ASSERT_EQ(writesReceived().value(0).left(5), QByteArray("XZ,W,"));
    testsupport::editBox(*set().txtOption[2], QStringLiteral("USER01"));
    ASSERT_TRUE(ins().Change_UserID());

    click(DownloadControl::kDownloadLoggerData);
    EXPECT_EQ(powerEventsUnder(QStringLiteral("UPDEN")), 1);
    EXPECT_EQ(powerEventsUnder(QStringLiteral("USER01")), 1);
    const qint64 events = rows("Power_Event");
    click(DownloadControl::kDownloadLoggerData);
    EXPECT_EQ(rows("Power_Event"), events);
    EXPECT_EQ(ins().UserID(), QStringLiteral("USER01"));
    EXPECT_TRUE(ins().Change_UserID());
}

// "Update" writes the user ID and the instrument takes it, but every reply to the write is lost on
// the way back: the program tells the write failed and cannot know which ID the instrument holds.
// "Download Logger Data" files the power events under what the instrument answers just before its
// memory is read; "Instrument Information" and a second download store nothing again. The edit stays
// flagged for the next "Update" until a read shows that the instrument holds it.
TEST_F(FiledAsReported, AWriteWhoseReplyIsLostFilesUnderWhatTheInstrumentHolds) {
    struct Case {
        const char* name;
        platform::UiLanguage language;
        QString station, user, userEdit;
    };
    using L = platform::UiLanguage;
    const Case cases[] = {
        {"english", L::English, QStringLiteral("STA"), QStringLiteral("USERA"), QStringLiteral("UPDEN")},
        {"japanese", L::Japanese, QStringLiteral("東京第一"), QStringLiteral("山田"), QStringLiteral("佐藤")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::setUiLanguage(c.language);
        ASSERT_TRUE(openIn(QStringLiteral("lost%1").arg(n++), c.station, c.user));
        ASSERT_TRUE(read());
        window->cmdInst_Click(4);
        testsupport::editBox(*set().txtOption[2], c.userEdit);
        pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            s.addFault(zdsim::SimFault{zdsim::SimFault::ReplyLost, "XZ,W,", 0, -1});
        });
        EXPECT_FALSE(window->setControl()->UpdateInstrument());
        const QByteArray held = pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            s.clearFaults();
            return s.value("XZ");
        });
        ASSERT_EQ(held, field(c.userEdit, 16)) << "the instrument took the write";
        ASSERT_TRUE(ins().Change_UserID());

        const QStringList heads{QStringLiteral("SIM0001|%1|%2").arg(c.station, c.userEdit)};
        click(DownloadControl::kDownloadLoggerData);
        const qint64 events = rows("Power_Event");
        ASSERT_GT(events, 0);
        EXPECT_EQ(powerEventHeads(), heads);
        EXPECT_EQ(ins().UserID(), c.userEdit);
        EXPECT_TRUE(ins().Change_UserID()) << "kept for the next Update";

        ASSERT_TRUE(read());
        EXPECT_EQ(ins().UserID(), c.userEdit);
        click(DownloadControl::kDownloadLoggerData);
        EXPECT_EQ(powerEventHeads(), heads);
        EXPECT_EQ(rows("Power_Event"), events);
    }
}

// A is downloaded, "Update" writes UPDEN into it, and a download files under it. Then A2, with A's
// serial number and memory but other IDs (an instrument renumbered, or its IDs changed on another
// computer), takes its place behind the port that stays: its power events are filed under the IDs it
// answers, once, and neither the download after "Instrument Information" nor a "Complete Download"
// stores them again.
TEST_F(FiledAsReported, AnotherInstrumentWithTheSameSerialNumberFilesUnderItsOwnIds) {
    ASSERT_TRUE(openIn(QStringLiteral("renumbered"), QStringLiteral("STA"), QStringLiteral("USERA")));
    click(DownloadControl::kCompleteDownload);
    const qint64 events = rows("Power_Event");
    ASSERT_GT(events, 0);
    window->cmdInst_Click(4);
    testsupport::editBox(*set().txtOption[2], QStringLiteral("UPDEN"));
    ASSERT_TRUE(window->setControl()->UpdateInstrument());
    click(DownloadControl::kDownloadLoggerData);
    ASSERT_EQ(powerEventHeads(), (QStringList{"SIM0001|STA|UPDEN", "SIM0001|STA|USERA"}));

    pty.withSimulator([](zdsim::InstrumentSimulator& s) {
        s.setValue("XZ", field(QStringLiteral("USERX"), 16));
        s.setStationId(field(QStringLiteral("STX"), 16));
    });
    const QStringList heads{"SIM0001|STA|UPDEN", "SIM0001|STA|USERA", "SIM0001|STX|USERX"};
    click(DownloadControl::kDownloadLoggerData);
    EXPECT_EQ(powerEventHeads(), heads);
    EXPECT_EQ(rows("Power_Event"), 3 * events);
    EXPECT_EQ(ins().UserID(), QStringLiteral("UPDEN")) << "the page as it was";
    EXPECT_FALSE(ins().Change_UserID());

    ASSERT_TRUE(read());
    EXPECT_EQ(ins().UserID(), QStringLiteral("USERX"));
    for (const int download : {DownloadControl::kDownloadLoggerData, DownloadControl::kCompleteDownload}) {
        SCOPED_TRACE(download);
        click(download);
        EXPECT_EQ(powerEventHeads(), heads);
        EXPECT_EQ(rows("Power_Event"), 3 * events);
    }
}

}  // namespace
