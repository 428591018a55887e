// Deleting stored data through the delete menu over a real import: one log of each kind, a
// category, a month folder and everything; the rows left in every table and the trend files left;
// the password and the question in front; a failure in the middle that leaves everything as it
// was; the tree, the list and the current log afterwards.
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <limits>

#include <cerrno>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "navigator/LogDeletion.h"
#include "platform/FileHandle.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"
#include "tests/navigator/DataPageFixture.h"
#include "tests/support/FatLikeFileSystem.h"

namespace {

using navtest::dashes;

const QString kRoot = QStringLiteral("0 #");
const char* const kDetailTables[] = {"Interval_Data", "Interval_Event", "Alarm_Data",  "cHistory",
                                     "Bump",          "SnapShot",       "Alarm_Event", "Trouble_Event",
                                     "Power_Event",   "SensorHistory"};
const char* const kPassword = "Secret";

// Everything a deletion may touch: head rows, detail rows by owner, latest calibrations, files.
struct State {
    std::map<std::string, std::multiset<qint64>> rows;
    qint64 latest = 0;
    std::set<QString> files;
    friend bool operator==(const State&, const State&) = default;
};

void PrintTo(const State& s, std::ostream* os) {
    for (const auto& [table, owners] : s.rows) *os << table << ":" << owners.size() << " ";
    *os << "latest:" << s.latest << " files:";
    for (const QString& f : s.files) *os << f.toStdString() << " ";
}

class DeleteTest : public navtest::DataPageFixture {
protected:
    void SetUp() override {
        DataPageFixture::SetUp();
        modelSwitch = true;
        modMain::SetPassword(kPassword);
        import(navtest::instrumentImage("SN-A", "ST-1", "ANN"), "SN-A", "ST-1", "ANN");
        import(navtest::instrumentImage("SN-B", "ST-2", "BEN", 3), "SN-B", "ST-2", "BEN");

        // A log whose name begins with another log's name, in the same month folder, with its own file.
        const qint64 first = firstSeqNo(records::kTypeInterval);
        const platform::RecordSet head = query("SELECT Names, FolderID FROM Log_head WHERE SeqNo=?", {first});
        const QString name = head.toText(0, "Names"), folder = head.toText(0, "FolderID");
        ASSERT_TRUE(QFile::exists(trendFile(folder, name)));
        sibling = addHead(records::kTypeInterval, name + "0", "SN-A", "ST-1", "ANN", folder);
        writeFile(trendFile(folder, name + "0"));
        // A bar hole with its file and samples, and a sensor-change head with rows in a table only
        // some databases hold.
        barHole = addHead(records::kTypeBarHole, "BH-1", "SN-A", "ST-1", "ANN", folder, 1);
        writeFile(trendFile(folder, "BH-1"));
        execute("INSERT INTO Interval_Data (RelNo) VALUES (?)", {barHole});
        sensor = addHead(records::kTypeSensorHistory, "change", "SN-A", "ST-1", "ANN", "-----");
        execute(
            "CREATE TABLE SensorHistory (SeqNo INTEGER PRIMARY KEY, RelNo INTEGER, Dates TEXT, SensorNo "
            "INTEGER, "
            "GasName TEXT, FullScale REAL)");
        execute("INSERT INTO SensorHistory (RelNo) VALUES (?), (?)", {sensor, sensor});
        execute("INSERT INTO cLatestHist (SerialNo, StationID, UserID) VALUES ('SN-A', 'ST-1', 'ANN')");

        setGrouping(false, false, false);
        rebuild();
    }

    QString trendFile(const QString& folder, const QString& name) {
        return modTrendFile::TrendFilePath(modMain::DataFolder, folder, name);
    }
    static void writeFile(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(28, '\1'));
    }

    State state() {
        State s;
        for (qint64 seq : seqNos()) s.rows["Log_head"].insert(seq);
        for (const char* table : kDetailTables) {
            s.rows[table];  // present also when empty
            platform::RecordSet rs;
            try {
                rs = query(QStringLiteral("SELECT RelNo FROM %1").arg(table));
            } catch (const platform::DatabaseError&) {
                s.rows.erase(table);  // a table this database lacks
                continue;
            }
            for (int r = 0; r < rs.rowCount(); ++r) s.rows[table].insert(rs.toInt(r, "RelNo"));
        }
        s.latest = query("SELECT COUNT(*) AS n FROM cLatestHist").toInt(0, "n");
        QDirIterator it(modMain::DataFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) s.files.insert(QDir(modMain::DataFolder).relativeFilePath(it.next()));
        return s;
    }
    // The state without the logs, from the given tables, and without their trend files.
    State without(State s, const std::set<qint64>& logs, const std::vector<const char*>& tables) {
        for (qint64 seq : logs) {
            s.rows["Log_head"].erase(seq);
            for (const char* t : tables) s.rows[t].erase(seq);
            const platform::RecordSet h =
                query("SELECT Types, FolderID, Names FROM Log_head WHERE SeqNo=?", {seq});
            const int types = int(h.toInt(0, "Types"));
            if (types == records::kTypeInterval || types == records::kTypeAlarmTrend ||
                types == records::kTypeBarHole)
                s.files.erase(
                    QDir(modMain::DataFolder)
                        .relativeFilePath(records::TrendFilePath(modMain::DataFolder, h.toText(0, "FolderID"),
                                                                 h.toText(0, "Names"), types)));
        }
        return s;
    }

    // The delete menu on a key, the password typed, the question answered.
    void deleteKey(const QString& key, const QString& password = kPassword, int answer = platform::vbYes) {
        answerPassword(password);
        dialogs.msgBoxAnswers.push_back(answer);
        chooseDelete(key);
        dialogs.msgBoxAnswers.clear();
    }

    qint64 sibling = 0, barHole = 0, sensor = 0;
};

const std::vector<const char*> kNineTables = {"Interval_Data",  "Alarm_Data",  "cHistory",
                                              "Interval_Event", "Alarm_Event", "Trouble_Event",
                                              "Power_Event",    "Bump",        "SnapShot"};

TEST_F(DeleteTest, OneLogOfEachKindTakesItsRowsAndItsOwnFileOnly) {
    const struct {
        int types;
        std::vector<const char*> tables;
    } kinds[] = {{records::kTypeInterval, {"Interval_Data", "Interval_Event"}},
                 {records::kTypeBarHole, {"Interval_Data", "Interval_Event"}},
                 {records::kTypeAlarmTrend, {"Alarm_Data"}},
                 {records::kTypeHistory, {"cHistory"}},
                 {records::kTypeAlarmEvents, {"Alarm_Event"}},
                 {records::kTypeTroubleEvents, {"Trouble_Event"}},
                 {records::kTypePowerEvents, {"Power_Event"}},
                 {records::kTypeSensorHistory, {"SensorHistory"}},
                 {records::kTypeBump, {"Bump"}},
                 {records::kTypeSnapShot, {"SnapShot"}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.types);
        const qint64 seq = firstSeqNo(k.types);
        ASSERT_GT(seq, 0);
        const LogKinds::Kind* kind = LogKinds::byCode(k.types);
        const QString key = LogKinds::logKey(*kind, seq);
        const QString name =
            query("SELECT Names FROM Log_head WHERE SeqNo=?", {seq}).toText(0, "Names").trimmed();
        // The log listed and current, as after a click on it.
        const platform::RecordSet h = query("SELECT FolderID FROM Log_head WHERE SeqNo=?", {seq});
        const QString category = h.toText(0, "FolderID") + ' ' + QLatin1Char(kind->category);
        control->ShowLogList(category);
        ASSERT_NE(list().item(key), nullptr);
        selectedDataType = k.types;
        selectedSeqNo = seq;
        const State expected = without(state(), {seq}, k.tables);
        dialogs.prompts.clear();

        deleteKey(key);

        EXPECT_EQ(state(), expected);
        EXPECT_EQ(dialogs.prompts.value(0), "Delete sample " + name + ".\r\nReady?");
        EXPECT_EQ(dialogs.titles.value(0), "Delete Sample");
        EXPECT_EQ(list().item(key), nullptr);
        EXPECT_NE(tree().node(category), nullptr);  // stays until the next rebuild
        EXPECT_EQ(selectedDataType, records::kTypeNone);
        EXPECT_EQ(selectedSeqNo, 0);
    }
    // The sibling whose name begins alike kept its file.
    EXPECT_EQ(seqNos("SeqNo=?", {sibling}).size(), 1u);
}

// A bar-hole measurement as a download stores it: its Names made as an interval trend's ("iv" + start
// + serial), its file named "bh" there. Its deletion takes that file and never the file under its
// interval name, which is another log's.
TEST_F(DeleteTest, ABarHoleNamedAsADownloadNamesItTakesItsOwnFileOnly) {
    testimage::IntervalLog measured = everykind::intervalLog(5, 40);
    for (testimage::GasBlock& gas : measured.header.gases) gas.tag += 0x40;  // 42h..47h: a bar hole
    measured.header.serialNo = "SN-C";
    measured.header.stationId = "ST-3";
    measured.header.userId = "CAT";
    testimage::MemoryImageBuilder image;
    image.placeIntervalLogs({measured});
    import(image, "SN-C", "ST-3", "CAT");
    const std::set<qint64> stored = seqNos("Types=? AND SerialNo=?", {records::kTypeBarHole, "SN-C"});
    ASSERT_EQ(stored.size(), 1u);
    const qint64 seq = *stored.begin();
    const platform::RecordSet h = query("SELECT Names, FolderID FROM Log_head WHERE SeqNo=?", {seq});
    const QString names = h.toText(0, "Names"), folder = h.toText(0, "FolderID");
    ASSERT_TRUE(names.startsWith("iv")) << names.toStdString();
    const QString own = records::TrendFilePath(modMain::DataFolder, folder, names, records::kTypeBarHole);
    ASSERT_TRUE(QFileInfo(own).fileName().startsWith("bh"));
    ASSERT_TRUE(QFile::exists(own));
    // An interval trend of the same name, with its file.
    const qint64 interval = addHead(records::kTypeInterval, names, "SN-C", "ST-3", "CAT", folder);
    writeFile(trendFile(folder, names));
    rebuild();

    const LogKinds::Kind* kind = LogKinds::byCode(records::kTypeBarHole);
    control->ShowLogList(folder + ' ' + QLatin1Char(kind->category));
    const QString key = LogKinds::logKey(*kind, seq);
    ASSERT_NE(list().item(key), nullptr);
    const State expected = without(state(), {seq}, {"Interval_Data", "Interval_Event"});
    deleteKey(key);
    EXPECT_EQ(state(), expected);
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(trendFile(folder, names)));
    EXPECT_EQ(seqNos("SeqNo=?", {interval}).size(), 1u);
}

TEST_F(DeleteTest, TheCurrentLogStaysUnlessTheDeletedLogIsIt) {
    const qint64 current = firstSeqNo(records::kTypeInterval);
    const LogKinds::Kind& interval = *LogKinds::byCode(records::kTypeInterval);
    const struct {
        const char* what;
        QString key;
        bool cleared;
    } cases[] = {
        {"another log of its kind", LogKinds::logKey(interval, sibling), false},
        {"its number under another kind", LogKinds::logKey(*LogKinds::byCode(records::kTypeBarHole), current),
         false},
        {"the current log itself", LogKinds::logKey(interval, current), true},
    };
    const QString category =
        query("SELECT FolderID FROM Log_head WHERE SeqNo=?", {current}).toText(0, "FolderID") + " I";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        control->ShowLogList(category);
        selectedDataType = records::kTypeInterval;
        selectedSeqNo = current;
        deleteKey(c.key);
        EXPECT_EQ(selectedDataType, c.cleared ? records::kTypeNone : records::kTypeInterval);
        EXPECT_EQ(selectedSeqNo, c.cleared ? 0 : current);
    }
}

// The question names what goes, where it stands in the tree and how many logs it holds, so a wrong
// target shows before the password is of any use.
TEST_F(DeleteTest, ACategoryOrAFolderTakesEveryLogBelowItWithAllItsDetailRows) {
    const struct {
        const char* key;
        const char* filter;
        const char* target;
    } cases[] = {
        {"06/24 A", "Types=2 AND FolderID='06/24'", "06/24 > Alarm Trend"},
        {"----- D", "Types=3 AND FolderID='-----'", "----- > Calibration History"},
        // interval trends, a bar hole and the sibling, files and all
        {"01/24 M", "FolderID='01/24'", "01/24"},
        {"----- X", "Types=8", "----- > Sensor Change History"},  // SensorHistory keeps its rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        rebuild();
        const std::set<qint64> logs = seqNos(c.filter);
        ASSERT_FALSE(logs.empty());
        const State expected = without(state(), logs, kNineTables);
        dialogs.prompts.clear();
        deleteKey(c.key);
        EXPECT_EQ(state(), expected);
        EXPECT_EQ(dialogs.prompts.value(0),
                  QStringLiteral("Delete Samples in Folder.\r\n%1 (%2 logs)\r\nReady?")
                      .arg(QLatin1String(c.target))
                      .arg(logs.size()));
        EXPECT_EQ(dialogs.titles.value(0), "Delete Data in Folder");
        EXPECT_TRUE(seqNos(c.filter).empty());
    }
    EXPECT_EQ(state().rows["SensorHistory"].size(), 2u);
}

TEST_F(DeleteTest, DeletingEverythingLeavesTheLatestCalibrationsAndAnEmptyDataFolder) {
    const qint64 latest = state().latest;
    // A link inside the data folder goes as a link; its target stays.
    QTemporaryDir outside;
    writeFile(outside.filePath("keep.Dat"));
    ASSERT_TRUE(QFile::link(outside.path(), modMain::DataFolder + "/link"));

    deleteKey(kRoot);

    const State after = state();
    for (const auto& [table, owners] : after.rows)
        EXPECT_EQ(owners.size(), table == "SensorHistory" ? 2u : 0u) << table;
    EXPECT_EQ(after.latest, latest);
    EXPECT_TRUE(QFileInfo(modMain::DataFolder).isDir());
    EXPECT_TRUE(QDir(modMain::DataFolder)
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside.filePath("keep.Dat")));
    EXPECT_EQ(dialogs.prompts.value(0), "Delete all samples.\r\nReady?");
    EXPECT_EQ(tree().nodeCount(), 1);
    EXPECT_EQ(list().itemCount(), 0);
}

// A deletion long enough to show its progress: the progress window shows, captioned by the question's
// title, with steps that go from 0 % to 100 %; the window answers between them (a timer ticks, a close
// waits for the deletion and comes after it), the page is locked meanwhile and given back; and the
// deletion took exactly the chosen logs, their rows and their trend files. Told after every step here,
// as many logs would be.
TEST_F(DeleteTest, ALongDeletionShowsItsProgressWithTheWindowAnswering) {
    const struct {
        const char* key;
        const char* caption;
        const char* filter;  // the logs chosen; none: everything
    } cases[] = {
        {"01/24 M", "Delete Data in Folder", "FolderID='01/24'"},
        {"0 #", "Delete Samples", nullptr},
    };
    control->setProgressPace(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        rebuild();
        State expected = state();
        if (c.filter) {
            expected = without(expected, seqNos(c.filter), kNineTables);
        } else {
            for (auto& [table, owners] : expected.rows)
                if (table != "SensorHistory") owners.clear();
            expected.rows.erase("Log_head");  // listed only with a row
            expected.files.clear();
        }
        dialogs.prompts.clear();
        const size_t filesGoing = state().files.size() - expected.files.size();
        ASSERT_GT(filesGoing, 2u);

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        struct Step {
            QString label;
            int ticks;
            bool shown, pageLocked;
        };
        std::vector<Step> steps;
        const auto seen = QObject::connect(upload.get(), &frmUpload::labelChanged, [&](const QString& label) {
            steps.push_back({label, ticks, upload->isVisible(), !page->isEnabled()});
            if (steps.size() == 2) page->close();  // the person closes the window meanwhile
        });
        QString caption;
        const auto titled = QObject::connect(upload.get(), &frmUpload::labelChanged,
                                             [&] { caption = upload->windowTitle(); });

        deleteKey(c.key);
        QObject::disconnect(seen);
        QObject::disconnect(titled);

        EXPECT_EQ(state(), expected);
        EXPECT_EQ(dialogs.prompts.size(), 1);  // the question alone: no failure
        ASSERT_GE(steps.size(), filesGoing);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(steps.front().label, "Now Updating Database 0%");
        EXPECT_EQ(steps.back().label, "Now Updating Database 100%");
        EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const Step& step) {
            return !step.label.endsWith(QLatin1String(" 0%")) && !step.label.endsWith(QLatin1String(" 100%"));
        })) << "nothing told between the ends";
        int last = -1;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.label.toStdString());
            const int percent = step.label.section(' ', -1).chopped(1).toInt();
            EXPECT_GE(percent, last);
            last = percent;
            EXPECT_TRUE(step.shown);
            EXPECT_TRUE(step.pageLocked);
        }
        EXPECT_GT(steps.back().ticks, steps.front().ticks) << "no event was handled while it ran";
        EXPECT_TRUE(page->isVisible()) << "closed in the middle of the deletion";
        EXPECT_FALSE(upload->isVisible());
        EXPECT_TRUE(page->isEnabled());
        // The close asked meanwhile comes once the deletion is over.
        QElapsedTimer waited;
        waited.start();
        while (page->isVisible() && waited.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(page->isVisible());
        page->show();
    }
}

// What a person does on the page while a deletion runs (a right click on the next month's row, Down
// and Return on the menu), queued during the deletion's last yield and delivered after it, is dropped:
// it would otherwise open the menu on the rebuilt tree, where another month stands on that row, and
// delete it. The deletion took the month chosen; the input opened no menu, no password window and no
// second question.
TEST_F(DeleteTest, InputQueuedDuringADeletionIsDroppedNeverReplayed) {
    const QStringList months = childKeys(kRoot);
    ASSERT_GE(months.size(), 3);
    const QString chosen = months[0], next = months[1];
    const std::set<qint64> chosenLogs = seqNos("FolderID=?", {tree().node(chosen)->text(0)});
    ASSERT_FALSE(chosenLogs.empty());
    const State expected = without(state(), chosenLogs, kNineTables);
    const QPoint nextRow = pointOf(tree(), tree().node(next));

    int passwordWindows = 0;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<frmPassword*>(QApplication::activeModalWidget())) {
            ++passwordWindows;
            w->txtPass->setText(kPassword);
            w->cmdPass[0]->click();
        }
    });
    answering.start(5);
    auto key = [](QObject* to, QEvent::Type type, int k) {
        QCoreApplication::postEvent(to, new QKeyEvent(type, k, Qt::NoModifier));
    };
    bool posted = false;
    control->setProgressPace(0, 60'000);  // told at its start and its end
    QObject::connect(upload.get(), &frmUpload::labelChanged, [&](const QString& label) {
        if (posted || !label.endsWith(QLatin1String(" 100%"))) return;
        posted = true;
        // Posted by a call queued now: delivered by the yield that follows, it posts the person's
        // input, which waits for the next pass of the event loop.
        QMetaObject::invokeMethod(
            page.get(),
            [&] {
                QWidget* rows = tree().viewport();
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QCoreApplication::postEvent(
                        rows,
                        new QMouseEvent(type, nextRow, rows->mapToGlobal(nextRow), Qt::RightButton,
                                        type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                                        Qt::NoModifier));
                for (const int k : {int(Qt::Key_Down), int(Qt::Key_Return)}) {
                    key(page->mnuDeletes, QEvent::KeyPress, k);
                    key(page->mnuDeletes, QEvent::KeyRelease, k);
                }
            },
            Qt::QueuedConnection);
    });
    dialogs.msgBoxAnswers = {platform::vbYes, platform::vbYes};
    chooseDelete(chosen);
    for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
    answering.stop();

    EXPECT_TRUE(posted);
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(passwordWindows, 1);
    EXPECT_EQ(dialogs.prompts.size(), 1);
    EXPECT_FALSE(page->mnuDeletes->isVisible());
    EXPECT_TRUE(page->isEnabled());
}

// Pictures of the folder question with the Qt message box, in English and Japanese, for a look by eye
// (run by hand under a display: QT_QPA_PLATFORM=xcb DISPLAY=... --gtest_also_run_disabled_tests).
// Saves PNGs to $ZD4410_SHOTS or /tmp/delete/; the question is answered No.
TEST_F(DeleteTest, DISABLED_TheFolderQuestionInEnglishAndJapanese) {
    platform::setDialogs(nullptr);
    const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/delete"));
    QDir().mkpath(folder);
    for (const bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        rebuild();
        QTimer shooting;
        QObject::connect(&shooting, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shooting.stop();
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral("%1/question-%2.png").arg(folder, japanese ? "ja" : "en"));
            box->button(QMessageBox::No)->click();
        });
        answerPassword(kPassword);
        shooting.start(200);
        chooseDelete("01/24 I");
    }
    platform::setDialogs(&dialogs);
}

TEST_F(DeleteTest, APasswordRefusedOrANoDeletesNothing) {
    const State before = state();
    deleteKey(kRoot, "wrong");  // refused: the window stays open, then is closed
    EXPECT_EQ(dialogs.prompts, QStringList({"Incorrect Password Entered"}));

    answerPassword(QString());  // the close box
    chooseDelete(kRoot);
    deleteKey("01/24 M", kPassword, platform::vbNo);
    deleteKey(LogKinds::logKey(*LogKinds::byCode(records::kTypeInterval), firstSeqNo(records::kTypeInterval)),
              QString("sECRET"), platform::vbNo);
    EXPECT_EQ(state(), before);
    // Each delete asked again: the accepted password before a No counts for nothing later.
    EXPECT_EQ(dialogs.prompts.size(), 3);
}

TEST_F(DeleteTest, AFailingStatementLeavesTheDatabaseAndTheFilesAsTheyWere) {
    execute("DROP TABLE Power_Event");  // the seventh of nine statements fails
    const State before = state();
    deleteKey("01/24 M");
    EXPECT_EQ(state(), before);
    ASSERT_EQ(dialogs.prompts.size(), 2);
    EXPECT_TRUE(dialogs.prompts[1].startsWith("Data could not be deleted; nothing was changed."))
        << dialogs.prompts[1].toStdString();
    EXPECT_EQ(dialogs.titles[1], "Data base Error");
    EXPECT_NE(tree().node("01/24 M"), nullptr);
}

TEST_F(DeleteTest, AFileThatCannotBeRemovedLeavesEverythingAsItWas) {
    const State before = state();
    LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
    int moves = 0;
    deletion.moveFile = [&](const QString& from, const QString& to) {
        return ++moves != 2 && QDir().rename(from, to);  // the second file resists
    };
    EXPECT_THROW(deletion.DeleteSelected({"FolderID=?", {QStringLiteral("01/24")}}), LogDeletionError);
    EXPECT_EQ(state(), before);
    EXPECT_GE(moves, 2);

    // The whole trend folder resisting stops "everything" too.
    moves = 1;  // the next move is the second
    EXPECT_THROW(deletion.DeleteAll(), LogDeletionError);
    EXPECT_EQ(state(), before);
}

// A trend file that truly cannot be set aside (its name with the deletion's mark would be longer than a
// file name may be) is named with the system's cause, and nothing is deleted.
TEST_F(DeleteTest, AFileThatCannotBeSetAsideIsNamedWithTheSystemsCause) {
    const QString folder =
        query("SELECT FolderID FROM Log_head WHERE SeqNo=?", {firstSeqNo(records::kTypeInterval)})
            .toText(0, "FolderID");
    const QString names(251, QLatin1Char('n'));
    const qint64 seq = addHead(records::kTypeInterval, names, "SN-A", "ST-1", "ANN", folder);
    writeFile(trendFile(folder, names));
    const State before = state();
    try {
        LogDeletion(modMain::DatabasePath, modMain::DataLocation).DeleteOne({records::kTypeInterval, seq});
        ADD_FAILURE() << "deleted";
    } catch (const LogDeletionError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("%1 cannot be removed: %2")
                      .arg(trendFile(folder, names), platform::errnoText(ENAMETOOLONG)));
    }
    EXPECT_EQ(state(), before);
}

TEST_F(DeleteTest, EverythingRefusesATrendFolderThatIsALinkOrAnUnsetLocation) {
    const State before = state();
    QTemporaryDir outside;
    writeFile(outside.filePath("keep.Dat"));
    ASSERT_TRUE(QDir(modMain::DataFolder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), modMain::DataFolder));
    EXPECT_THROW(LogDeletion(modMain::DatabasePath, modMain::DataLocation).DeleteAll(), LogDeletionError);
    EXPECT_TRUE(QFile::exists(outside.filePath("keep.Dat")));
    EXPECT_EQ(state().rows, before.rows);
    for (const char* location : {"", "/"})
        EXPECT_THROW(LogDeletion(modMain::DatabasePath, location).DeleteAll(), LogDeletionError) << location;
    EXPECT_EQ(state().rows, before.rows);
}

TEST_F(DeleteTest, AfterAFolderDeletionTheNodeAtTheParentsPlaceIsSelected) {
    // 05/24 holds snapshots only: its category goes, and so does the folder.
    const int parentIndex = tree().indexOf("05/24 M");
    deleteKey("05/24 O");
    EXPECT_EQ(tree().node("05/24 M"), nullptr);
    const QString now = platform::KeyedTree::keyOf(tree().nodeAt(parentIndex));
    EXPECT_EQ(tree().selectedKey(), now);
    EXPECT_EQ(tree().dropHighlight(), now);
    EXPECT_EQ(list().columnCaption(0), now.endsWith(" M") ? "Folder" : "Name");

    // When the tree has become shorter than that place, the root is listed and nothing selected.
    execute("DELETE FROM Log_head WHERE FolderID<>'06/24'");
    rebuild();
    ASSERT_EQ(tree().nodeCount(), 3);  // root, 06/24, Alarm Trend
    tree().selectNode(QString());
    deleteKey("06/24 A");
    EXPECT_EQ(tree().nodeCount(), 1);
    EXPECT_TRUE(tree().selectedKey().isEmpty());
    EXPECT_EQ(list().columnCaption(0), "DataName");
}

TEST_F(DeleteTest, AKeyWhoseNumberIsNoNumberDeletesNothing) {
    const State before = state();
    for (const char* key : {"5x G", "-1 G", "01 G", "1 Z", ""}) {
        answerPassword(kPassword);
        chooseDelete(QString::fromLatin1(key));
    }
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_EQ(state(), before);
}

// A deletion killed part-way (SIGKILL in a child process that runs it: after each file or folder it
// moved aside, and after its commit), then the next start's own walk: rows and trend files agree again,
// as before the deletion where it was not committed, as after it where it was, and nothing stays aside.
// A person's file whose name differs from a deletion's mark only in letter case is no deletion's: the
// start leaves it as it is.
class KilledDeletionTest : public DeleteTest {
protected:
    void SetUp() override {
        DeleteTest::SetUp();
        const QString trendFile = modMain::DataFolder + QLatin1Char('/') + *state().files.begin();
        ASSERT_TRUE(trendFile.endsWith(QLatin1String(".Dat")));
        writeFile(trendFile + QStringLiteral(".DELETING"));
    }
    static void nextStart() {
        QDir().mkpath(modMain::DataFolder);  // the start makes a missing Data folder first
        LogDeletion(modMain::DatabasePath, modMain::DataLocation).PutRightWhatAKillLeft();
    }
    static bool nothingAside() {
        QDirIterator it(modMain::DataLocation, {QStringLiteral("*.deleting")},
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                        QDirIterator::Subdirectories);
        return !it.hasNext();
    }

    // Everything a deletion has moved aside: files, and folders with each entry they hold.
    static qint64 entriesAside() {
        qint64 n = 0;
        QDirIterator it(modMain::DataLocation,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().contains(QLatin1String(".deleting"))) ++n;
        return n;
    }

    // The deletion run in a child killed after its move number killAt, or after its commit.
    static void killed(const std::function<void(LogDeletion&)>& run, int killAt, bool committed) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
            int moved = 0;
            deletion.moveFile = [&](const QString& from, const QString& to) {
                const bool ok = QDir().rename(from, to);
                if (++moved == killAt) ::raise(SIGKILL);
                return ok;
            };
            if (committed) platform::SetCommitProbe([](const QString&) { ::raise(SIGKILL); });
            try {
                run(deletion);
            } catch (...) {
            }
            ::_exit(99);  // not killed where asked
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_FALSE(nothingAside());
    }

    // The deletion killed after each of its `moves` moves, then after its commit.
    void killAtEachStep(const std::function<void(LogDeletion&)>& run, int moves, const State& after) {
        const State before = state();
        ASSERT_GT(moves, 0);
        for (int killAt = 1; killAt <= moves + 1; ++killAt) {
            const bool committed = killAt > moves;
            SCOPED_TRACE(committed ? std::string("after the commit")
                                   : "after move " + std::to_string(killAt));
            killed(run, killAt, committed);
            if (HasFatalFailure()) return;

            nextStart();
            EXPECT_EQ(state(), committed ? after : before);
            EXPECT_TRUE(nothingAside());
            nextStart();  // a second start changes nothing
            EXPECT_EQ(state(), committed ? after : before);
        }
    }
};

TEST_F(KilledDeletionTest, OneLog) {
    const qint64 one = firstSeqNo(records::kTypeInterval);
    const State after = without(state(), {one}, {"Interval_Data", "Interval_Event"});
    killAtEachStep(
        [&](LogDeletion& d) {
            d.DeleteOne({records::kTypeInterval, one});
        },
        int(state().files.size() - after.files.size()), after);
}

TEST_F(KilledDeletionTest, AFolder) {
    const State after = without(state(), seqNos("FolderID='01/24'"), kNineTables);
    killAtEachStep(
        [](LogDeletion& d) {
            d.DeleteSelected({"FolderID=?", {QStringLiteral("01/24")}});
        },
        int(state().files.size() - after.files.size()), after);
}

TEST_F(KilledDeletionTest, AllStoredData) {
    State after = state();
    for (auto& [table, owners] : after.rows)
        if (table != "SensorHistory") owners.clear();
    after.rows.erase("Log_head");  // listed only with a row
    after.files.clear();
    killAtEachStep([](LogDeletion& d) { d.DeleteAll(); }, 1, after);
}

// Where the file system cannot rename without replacing nor link (a FAT or exFAT stick, an NFS share),
// one log, a month folder and all stored data go as they go on the disk: their rows and their files,
// nothing left aside.
TEST_F(DeleteTest, DeletionsWhereTheFileSystemCannotRenameWithoutReplacingTakeWhatTheyTakeOnTheDisk) {
    const auto inChild = [](const std::function<void(LogDeletion&)>& run) {
        return testsupport::inFatLikeChild([&] {
            LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
            EXPECT_NO_THROW(run(deletion));
        });
    };
    const qint64 one = firstSeqNo(records::kTypeInterval);
    const State afterOne = without(state(), {one}, {"Interval_Data", "Interval_Event"});
    ASSERT_LT(afterOne.files.size(), state().files.size());
    EXPECT_TRUE(inChild([&](LogDeletion& d) { d.DeleteOne({records::kTypeInterval, one}); }));
    EXPECT_EQ(state(), afterOne);

    const State afterFolder = without(state(), seqNos("FolderID='01/24'"), kNineTables);
    ASSERT_LT(afterFolder.files.size(), afterOne.files.size());
    EXPECT_TRUE(inChild([](LogDeletion& d) { d.DeleteSelected({"FolderID=?", {QStringLiteral("01/24")}}); }));
    EXPECT_EQ(state(), afterFolder);

    State afterAll = state();
    for (auto& [table, owners] : afterAll.rows)
        if (table != "SensorHistory") owners.clear();
    afterAll.rows.erase("Log_head");  // listed only with a row
    afterAll.files.clear();
    EXPECT_TRUE(inChild([](LogDeletion& d) { d.DeleteAll(); }));
    EXPECT_EQ(state(), afterAll);
    EXPECT_TRUE(QFileInfo(modMain::DataFolder).isDir());
    QDirIterator aside(modMain::DataLocation, {QStringLiteral("*.deleting")},
                       QDir::AllEntries | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    EXPECT_FALSE(aside.hasNext());
}

// A start that finishes a deletion killed after its commit tells it from its start to its end, and
// truly: each share told is the share of what was aside that is gone (removed, or put back), strictly
// between 0 and 100 on the way, 100 at the end. A start with nothing left to finish tells nothing.
TEST_F(KilledDeletionTest, FinishingItIsToldTrulyFromStartToEnd) {
    const struct {
        const char* what;
        std::function<void(LogDeletion&)> run;
    } cases[] = {
        {"a folder",
         [](LogDeletion& d) {
             d.DeleteSelected({"FolderID=?", {QStringLiteral("01/24")}});
         }},
        {"everything", [](LogDeletion& d) { d.DeleteAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        killed(c.run, std::numeric_limits<int>::max(), true);
        if (HasFatalFailure()) return;
        const qint64 aside = entriesAside();
        ASSERT_GT(aside, 2);

        QDir().mkpath(modMain::DataFolder);
        LogDeletion start(modMain::DatabasePath, modMain::DataLocation);
        start.tellEveryMs = 0;
        std::vector<std::pair<qint64, qint64>> told;
        start.progress = [&](qint64 done, qint64 total) {
            told.emplace_back(done, total);
            const qint64 gone = aside - entriesAside();
            // done/total == gone/aside, nothing told while the total is not known yet
            EXPECT_EQ(total == 0 ? 0 : done * aside, total == 0 ? gone : gone * total)
                << done << " of " << total << " told, " << gone << " of " << aside << " gone";
        };
        start.PutRightWhatAKillLeft();
        EXPECT_TRUE(nothingAside());
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().first, told.back().second);
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [](const auto& t) { return t.first > 0 && t.first < t.second; }));

        told.clear();
        start.PutRightWhatAKillLeft();
        EXPECT_TRUE(told.empty());
    }
}

}  // namespace
