// The sheet of an alarm trend: identity rows, and per gas the caption, the reading at the alarm
// moment from record 361 of the log's trend file, and the warning and alarm levels.
#include <QFile>

#include "core/modTrendFile.h"
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;

class AlarmTrendSheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        b.placeAlarmTrend(0, everykind::alarmLog(0));
        import(b);
        log_ = seqNoOf(records::kTypeAlarmTrend);
        const platform::RecordSet head = headRow(log_);
        trendFile_ = modTrendFile::TrendFilePath(modMain::DataFolder, head.toText(0, "FolderID"),
                                                 head.toText(0, "Names"));
        ASSERT_TRUE(QFile::exists(trendFile_));
        ASSERT_EQ(QFileInfo(trendFile_).size(), 720 * 28);
    }
    // Writes the stored single of a gas in the alarm-moment record as the file holds it.
    void putStored(int gas, float stored) {
        QFile f(trendFile_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(360 * 28 + 8 + 4 * (gas - 1)));
        f.write(reinterpret_cast<const char*>(&stored), 4);
    }
    // The imported file, cut to its first bytes.
    void cutTrendFile(const QByteArray& original, qint64 bytes) {
        QFile f(trendFile_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original.left(bytes));
    }
    QStringList values() const { return row(9).mid(1); }

    qint64 log_ = 0;
    QString trendFile_;
};

TEST_F(AlarmTrendSheetTest, AnImportedAlarmTrend) {
    show(log_, "K");
    const QString name = headRow(log_).toText(0, "Names");
    // Sample 361 of the image holds 60, 20.9, 0.3 and 5.
    const std::vector<QStringList> expected = {
        {"Property", "Value", "Value", "Value", "Value"},
        across("Name", name),
        across("Alarm Date/Time", "2024/06/01 12:00:00"),
        across("Serial No.", "SN-E2E"),
        across("Station ID", "STATION"),
        across("User ID", "USER"),
        across("Data Count", "720"),
        across("Interval Time (sec)", "60"),
        {"Gas(FullScale)", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)"},
        {"Value", "60 %LEL", "20.9 vol%", "0.3 ppm", "5 ppm"},
        {"Warning", "10 %LEL", "19.5 vol%", "5.0 ppm", "25 ppm"},
        {"Alarm", "50 %LEL", "18.0 vol%", "10.0 ppm", "50 ppm"},
    };
    EXPECT_EQ(rows(), expected);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(hiddenCols(), (std::vector<int>{3, 4}));
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(grid.cellBackColor(8, c), std::optional<QColor>(QColor(224, 224, 224)));
        for (int r = 8; r < 12; ++r) EXPECT_TRUE(centred(r, c)) << r << "," << c;
        for (int r = 1; r < 8; ++r) EXPECT_TRUE(left(r, c)) << r << "," << c;
        EXPECT_TRUE(centred(0, c));
    }
    EXPECT_FALSE(grid.cellBackColor(8, 0).has_value());
    for (int r = 0; r < 8; ++r) EXPECT_EQ(span(r, 1), 4) << r;
    EXPECT_EQ(span(9, 1), 1);
}

TEST_F(AlarmTrendSheetTest, ReadingsAtTheAlarmMoment) {
    putStored(1, -100.0f);  // a reading of 0
    putStored(2, 30.0f);    // above the full scale of 25.0
    putStored(3, -121.0f);  // a code
    putStored(4, 0.0f);     // never written
    show(log_, "K");
    EXPECT_EQ(values(), (QStringList{"0 %LEL", "OVER", "*****", "-----"}));

    putStored(2, -3.0f);  // a negative reading that is no code
    putStored(4, 12.0f);
    setHead(log_, "Gas1Full", -101.0);
    show(log_, "K");
    EXPECT_EQ(values(), (QStringList{"-----", "OVER", "*****", "12 ppm"}));
}

TEST_F(AlarmTrendSheetTest, AMissingOrShortTrendFileGivesNoReadingsButTheRestOfTheSheet) {
    show(log_, "K");
    const std::vector<QStringList> whole = rows();
    QFile file(trendFile_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();
    const QStringList none(4, "-----");
    struct Case {
        const char* name;
        qint64 bytes;  // -1: no file
        QStringList values;
    };
    const Case cases[] = {
        {"360 records", 360 * 28, none},
        // 360.57 records count as 361: the two readings the file holds show, the others do not.
        {"a record cut after gas 2", 360 * 28 + 16, {"60 %LEL", "20.9 vol%", "-----", "-----"}},
        {"half a record more counts as 360", 360 * 28 + 14, none},
        {"an empty file", 0, none},
        {"no file", -1, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes < 0)
            ASSERT_TRUE(QFile::remove(trendFile_));
        else
            cutTrendFile(original, c.bytes);
        show(log_, "K");
        EXPECT_EQ(values(), c.values);
        std::vector<QStringList> others = rows();
        ASSERT_EQ(others.size(), whole.size());
        others[9] = whole[9];
        EXPECT_EQ(others, whole);
    }
}

// A log stored under the old naming, whose "*" became "_", had this very file: it may hold that
// log's readings, so none of them show as this log's.
TEST_F(AlarmTrendSheetTest, AnotherLogsOldNamedFileGivesNoReadings) {
    QString oldNamed = headRow(log_).toText(0, "Names");
    const qsizetype underscore = oldNamed.indexOf('_');
    ASSERT_GE(underscore, 0);
    oldNamed[underscore] = '*';
    cloneRow("Log_Head", log_, log_ + 1);
    setHead(log_ + 1, "Names", oldNamed);
    show(log_, "K");
    EXPECT_EQ(values(), QStringList(4, "-----"));
}

TEST_F(AlarmTrendSheetTest, ALogNameNeverLeadsOutOfTheDataFolder) {
    // A trend file where the name would lead if it were taken as a path.
    ASSERT_TRUE(QFile::copy(trendFile_, modMain::DataFolder + "/evil.Dat"));
    ASSERT_TRUE(QFile::remove(trendFile_));
    setHead(log_, "Names", "../../evil");
    show(log_, "K");
    EXPECT_EQ(grid.textMatrix(1, 1), "../../evil");
    EXPECT_EQ(values(), QStringList(4, "-----"));
}

TEST_F(AlarmTrendSheetTest, GasColumnsByCase) {
    setHead(log_, "Gas2Enable", 0);
    setHead(log_, "Gas3Name", "");
    setHead(log_, "Gas4Warning", -101.0);
    setHead(log_, "Gas1Alarm", 150.0);  // levels are not held against the full scale
    show(log_, "K");
    EXPECT_EQ(row(8).mid(1), (QStringList{"CH4(100%LEL)", "O2(25.0vol%)", "----(---)", "CO(500ppm)"}));
    EXPECT_EQ(grid.textMatrix(9, 2), "-----");
    EXPECT_EQ(grid.textMatrix(10, 2), "-----");
    EXPECT_EQ(grid.textMatrix(11, 2), "-----");
    EXPECT_EQ(grid.textMatrix(10, 4), "-----");
    EXPECT_EQ(grid.textMatrix(11, 1), "150 %LEL");
}

TEST_F(AlarmTrendSheetTest, WithoutItsHeadRowOnlyTheHeadingShows) {
    show(log_ + 100, "K");
    EXPECT_EQ(grid.rows(), 12);
    EXPECT_EQ(row(0), (QStringList{"Property", "Value", "Value", "Value", "Value"}));
    for (int r = 1; r < 12; ++r) EXPECT_EQ(row(r).join(""), "") << r;
    EXPECT_EQ(hiddenCols(), (std::vector<int>{3, 4}));
}

}  // namespace
