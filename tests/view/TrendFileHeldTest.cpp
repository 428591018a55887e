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

// Zeros where a file's samples were, at its stored length (what a disk that lost writes it reported
// done leaves), make the file the next download writes again: every view names it, and no zero record
// is shown as a sample dated 1899/12/30, on the screen, in the export or on paper; the graph is offered
// only while enough samples stand before the zeros.
TEST_F(TrendFileHeldTest, ZerosWhereSamplesWereAreNamedAndNeverShownAsSamples) {
    const struct {
        const char* what;
        int types;
        int n;
        int zeroFrom;  // the first record zeroed (from 0), through the file's end
        platform::UiLanguage language;
        int rows;    // of the table, its head row included
        bool graph;  // offered with the samples before the zeros
    } cases[] = {
        // Five samples and the two events the table shows (it ends at the last of them).
        {"interval trend, its last two records", records::kTypeInterval, 0, 5, platform::UiLanguage::English,
         8, true},
        {"interval trend, throughout", records::kTypeInterval, 0, 0, platform::UiLanguage::English, 3, false},
        {"interval trend, throughout, in Japanese", records::kTypeInterval, 0, 0,
         platform::UiLanguage::Japanese, 3, false},
        {"alarm trend, after its alarm moment", records::kTypeAlarmTrend, 2, 360,
         platform::UiLanguage::English, 361, true},
        {"alarm trend, throughout", records::kTypeAlarmTrend, 2, 0, platform::UiLanguage::English, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setUiLanguage(c.language);
        const qint64 seq = seqOf(c.types, c.n);
        const QString path =
            c.types == records::kTypeInterval ? trendFileOf<clsInterval>(seq) : trendFileOf<clsAlarm>(seq);
        const QByteArray stored = bytesOf(path);
        const int records = int(stored.size() / 28);
        ASSERT_LT(c.zeroFrom, records);

        const Seen sound = view(c.types, c.n, "zeros-sound");
        ASSERT_EQ(sound.prompts, QStringList{});
        ASSERT_TRUE(page->optBrowse[1]->isEnabled());

        QByteArray zeroed = stored;
        zeroed.replace(c.zeroFrom * 28, (records - c.zeroFrom) * 28,
                       QByteArray((records - c.zeroFrom) * 28, '\0'));
        write(path, zeroed);
        const Seen seen = view(c.types, c.n, "zeros");
        const QString note = modMain::LoadResText(5165);
        EXPECT_EQ(seen.prompts, QStringList{note});
        // The table holds the samples before the zeros and nothing of them.
        EXPECT_EQ(browse().rows(), c.rows);
        for (int row = 0; row < browse().rows(); ++row)
            EXPECT_FALSE(browse().textMatrix(row, 1).contains("1899")) << row;
        EXPECT_EQ(page->optBrowse[1]->isEnabled(), c.graph);
        EXPECT_TRUE(seen.exported.contains(QStringLiteral("\r\n%1\r\n").arg(note)))
            << seen.exported.toStdString();
        // pdftotext gives some ideographs as their radicals' compatibility forms: compared as NFKC.
        const QString printed = seen.printed.normalized(QString::NormalizationForm_KC);
        const QString firstSentence =
            note.split(c.language == platform::UiLanguage::Japanese ? QChar(0x3002) : QChar('.'))[0];
        EXPECT_TRUE(printed.contains(firstSentence.normalized(QString::NormalizationForm_KC)))
            << seen.printed.toStdString();
        for (const QString& text : {seen.exported, seen.printed})
            EXPECT_FALSE(text.contains("1899") || text.contains("12/30")) << text.toStdString();
        write(path, stored);
    }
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
        // Every record there and readable, yet not the log's samples by the download's own check.
        {{true, false, 25, 25, -1, false}, TrendFileHeld::NotWhole},
        {{true, false, 3, 25, -1, false}, TrendFileHeld::Fewer},
        {{true, true, 25, 25, -1, false}, TrendFileHeld::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reading.read << " " << c.reading.damaged << " "
                                        << c.reading.records << " of " << c.reading.stored);
        EXPECT_EQ(c.reading.held(), c.held);
        EXPECT_EQ(records::TrendFileNote(c.reading).isEmpty(), c.held == TrendFileHeld::AsStored);
    }
    // A longer file than the view can show says how many it shows.
    EXPECT_EQ(records::TrendFileNote({true, false, 920, 720, 720}),
              modMain::LoadResText(5960, 920, 720, 720));
    EXPECT_EQ(records::TrendFileNote({true, false, 15, 7}), modMain::LoadResText(5809, 15, 7));
}

}  // namespace
