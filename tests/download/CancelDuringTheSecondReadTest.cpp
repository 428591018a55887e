// A Cancel pressed while the interval ring's deciding blocks are read a second time, or while the
// instrument is asked its serial number right before or after the read, ends the memory read at once,
// as a Cancel during the first read does: nothing more is asked of the instrument (the automatic
// download switches it off, as every run ends), nothing is stored or erased, no image is left for an
// import, and the person is told of the cancel, never of the line or of an instrument that did not
// answer.
#include <QFile>

#include "tests/download/DownloadFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;
constexpr qint32 kFirstHeader = 0x40000;  // the ring's first log header, in block 512

class CancelDuringTheSecondRead : public DownloadFixture {};

TEST_F(CancelDuringTheSecondRead, EndsTheReadAtOnceStoringAndErasingNothing) {
    enum class Run { LoggerData, Complete, Automatic };
    struct Case {
        const char* name;
        Run run;
        const char* at;  // the Cancel is pressed while the nth request that begins so waits for its reply
        int nth;
        bool changedOnTheLine;  // the first read of the header's block came back changed
    };
    using enum Run;
    const Case cases[] = {
        {"download logger data, the second read", LoggerData, "EP,R,0200", 2, false},
        {"download logger data, a read after a difference", LoggerData, "EP,R,0200", 3, true},
        {"download logger data, the check right before", LoggerData, "IN,R,", 2, false},
        {"download logger data, the check right after", LoggerData, "IN,R,", 3, false},
        {"complete download, the second read", Complete, "EP,R,0200", 2, false},
        {"complete download, a read after a difference", Complete, "EP,R,0200", 3, true},
        {"automatic with removal, the second read", Automatic, "EP,R,0200", 2, false},
        {"automatic with removal, a read after a difference", Automatic, "EP,R,0200", 3, true},
        {"automatic with removal, the check right after", Automatic, "IN,R,", 3, false},
    };
    const QByteArray image = everykind::image();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setImage(image);
        sim.clearFaults();
        if (c.changedOnTheLine)
            sim.addFault(zdsim::changedByteOnce(kFirstHeader + 10, char(image[kFirstHeader + 10] ^ 0x01)));
        // The reply of the chosen request comes half a second late; the person's Cancel comes first.
        int seen = 0;
        bool press = false;
        qsizetype askedAtCancel = -1;
        sim.setBeforeAnswer([&](const QByteArray& body) {
            if (!body.startsWith(c.at) || ++seen != c.nth) return;
            sim.addFault(zdsim::SimFault{zdsim::SimFault::LateReply, body, 0, 1, 4, 500});
            press = true;
        });
        onTick = [&] {
            if (!press || !control->Upload().Loaded()) return;
            press = false;
            askedAtCancel = sim.requestBodies().size();
            control->Upload().cmdUpload->click();
        };
        const QString folder = QStringLiteral("case%1").arg(n++);
        if (c.run == Automatic) {
            automaticRun(folder, true);
            modMain::AutoLoad = modMain::AutoRemoveData = false;
        } else {
            modMain::AutoLoad = modMain::AutoRemoveData = false;
            startIn(folder);
            ASSERT_TRUE(plugIn());
            if (c.run == LoggerData) click(DownloadControl::kInstrumentInformation);
            click(c.run == Complete ? DownloadControl::kCompleteDownload
                                    : DownloadControl::kDownloadLoggerData);
        }
        onTick = nullptr;
        sim.setBeforeAnswer({});
        ASSERT_GE(askedAtCancel, 0) << "never cancelled";

        const QList<QByteArray> after = sim.requestBodies().mid(askedAtCancel);
        EXPECT_EQ(after, c.run == Automatic ? QList<QByteArray>{"RO,W,"} : QList<QByteArray>{})
            << QByteArray(after.join(' ')).toStdString();
        EXPECT_EQ(rows("Log_Head"), 0);
        EXPECT_EQ(rows("Power_Event"), 0);
        EXPECT_EQ(sim.eraseCount(), 0);
        EXPECT_TRUE(sim.image() == image);
        EXPECT_FALSE(QFile::exists(window->DumpFilePath));
        const std::vector<InfoLine> lines = stepLines();
        const auto told = [&](int text) {
            return std::find(lines.begin(), lines.end(), InfoLine{modMain::LoadResText(text).trimmed(), R}) !=
                   lines.end();
        };
        EXPECT_TRUE(told(5800)) << "the cancel";
        for (int untrue : {5466, 5491, 5891}) EXPECT_FALSE(told(untrue)) << untrue;
        for (const InfoLine& l : lines)
            EXPECT_FALSE(
                l.text.startsWith(modMain::LoadResText(5490).section(QLatin1String("~1"), 0, 0).trimmed()))
                << "the line named";
        if (c.run == Automatic) EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5411).trimmed(), R}));
    }
}

}  // namespace
