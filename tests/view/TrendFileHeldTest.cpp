// A trend log whose trend file does not hold what its row stored (missing, cut short, cut inside a
// record, longer than the row counts) shows what the file holds, and says so in one wording on the
// screen, in the exported file and on the printed page; the file put back as stored, the same log
// opens, exports and prints without a word.
#include <QFile>

#include <functional>

#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "tests/view/ExportFiles.h"
#include "tests/view/SeenEverywhereFixture.h"

namespace {

class TrendFileHeldTest : public SeenEverywhereFixture {
protected:
    static QByteArray bytesOf(const QString& path) { return exportfiles::fileBytes(path); }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

struct Damage {
    const char* what;
    std::function<QByteArray(const QByteArray&)> make;
    std::function<QString()> note;
};

TEST_F(TrendFileHeldTest, AFileThatDoesNotHoldWhatTheLogStoredIsToldOnScreenInTheExportAndOnPaper) {
    // The interval trend of seven samples and four events (Data Count 11 on its property sheet).
    const QString path = trendFileOf<clsInterval>(seqOf(records::kTypeInterval, 0));
    const QByteArray stored = bytesOf(path);
    ASSERT_EQ(stored.size(), 7 * 28);
    auto fewer = [](int held) { return [held] { return modMain::LoadResText(5808, held, 7); }; };
    const Damage damages[] = {
        {"missing", [](const QByteArray&) { return QByteArray(); },
         [] { return modMain::LoadResText(5798); }},
        {"cut to three records", [](const QByteArray& b) { return b.left(3 * 28); }, fewer(3)},
        {"cut inside its last record", [](const QByteArray& b) { return b.left(b.size() - 5); }, fewer(6)},
        {"longer: eight more records", [](const QByteArray& b) { return b + b.right(28).repeated(8); },
         [] { return modMain::LoadResText(5809, 15, 7); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const QByteArray damaged = d.make(stored);
        if (damaged.isEmpty())
            ASSERT_TRUE(QFile::remove(path));
        else
            write(path, damaged);
        const QString note = d.note();
        const Seen seen = view(records::kTypeInterval, 0, "damaged");
        EXPECT_EQ(seen.prompts, QStringList{note});
        // The note stands under the data count, as a line of its own.
        EXPECT_TRUE(seen.exported.contains(QStringLiteral("\r\n%1\r\n").arg(note)))
            << seen.exported.toStdString();
        EXPECT_TRUE(seen.printed.contains(note)) << seen.printed.toStdString();

        // The file as stored, into the same location: nothing said anywhere.
        write(path, stored);
        const Seen sound = view(records::kTypeInterval, 0, "sound");
        EXPECT_EQ(sound.prompts, QStringList{});
        EXPECT_TRUE(sound.exported.contains("\r\nData Count,11\r\nInterval Time (sec),10\r\n"))
            << sound.exported.toStdString();
        EXPECT_FALSE(sound.printed.contains("trend file")) << sound.printed.toStdString();
        EXPECT_TRUE(sound.printed.contains("Data Count 11")) << sound.printed.toStdString();
    }
}

TEST_F(TrendFileHeldTest, AnAlarmTrendWhoseFileIsMissingSaysSoInTheExportAndOnPaper) {
    const QString path = trendFileOf<clsAlarm>(seqOf(records::kTypeAlarmTrend, 2));
    const QByteArray stored = bytesOf(path);
    ASSERT_TRUE(QFile::remove(path));
    const Seen seen = view(records::kTypeAlarmTrend, 2, "alarm-missing");
    const QString note = modMain::LoadResText(5798);
    EXPECT_EQ(seen.prompts, QStringList{note});
    EXPECT_TRUE(seen.exported.contains(QStringLiteral("\r\nData Count,0\r\n%1\r\n").arg(note)))
        << seen.exported.toStdString();
    EXPECT_TRUE(seen.printed.contains(note)) << seen.printed.toStdString();

    write(path, stored);
    const Seen sound = view(records::kTypeAlarmTrend, 2, "alarm-sound");
    EXPECT_EQ(sound.prompts, QStringList{});
    EXPECT_FALSE(sound.exported.contains(note));
    EXPECT_FALSE(sound.printed.contains("trend file")) << sound.printed.toStdString();
}

// In Japanese the page, the export and the printed page say it in Japanese, one sentence a row on paper.
TEST_F(TrendFileHeldTest, AShortFileIsToldInJapaneseToo) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    const QString path = trendFileOf<clsInterval>(seqOf(records::kTypeInterval, 0));
    const QByteArray stored = bytesOf(path);
    write(path, stored.left(3 * 28));
    const QString note = modMain::LoadResText(5808, 3, 7);
    ASSERT_TRUE(note.startsWith(QStringLiteral("このログのトレンドファイル")));
    const Seen seen = view(records::kTypeInterval, 0, "japanese");
    EXPECT_EQ(seen.prompts, QStringList{note});
    EXPECT_TRUE(seen.exported.contains(QStringLiteral("\r\n%1\r\n").arg(note)))
        << seen.exported.toStdString();
    const QStringList sentences = note.split(QChar(0x3002), Qt::SkipEmptyParts);
    ASSERT_EQ(sentences.size(), 3);
    // pdftotext gives some ideographs as their radicals' compatibility forms: compared as NFKC.
    const QString printed = seen.printed.normalized(QString::NormalizationForm_KC);
    for (const QString& sentence : sentences)
        EXPECT_TRUE(printed.contains((sentence + QChar(0x3002)).normalized(QString::NormalizationForm_KC)))
            << seen.printed.toStdString();

    write(path, stored);
    const Seen sound = view(records::kTypeInterval, 0, "japanese-sound");
    EXPECT_EQ(sound.prompts, QStringList{});
    EXPECT_FALSE(sound.exported.contains(sentences[0]));
    EXPECT_FALSE(sound.printed.normalized(QString::NormalizationForm_KC)
                     .contains(sentences[0].normalized(QString::NormalizationForm_KC)));
}

TEST(TrendFileHeldRule, TellsWhatTheFileHoldsAgainstTheRow) {
    using records::TrendFileHeld;
    struct Case {
        records::TrendFileReading reading;
        TrendFileHeld held;
    };
    const Case cases[] = {
        {{true, false, 25, 25}, TrendFileHeld::AsStored},
        {{false, false, 0, 0}, TrendFileHeld::AsStored},  // events only: no file was ever made
        {{false, false, 0, 25}, TrendFileHeld::Unread},
        {{true, false, 0, 25}, TrendFileHeld::Unread},
        {{true, true, 25, 25}, TrendFileHeld::Damaged},
        {{true, true, 0, 25}, TrendFileHeld::Damaged},
        {{true, false, 3, 25}, TrendFileHeld::Fewer},
        {{true, false, 225, 25}, TrendFileHeld::More},
        {{true, false, 1, 0}, TrendFileHeld::More},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reading.read << " " << c.reading.damaged << " "
                                        << c.reading.records << " of " << c.reading.stored);
        EXPECT_EQ(c.reading.held(), c.held);
        EXPECT_EQ(records::TrendFileNote(c.reading).isEmpty(), c.held == TrendFileHeld::AsStored);
    }
}

}  // namespace
