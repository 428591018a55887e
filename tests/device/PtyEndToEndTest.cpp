// The whole link through the real serial class at 921600 on a pseudo-terminal, with the
// simulator running as its own program: connect, read the settings, download the whole image.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "platform/PortDiscovery.h"
#include "platform/SerialCommPort.h"
#include "tests/support/ProcessWait.h"
#include "tests/support/simulator/InstrumentSimulator.h"

namespace {

// Starts the simulator as a child process on a pseudo-terminal, opens that terminal through
// uclLmif and compares the downloaded file with a reference image. The reference is built in this
// process from a fixed pattern and handed to the child through source.dat, so both ends hold the
// same bytes. The order matters: the file is written before the child starts, and the port is
// published through the environment before discovery runs. The read and the dump both happen
// inside the connect handler, which writes its results into local variables that are checked once
// the wait loop ends.
TEST(PtyEndToEnd, ConnectReadAndDownloadTheWholeImage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    modMain::ProgramFolder = dir.path();

    // The image the simulated instrument holds.
    zdsim::InstrumentSimulator reference;
    reference.fillImageWithPattern(11);
    const QString source = dir.filePath(QStringLiteral("source.dat"));
    {
        // The inner scope closes the file, which flushes its bytes to disk before the simulator
        // opens it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reference.image());
    }

    QProcess sim;
    const QString slave = testsupport::startForFirstLine(
        sim, QStringLiteral(ZD_INSTRUMENT_SIM),
        {QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--image"), source});
    ASSERT_TRUE(slave.startsWith(QStringLiteral("/dev/"))) << slave.toStdString();

    // Found through discovery, as the program finds it.
    qputenv(platform::kPortsEnvironment, slave.toLocal8Bit());
    const QStringList ports = platform::listBridgePorts(QStringLiteral("VID_10C4&PID_EA60"));
    // Ports are numbered from 1 by their place in the discovered list. A missing port gives -1 + 1
    // = 0, which the assertion below rejects.
    const int number = int(ports.indexOf(slave)) + 1;
    ASSERT_GT(number, 0);

    {
        uclLmif lmif;
        lmif.setRetry(3);
        lmif.setTimeout(3);
        lmif.setSerialComm(true);
        lmif.setCommPort(qint16(number));
        lmif.setRTSEnable(true);
        lmif.setDTREnable(true);
        lmif.setHandshaking(2);
        lmif.setSettings(QStringLiteral("921600,n,8,1"));
        ASSERT_TRUE(lmif.setPortOpen(true));
        ASSERT_TRUE(lmif.PortOpen());

        bool connected = false;
        clsInstrument ins;
        bool readOk = false, dumpOk = false;
        const QString image = dir.filePath(QStringLiteral("ZD4410.DAT"));
        // The download runs nested in the connect notification, as the automatic mode does it.
        QObject::connect(&lmif, &uclLmif::OnConnect, [&] {
            connected = true;
            readOk = lmif.GetInstrument(&ins);
            // The dump is tried only after a successful read, so a failed read leaves dumpOk false
            // as well.
            dumpOk = readOk && lmif.GetBinDump(image, 0, 1023);
        });
        QElapsedTimer clock;
        clock.start();
        // The time limit is tested only between passes. The handler runs inside processEvents, so
        // the loop ends after the read and the dump have returned, and a long download cannot be
        // cut off by the clock.
        while (!connected && clock.elapsed() < testsupport::kProcessWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_TRUE(connected);
        EXPECT_TRUE(readOk);
        EXPECT_EQ(ins.SerialNo(), QStringLiteral("ZD4410-000123"));
        EXPECT_EQ(ins.StationList(127), QStringLiteral("ST127           "));
        EXPECT_TRUE(dumpOk);
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == reference.image());
        lmif.setPortOpen(false);
    }
    // Closing the channel gives the child end-of-file on its standard input. It gets three seconds
    // to end by itself before it is killed.
    sim.closeWriteChannel();
    if (!sim.waitForFinished(3000)) sim.kill();
    qunsetenv(platform::kPortsEnvironment);
    modMain::ProgramFolder.clear();
}

}  // namespace
