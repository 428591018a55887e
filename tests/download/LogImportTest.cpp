// The seven imports from the memory-image file, through "LOCAL BIN.DAT IMPORT": what each kind
// writes to the information log, that a second import of the same image stores nothing twice, and
// that an image that cannot be read is reported as failed, kind by kind.
#include "platform/VbFormat.h"
#include "records/LogType.h"
#include "tests/download/DownloadFixture.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

using namespace testimage;

constexpr long G = DownloadControl::kGreen, R = DownloadControl::kRed, ND = DownloadControl::kNoData;

const char* const kTables[] = {"Log_Head", "Interval_Data", "Interval_Event", "Alarm_Data",    "SnapShot",
                               "Bump",     "cHistory",      "Alarm_Event",    "Trouble_Event", "Power_Event"};

std::vector<InfoLine> lines(const std::vector<std::pair<int, long>>& wanted) {
    std::vector<InfoLine> out;
    for (const auto& [text, colour] : wanted) out.push_back({modMain::LoadResText(text).trimmed(), colour});
    return out;
}

class LogImportTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        StartSwitches::DebugSwitch = true;
        start();
    }
    void writeImage(const QByteArray& bytes) {
        QFile f(window->DumpFilePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    std::map<std::string, qint64> counts() const {
        std::map<std::string, qint64> out;
        for (const char* t : kTables) {
            try {
                out[t] = rows(t);
            } catch (const std::exception&) {
                out[t] = -1;  // a table the schema does not hold
            }
        }
        return out;
    }
    void importByButton() {
        ASSERT_TRUE(page().cmdInportDat->isVisible());
        page().cmdInportDat->click();
    }
};

TEST_F(LogImportTest, TheSameImageTwiceStoresEveryLogOnce) {
    writeImage(everykind::image());
    // No instrument and the download commands disabled: the test import needs neither.
    ASSERT_FALSE(device().Connected());
    ASSERT_FALSE(page().cmdDown[0]->isEnabled());
    importByButton();
    const auto once = counts();
    for (const char* t :
         {"Log_Head", "SnapShot", "Bump", "cHistory", "Alarm_Event", "Trouble_Event", "Power_Event"})
        EXPECT_GT(once.at(t), 0) << t;
    importByButton();
    EXPECT_EQ(counts(), once);

    const std::vector<InfoLine> oneImport = lines({{5418, G},
                                                   {5419, G},
                                                   {5420, G},
                                                   {5467, G},
                                                   {5468, G},
                                                   {5469, G},
                                                   {5423, G},
                                                   {5424, G},
                                                   {5425, G},
                                                   {5447, G},
                                                   {5448, G},
                                                   {5449, G},
                                                   {5452, G},
                                                   {5453, G},
                                                   {5454, G},
                                                   {5457, G},
                                                   {5458, G},
                                                   {5459, G}});
    std::vector<InfoLine> twice = oneImport;
    twice.insert(twice.end(), oneImport.begin(), oneImport.end());
    EXPECT_EQ(stepLines(), twice);
    EXPECT_TRUE(window->LogTreeDirty);
    EXPECT_EQ(modMain::RunState, 0);
    EXPECT_FALSE(control->Upload().Loaded());
}

TEST_F(LogImportTest, AnEmptyImageGivesTheNoDataLinesAndEverySerialSection) {
    writeImage(QByteArray(524288, char(0xFF)));
    importByButton();
    EXPECT_EQ(stepLines(), lines({{5418, G},
                                  {5443, ND},
                                  {5467, G},
                                  {5471, ND},
                                  {5423, G},
                                  {5444, ND},
                                  {5447, G},
                                  {5451, ND},
                                  {5452, G},
                                  {5456, ND},
                                  {5457, G},
                                  {5461, ND}}));
    const QStringList log = serialSections();
    for (const char* section :
         {"---Interval Trend Download Finished---", "Snap Shot finished[Time =",
          "---Alarm Trend Download Finished---", "---Alarm Events Download Finished---",
          "---Trouble Events Download Finished---", "---Power Events Download Finished---"})
        EXPECT_EQ(log.filter(QString::fromLatin1(section)).size(), 1) << section;
    EXPECT_EQ(rows("Log_Head"), 0);
}

// A missing image, and one shorter than the log memory (empty, cut in the middle, one byte short): the
// regions past a cut would read as zeros, so such a file is damaged and nothing is read from it.
TEST_F(LogImportTest, AnImageThatCannotBeReadOrIsCutIsReportedAsFailedKindByKind) {
    const QByteArray whole = everykind::image();
    for (const qint64 size : {qint64(-1), qint64(0), qint64(0x40000), qint64(whole.size() - 1)}) {
        SCOPED_TRACE(size);
        window->downloadPage()->rtbLog->clear();
        QFile::remove(dir.filePath(QStringLiteral("SerialLog.log")));
        if (size < 0)
            QFile::remove(window->DumpFilePath);
        else
            writeImage(whole.left(size));
        importByButton();
        EXPECT_EQ(stepLines(), lines({{5418, G},
                                      {5421, R},
                                      {5467, G},
                                      {5470, R},
                                      {5423, G},
                                      {5426, R},
                                      {5447, G},
                                      {5450, R},
                                      {5452, G},
                                      {5455, R},
                                      {5466, R},
                                      {5457, G},
                                      {5460, R}}));
        const QStringList log = serialSections();
        EXPECT_EQ(log.filter(QStringLiteral("---Interval Trend Download Failed---")).size(), 1);
        EXPECT_EQ(log.filter(QStringLiteral("---Calibration History Download Failed---")).size(), 1);
        EXPECT_EQ(log.filter(QStringLiteral("Finished---")).size(), 0);
        EXPECT_EQ(rows("Log_Head"), 0);
    }
}

// A damaged log costs what it must and no more. An alarm trend whose block word names no ring block
// is passed over and the kind ends red: not every log stored, the others are; an interval trend whose
// samples run past the calendar ends the walk, the kind is reported failed and the log before it is
// stored. Either way the serial log names the log, and the information log names, in the interface
// language, the log not stored (kind, serial number, start, place, why) and each damaged place.
TEST_F(LogImportTest, ADamagedTrendLogIsNamedInTheSerialLogAndTheGoodOnesAreStored) {
    // The second interval trend: a wild interval from a late start, its samples past 9999-12-31.
    const auto wildLogs = [] {
        IntervalLog wild = everykind::intervalLog(1, 0);
        wild.header.logNo = 1;
        wild.header.interval = 65535;
        wild.header.date = RawDate::of(2099, 12, 31, 23, 3, 50);
        wild.sections = {std::vector<IntervalRecord>(14920, IntervalRecord::sample(0, 100, 255))};
        // One gas listed: only the calendar, not the other gases' counts, tells its samples wild.
        wild.header.gases.resize(1);
        return std::vector<IntervalLog>{everykind::intervalLog(0, 60), wild};
    };
    struct Case {
        const char* name;
        std::function<QByteArray()> image;
        int types;
        qint64 stored;
        std::function<std::vector<InfoLine>()> info;
        const char* serialLine;
    };
    const auto text = [](int n, const QString& argument = {}) {
        return modMain::LoadResText(n, argument).trimmed();
    };
    const Case cases[] = {
        {"alarm trends with block words 0, 12, 2",
         [] {
             MemoryImageBuilder b;
             for (int block = 0; block < 3; ++block) b.placeAlarmTrend(block, everykind::alarmLog(block));
             b.putWord(0x13000 + 2, 12);
             return b.image();
         },
         records::kTypeAlarmTrend, 2,
         [&] {
             const QString start = platform::formatDate(platform::makeDate(2024, 6, 2, 12, 0, 0),
                                                        QStringLiteral("General Date"));
             return std::vector<InfoLine>{
                 {text(5423), G},
                 {text(5424), G},
                 {modMain::LoadResText(5475, text(5625), QStringLiteral("SN-E2E"), start,
                                       QStringLiteral("13000"), text(5479))
                      .trimmed(),
                  R},
                 {text(5473, QStringLiteral("1")), R},
                 {QStringLiteral("Alarm Trend block 13000h: a block word that names no block of the ring"),
                  R},
                 {text(5474, text(5625)), R}};
         },
         "Alarm Trend block 13000h: a block word that names no block of the ring"},
        {"an interval trend running past 9999-12-31",
         [&] {
             MemoryImageBuilder b;
             b.placeIntervalLogs(wildLogs());
             return b.image();
         },
         records::kTypeInterval, 1,
         [&] {
             MemoryImageBuilder b;
             const qint32 header = b.placeIntervalLogs(wildLogs())[1].header;
             const QString start = platform::formatDate(platform::makeDate(2099, 12, 31, 23, 3, 50),
                                                        QStringLiteral("General Date"));
             return std::vector<InfoLine>{
                 {text(5418), G},
                 {text(5419), G},
                 {modMain::LoadResText(5475, text(5624), QStringLiteral("SN-E2E"), start,
                                       QString::number(header, 16).toUpper(), text(5479))
                      .trimmed(),
                  R},
                 {text(5473, QStringLiteral("1")), R},
                 {QStringLiteral("Interval Trend log iv31230350_SN-E2E damaged, not stored: interval trend "
                                 "sample dated past 9999-12-31"),
                  R},
                 {text(5421), R}};
         },
         "Interval Trend log iv31230350_SN-E2E damaged, not stored: interval trend sample dated past "
         "9999-12-31"},
    };
    // Each case in English, then in Japanese.
    for (size_t run = 0; run < 2 * std::size(cases); ++run) {
        const Case& c = cases[run % std::size(cases)];
        SCOPED_TRACE(c.name);
        platform::setUiLanguage(run < std::size(cases) ? platform::UiLanguage::English
                                                       : platform::UiLanguage::Japanese);
        window->downloadPage()->rtbLog->clear();
        QFile::remove(dir.filePath(QStringLiteral("SerialLog.log")));
        writeImage(c.image());
        importByButton();
        const std::vector<InfoLine> info = stepLines();
        const std::vector<InfoLine> wanted = c.info();
        EXPECT_NE(std::search(info.begin(), info.end(), wanted.begin(), wanted.end()), info.end())
            << ::testing::PrintToString(info);
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types=?"), {c.types})
                      .toInt(0, "n"),
                  c.stored);
        EXPECT_EQ(serialLog().filter(QString::fromLatin1(c.serialLine)).size(), 1)
            << serialLog().join('\n').toStdString();
    }
}

// A database whose largest Log_Head.SeqNo is the largest number there is can number no new log:
// every kind is reported as failed with the reason, and nothing is stored, not even a trend file.
TEST_F(LogImportTest, ADatabaseWithoutALogNumberLeftStoresNothingAndSaysWhy) {
    writeImage(everykind::image());
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("INSERT INTO Log_Head (SeqNo, Types) VALUES (?, ?)",
                   {std::numeric_limits<qint64>::max(), records::kTypeAlarmEvents});
    }
    auto before = counts();
    importByButton();
    EXPECT_EQ(counts(), before);
    QStringList trendFiles;
    for (QDirIterator it(modMain::DataFolder, {"*.Dat"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        trendFiles << it.next();
    EXPECT_EQ(trendFiles.join('\n').toStdString(), "");
    EXPECT_EQ(stepLines(), lines({{5418, G}, {5419, G}, {5786, R}, {5421, R},     // interval trends
                                  {5467, G}, {5468, G}, {5786, R}, {5470, R},     // snapshots
                                  {5423, G}, {5424, G}, {5786, R}, {5426, R},     // alarm trends
                                  {5447, G}, {5448, G}, {5786, R}, {5450, R},     // alarm events
                                  {5452, G}, {5453, G}, {5786, R}, {5455, R},     // trouble events
                                  {5786, R}, {5466, R},                           // calibration histories
                                  {5457, G}, {5458, G}, {5786, R}, {5460, R}}));  // power events
}

}  // namespace
