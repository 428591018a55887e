// The interval ring's deciding blocks read a second time, through the download control in automatic
// mode with data removal against the simulated instrument: a byte the line changed once in a trailer
// is named where it lies, with what to do, no interval log is stored and nothing is erased, and the
// next download into the same location stores what a complete read stores, and erases; a second read
// that never comes stores no interval log either, and says so.
#include <algorithm>

#include "records/LogType.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/DownloadFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;
constexpr long Next = DownloadControl::kAutoStart;

class RingReadAgainDownload : public DownloadFixture {
protected:
    bool told(const QString& text, long colour) const {
        const std::vector<InfoLine> lines = stepLines();
        return std::find(lines.begin(), lines.end(), InfoLine{text.trimmed(), colour}) != lines.end();
    }
    std::string linesText() const {
        std::string out;
        for (const InfoLine& l : stepLines()) out += l.text.toStdString() + "\n";
        return out;
    }
    int intervalLogs() const {
        return platform::Database::open(modMain::DatabasePath)
            .query(QStringLiteral("SELECT Names FROM Log_Head WHERE Types=?"), {records::kTypeInterval})
            .rowCount();
    }
    // The trailer of a log in the middle of the usual memory's ring, a summary date byte of it.
    static qint32 trailerByte() { return everykind::intervalPlacements()[2].trailer + 10; }
    static QString placeOf(qint32 address) {
        return QString::number(address / 512 * 512, 16).toUpper() + QLatin1Char('h');
    }
};

TEST_F(RingReadAgainDownload, AByteTheLineChangedOnceIsNamedAndTheNextDownloadStoresEveryLog) {
    const QByteArray image = everykind::image(2);
    sim.setImage(image);
    const auto reference = completeRead(QStringLiteral("complete"));
    ASSERT_GT(intervalLogs(), 0);

    const qint32 at = trailerByte();
    sim.addFault(zdsim::changedByteOnce(at, char(quint8(image[at]) ^ 0x01)));
    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), 0);
    EXPECT_TRUE(told(modMain::LoadResText(5490, placeOf(at)), R)) << linesText();
    EXPECT_TRUE(told(modMain::LoadResText(5492, QStringLiteral("1")), Next)) << linesText();
    EXPECT_EQ(intervalLogs(), 0);
    EXPECT_TRUE(told(modMain::LoadResText(5472), R));  // the memory kept

    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), 1);
    const auto stored = databaseContent(modMain::DatabasePath);
    EXPECT_TRUE(stored == reference) << difference(reference, stored);
    EXPECT_EQ(stepLines(),
              (std::vector<InfoLine>{{modMain::LoadResText(5410).trimmed(), DownloadControl::kAutoDone}}));
}

TEST_F(RingReadAgainDownload, ASecondReadThatNeverComesStoresNoIntervalLog) {
    const QByteArray image = everykind::image(2);
    sim.setImage(image);
    // The block's first read answers; none after it does.
    const QByteArray block =
        "EP,R," + QByteArray::number(trailerByte() / 512, 16).toUpper().rightJustified(4, '0');
    sim.addFault({zdsim::SimFault::NoAnswer, block, 1, -1});
    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), 0);
    EXPECT_TRUE(told(modMain::LoadResText(5491), R)) << linesText();
    EXPECT_TRUE(told(modMain::LoadResText(5494), Next)) << linesText();
    EXPECT_EQ(intervalLogs(), 0);
}

}  // namespace
