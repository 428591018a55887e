// The settings saved at the power-off reset of the automatic run: a save whose new file cannot be
// synced keeps the old file and is told in the information log and the serial log.
#include "tests/download/DownloadFixture.h"
#include "tests/support/FsyncProbe.h"

#include <cerrno>
#include <cstring>

namespace {

using SettingsSaveAtReset = DownloadFixture;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(SettingsSaveAtReset, AFailedSyncOfTheNewSettingsKeepsTheOldAndIsTold) {
    const QString folder = dir.filePath(QStringLiteral("reset"));
    QDir().mkpath(folder);
    const QString ini = QDir(folder).filePath(QStringLiteral("ZD4410.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Auto Load Mode\tTrue\tFalse\tFalse\r\nDelay\t1\r\n");
    }
    const QByteArray before = bytesOf(ini);
    int failed = 0;
    const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
        // The settings' new file, beside the old one until its rename; once.
        if (call.folder ||
            !call.path.startsWith(QFileInfo(folder).canonicalFilePath() + QStringLiteral("/ZD4410.ini.")))
            return 0;
        return failed++ == 0 ? EIO : 0;
    });
    automaticRun(QStringLiteral("reset"), false);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(bytesOf(ini), before);
    const QString told = QStringLiteral("ZD-4410 The settings were not saved: cannot write %1: %2.")
                             .arg(ini, QString::fromLocal8Bit(std::strerror(EIO)));
    int shown = 0;
    for (const InfoLine& line : infoLines())
        shown += line.text == told && line.colour == DownloadControl::kRed;
    EXPECT_EQ(shown, 1) << told.toStdString();
    // The run's serial log keeps it too, once.
    const QString serial =
        QString::fromLocal8Bit(bytesOf(QDir(folder).filePath(QStringLiteral("SerialLog.log"))));
    EXPECT_EQ(serial.count(told), 1) << serial.right(3000).toStdString();
}

}  // namespace
