// The seven imports from the memory-image file, through "LOCAL BIN.DAT IMPORT": what each kind
// writes to the information log, that a second import of the same image stores nothing twice, and
// that an image that cannot be read is reported as failed, kind by kind.
#include "tests/download/DownloadFixture.h"

namespace {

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

TEST_F(LogImportTest, AnImageThatCannotBeReadIsReportedAsFailedKindByKind) {
    QFile::remove(window->DumpFilePath);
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
}

}  // namespace
