// "Clear Logger Data" erases the instrument only with what the downloads wrote on the disk: trend
// files a download wrote and could not sync are synced again before the erase, and while that fails
// the instrument keeps its logs and the person is told. With the disk sound again, the same command
// syncs them and erases. In process, through the system's own fsync.
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include "core/modTrendFile.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/FsyncProbe.h"

namespace {

class ClearAfterUnsyncedTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        modTrendFile::SyncWrittenFiles();  // what an earlier test left to sync
    }
    void TearDown() override {
        testsupport::fsyncProbe() = {};
        DownloadFixture::TearDown();
    }
};

TEST_F(ClearAfterUnsyncedTest, TrendFilesNotSyncedHoldTheEraseUntilTheySync) {
    start();
    ASSERT_TRUE(plugIn());
    click(1);
    int failed = 0;  // syncs of the trend files and their folders, each failed
    {
        const testsupport::FsyncProbe diskFails([&](const testsupport::FsyncCall& call) {
            if (!call.path.startsWith(modMain::DataFolder)) return 0;
            ++failed;
            return EIO;
        });
        click(2);
        ASSERT_GT(failed, 0);
        const int erased = sim.eraseCount();
        failed = 0;
        dialogs.msgBoxAnswers.push_back(platform::vbYes);
        click(3);
        EXPECT_GT(failed, 0) << "the trend files were not synced again before the erase";
        EXPECT_EQ(sim.eraseCount(), erased);
        const std::vector<InfoLine> lines = stepLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5435).trimmed(), DownloadControl::kRed}));
    }
    const int erased = sim.eraseCount();
    dialogs.msgBoxAnswers.push_back(platform::vbYes);
    click(3);
    EXPECT_EQ(sim.eraseCount(), erased + 1);
    EXPECT_FALSE(modTrendFile::SyncWrittenFiles().has_value()) << "a trend file left unsynced";
}

}  // namespace
