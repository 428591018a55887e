// A log kept on the instrument, told on the screen as what it is. The interval ring written round,
// its newest log stopped at its page's last byte (the power lost then): where that log ends cannot be
// told, so it is not stored and the memory is kept, and every other log of every kind is stored. The
// information log names the log (kind, serial number, start, place) and why, says that the others are
// stored and the memory kept, and what comes next; it names no damage, and the download ends with a
// red line that says a log was left unstored: an automatic download with data removal or without, and
// "Complete Download" by hand, in English and Japanese.
#include <algorithm>

#include "platform/VbFormat.h"
#include "records/Damage.h"
#include "records/LogType.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/NextRingLog.h"

namespace {

constexpr long R = DownloadControl::kRed, A = DownloadControl::kAutoStart;

class KeptLogDownloadTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        ring = testimage::IntervalRingWriter(3201).full(
            {.minGapPages = 1, .newestStop = testimage::FullRingWish::Stop::NoRoom});
        QByteArray image = everykind::image();
        image.replace(0x40000, ring.bytes.size(), ring.bytes);
        sim.setImage(image);
    }

    static InfoLine line(int text, long colour, const QString& argument = {}) {
        return {modMain::LoadResText(text, argument).trimmed(), colour};
    }
    // The newest log as the screen must name it.
    InfoLine keptLine() const {
        const testimage::StoredInterval& newest = ring.logs.back();
        const QString start = platform::formatDate(newest.start / 86400.0, QStringLiteral("General Date"));
        return {modMain::LoadResText(5475, modMain::LoadResText(newest.barHole ? 5677 : 5624),
                                     newest.names.section(QLatin1Char('_'), -1), start,
                                     QString::number(newest.header, 16).toUpper(), modMain::LoadResText(5477))
                    .trimmed(),
                R};
    }
    static bool holds(const std::vector<InfoLine>& lines, const std::vector<InfoLine>& run) {
        return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
    }
    qint64 stored(const QString& sql, const platform::SqlParams& params = {}) const {
        return platform::Database::open(modMain::DatabasePath).query(sql, params).toInt(0, "n");
    }
    // Every log of the ring but the newest is stored, and the other kinds too.
    void everyOtherLogStored() const {
        qint64 written = 0;
        for (const testimage::StoredInterval& log : ring.logs) written += log.stored ? 1 : 0;
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types IN (1, 9)")),
                  written - 1);
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Names = ?"),
                         {ring.logs.back().names}),
                  0);
        for (const char* kind : {"Alarm_Event", "Trouble_Event", "Power_Event", "cHistory", "SnapShot"})
            EXPECT_GT(stored(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(kind))), 0)
                << kind;
    }
    bool anyDamageNamed() const {
        const QString damage = modMain::LoadResText(5473, QStringLiteral("1")).left(16);
        const std::vector<InfoLine> lines = stepLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const InfoLine& l) { return l.text.startsWith(damage); });
    }

    testimage::Ring ring;
};

TEST_F(KeptLogDownloadTest, TheAutomaticDownloadNamesTheKeptLogAndWhatComesNextAndEndsRed) {
    int n = 0;
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        for (bool remove : {true, false}) {
            SCOPED_TRACE(std::string(remove ? "with" : "without") + " data removal, " +
                         (language == platform::UiLanguage::English ? "English" : "Japanese"));
            modMain::AutoTerminate = true;
            automaticRun(QStringLiteral("automatic%1").arg(n++), remove);
            modMain::AutoTerminate = false;
            EXPECT_EQ(sim.eraseCount(), 0);
            // After the power-off reset, which empties the information log.
            EXPECT_EQ(stepLines(), (std::vector<InfoLine>{keptLine(), line(5481, A),
                                                          line(remove ? 5482 : 5483, A), line(5486, R)}));
            EXPECT_EQ(ends, 0) << "the program stays, with what it told";
            everyOtherLogStored();
        }
    }
}

// What the screen says comes next holds: once the instrument has recorded its next log, the next
// automatic download stores every log, the one kept before too, erases the memory and ends green.
TEST_F(KeptLogDownloadTest, AfterTheInstrumentsNextLogTheNextAutomaticDownloadStoresEveryLogAndErases) {
    automaticRun(QStringLiteral("kept"));
    ASSERT_EQ(stepLines().back(), line(5486, R));
    ASSERT_EQ(sim.eraseCount(), 0);

    testimage::IntervalRingWriter writer(3201);
    const testimage::RingLog next = testimage::NextLogOf(ring, writer, 12);
    QByteArray image = sim.image();
    image.replace(0x40000, ring.bytes.size(), testimage::WithNextLog(ring, next));
    sim.setImage(image);
    automaticRun(QStringLiteral("next"));
    EXPECT_EQ(sim.eraseCount(), 1);
    EXPECT_EQ(stepLines(), (std::vector<InfoLine>{line(5410, DownloadControl::kAutoDone)}));
    for (const QString& names : {ring.logs.back().names, testimage::expectedStore(next).names})
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Names = ?"), {names}), 1)
            << names.toStdString();
}

TEST_F(KeptLogDownloadTest, ACompleteDownloadNamesTheKeptLogAndEndsWithItsRedLine) {
    int n = 0;
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        SCOPED_TRACE(language == platform::UiLanguage::English ? "English" : "Japanese");
        platform::setUiLanguage(language);
        sim.powerOn();
        modMain::AutoLoad = modMain::AutoRemoveData = false;
        startIn(QStringLiteral("complete%1").arg(n++));
        ASSERT_TRUE(plugIn());
        click(0);
        const std::vector<InfoLine> lines = stepLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), line(5485, R)) << ::testing::PrintToString(lines);
        // The interval trends' import: the kept log, then its red closing line, never the green one.
        EXPECT_TRUE(holds(lines, {line(5418, DownloadControl::kGreen), line(5419, DownloadControl::kGreen),
                                  keptLine(), line(5474, R, modMain::LoadResText(5624))}))
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(holds(lines, {line(5481, A), line(5483, A)})) << ::testing::PrintToString(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line(5420, DownloadControl::kGreen)), 0);
        EXPECT_FALSE(anyDamageNamed());
        EXPECT_EQ(sim.eraseCount(), 0);
        everyOtherLogStored();
        // The serial log names the place, as before.
        QFile log(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString serial = QString::fromUtf8(log.readAll());
        EXPECT_EQ(serial.count(QLatin1String(records::kNewestEndUnknown)), 1);
        // No success line anywhere: the serial log ends the download as the screen does.
        EXPECT_FALSE(serial.contains(modMain::LoadResText(5555).section(QLatin1Char('.'), 0, 0)))
            << serial.toStdString();
        EXPECT_EQ(serial.count(line(5485, R).text), 1);
    }
}

}  // namespace
