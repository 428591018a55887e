// Whose trend file is whose: a download never writes over the trend file of another stored log (two
// instruments without serial numbers whose logs started in the same second have one log name).
#include <QFile>

#include "core/modTrendFile.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/records/OneMomentImage.h"
#include "tests/records/TrendTestSupport.h"

namespace {

class TrendFileOwnerTest : public TrendRecordsTest {
protected:
    struct Import {
        bool intervalsRead = false, alarmsRead = false;
        bool intervalError = false, alarmError = false;
        QString failLines;
    };

    // One download's trend imports: parse, then store every log.
    Import download(const testimage::MemoryImageBuilder& image) {
        Import r;
        EXPECT_TRUE(save(image));
        clsIntervals intervals;
        r.intervalsRead = intervals.ReadBinaryLog(imagePath);
        for (int i = 1; i <= intervals.Count(); ++i) {
            intervals.Item(i)->setInstrument(instrument);
            intervals.Item(i)->Update();
            r.intervalError = r.intervalError || intervals.Item(i)->Error();
        }
        clsAlarms alarms;
        r.alarmsRead = alarms.ReadBinaryLog(imagePath);
        for (int i = 1; i <= alarms.Count(); ++i) {
            alarms.Item(i)->setInstrument(instrument);
            alarms.Item(i)->Update();
            r.alarmError = r.alarmError || alarms.Item(i)->Error();
        }
        r.failLines = intervals.FailLine() + alarms.FailLine();
        return r;
    }

    QStringList trendFiles() const {
        QStringList out;
        for (const QString& f : allFiles())
            if (f.endsWith(".Dat") && f.contains("/Data/")) out << f;
        return out;
    }
    QByteArray trendBytes() const {
        QByteArray out;
        for (const QString& f : trendFiles()) out += fileBytes(tempDir().filePath(f));
        return out;
    }
    int heads(int types) const {
        return int(rows("SELECT COUNT(*) AS n FROM Log_head WHERE Types=?", {types}).toInt(0, "n"));
    }
};

TEST_F(TrendFileOwnerTest, ADownloadNeverWritesOverAnotherStoredLogsTrendFile) {
    // Two instruments without serial numbers: their logs of one moment share the name "..._".
    const Import first = download(onemoment::image("", 11, "ANN"));
    ASSERT_TRUE(first.intervalsRead && first.alarmsRead) << first.failLines.toStdString();
    ASSERT_EQ(trendFiles().size(), 2) << trendFiles().join(' ').toStdString();
    const QByteArray before = trendBytes();

    const Import second = download(onemoment::image("", 77, "BEN"));
    EXPECT_FALSE(second.intervalsRead);
    EXPECT_FALSE(second.alarmsRead);
    EXPECT_TRUE(second.intervalError);
    EXPECT_TRUE(second.alarmError);
    EXPECT_EQ(second.failLines.count("its trend file belongs to another log"), 2)
        << second.failLines.toStdString();
    EXPECT_EQ(trendBytes(), before) << "the first instrument's readings stay as they were";
    EXPECT_EQ(heads(records::kTypeInterval), 1);
    EXPECT_EQ(heads(records::kTypeAlarmTrend), 1);

    // The first instrument downloaded again owns its files: they are written as before.
    const Import again = download(onemoment::image("", 11, "ANN"));
    EXPECT_TRUE(again.intervalsRead && again.alarmsRead) << again.failLines.toStdString();
    EXPECT_FALSE(again.intervalError || again.alarmError);
    EXPECT_EQ(trendBytes(), before);
    EXPECT_EQ(heads(records::kTypeInterval), 1);
}

}  // namespace
