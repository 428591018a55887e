// The IrDA paths of the device control, through a usable IrDA test double in front of the
// simulated instrument (Linux has no IrDA stack: the real stand-in reports itself not usable).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/clsInstrument.h"
#include "tests/device/DeviceFixture.h"
#include "tests/support/simulator/SimulatedIrDAPort.h"

namespace {

class IrDA : public DeviceFixture {
protected:
    std::unique_ptr<platform::IrDAPort> makeIrDA() override {
        auto p = std::make_unique<zdsim::SimulatedIrDAPort>(&sim);
        // The pointer is taken before ownership leaves with the return value, so it is valid only
        // as long as the new owner keeps the port.
        irda = p.get();
        return p;
    }
    void SetUp() override {
        DeviceFixture::SetUp();
        lmif->setPortOpen(false);
        lmif->setSerialComm(false);
        ASSERT_TRUE(lmif->setPortOpen(true));
    }
    bool connectIrDA() {
        irda->announceConnected();
        return runUntil([&] { return lmif->Connected() && lmif->Status() == uclLmif::StatusDone; }, 100);
    }
    zdsim::SimulatedIrDAPort* irda = nullptr;
};

// The stand-in with a block in hand, as a received block leaves it.
class ImageService : public platform::IrDAPort {
public:
    void receive(const QByteArray& block) { setReceivedBlock(block); }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing image fails the comparison with
    // the 4096 expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IrDAStandIn, IsNotUsableButItsImageServiceWorks) {
    platform::IrDAPort port;
    EXPECT_FALSE(port.usable());
    EXPECT_FALSE(port.setOpen(true));
    EXPECT_FALSE(port.isOpen());
}

// The image is a new file whatever held its name (a longer image, a link to a file outside the data
// location): the link is replaced, its target left as it was; a link put in its place after the
// image was made is not written through.
TEST(IrDAStandIn, TheImageIsANewFileNeverWrittenThroughALink) {
    const QByteArray outsideBytes(8192, 'o');
    const QByteArray block(512, 'b');
    // An image starts out as 0xFF bytes, so after one store the block fills bytes 1024 to 1535 and
    // the rest is still 0xFF. The outside file is twice as long, so a leftover tail would show.
    QByteArray expected(4096, char(0xFF));
    expected.replace(1024, block.size(), block);
    for (const char* held : {"nothing", "a longer file", "a link", "a dangling link"}) {
        SCOPED_TRACE(held);
        QTemporaryDir dir, outside;
        const QString image = dir.filePath(QStringLiteral("img.dat"));
        const QString target = outside.filePath(QStringLiteral("target"));
        {
            // The inner scope closes the file, which flushes its bytes to disk before the copy
            // below reads them.
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write(outsideBytes);
        }
        const QString what = QString::fromLatin1(held);
        if (what == "a longer file") ASSERT_TRUE(QFile::copy(target, image));
        if (what == "a link") ASSERT_TRUE(QFile::link(target, image));
        if (what == "a dangling link") ASSERT_TRUE(QFile::link(target + ".missing", image));
        ImageService port;
        port.setImagePath(image);
        ASSERT_TRUE(port.createImage(4096));
        port.receive(block);
        ASSERT_TRUE(port.storeBlock(1024));
        EXPECT_FALSE(QFileInfo(image).isSymLink());
        EXPECT_EQ(fileBytes(image), expected);
        EXPECT_EQ(fileBytes(target), outsideBytes);
        EXPECT_FALSE(QFileInfo::exists(target + ".missing"));
        // The image must be the sole entry, so a helper file left behind by createImage would fail
        // here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{"img.dat"});

        ASSERT_TRUE(QFile::remove(image));
        ASSERT_TRUE(QFile::link(target, image));
        EXPECT_FALSE(port.storeBlock(0));
        EXPECT_EQ(fileBytes(target), outsideBytes);
    }
}

TEST_F(IrDA, PortPropertiesAreRoutedToTheUsableIrDAPort) {
    EXPECT_TRUE(irda->isOpen());
    EXPECT_FALSE(port->isOpen());
    lmif->setSettings(QStringLiteral("38400,n,8,1"));
    EXPECT_EQ(irda->settings(), QStringLiteral("38400,n,8,1"));
    lmif->setCommPort(7);  // always the serial port
    EXPECT_EQ(port->portNumber(), 7);
    // CommPort reads from the IrDA port while that one is usable, so the 7 just written to the
    // serial port does not show until setUsable(false).
    EXPECT_NE(lmif->CommPort(), 7);
    irda->setUsable(false);  // an IrDA port that cannot be used leaves the serial port in charge
    EXPECT_EQ(lmif->CommPort(), 7);
}

TEST_F(IrDA, ConnectedNotificationStartsTheConnectSequenceOnlyFromNoLink) {
    ASSERT_TRUE(connectIrDA());
    EXPECT_TRUE(logTexts().filter(QStringLiteral("ZD-4410 ...Conneted. Date = ")).size() == 1);
    irda->announceConnected();
    // The condition is never true, so this just lets three ticks pass in which a second connect
    // sequence could start.
    runUntil([] { return false; }, 3);
    EXPECT_EQ(lmif->LinkState(), uclLmif::LinkConnected);
    EXPECT_EQ(logTexts().filter(QStringLiteral("ZD-4410 ...Conneted.")).size(), 1);
}

TEST_F(IrDA, FramesGoOutWithBlockSizeZeroAndTheImageIsStoredByBlocks) {
    ASSERT_TRUE(connectIrDA());
    sim.fillFullInstrument(12);
    const QString image = dir.filePath(QStringLiteral("ZD4410.DAT"));
    bool ok = false;
    tickDuring([&] { ok = lmif->GetFastBinDump(image); });
    ASSERT_TRUE(ok);
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == sim.image());
    for (int size : irda->blockSizesAtWrite()) EXPECT_EQ(size, 0);
    // The block size reads 512 once the dump is over, although the recorded writes went out with
    // 0. The full read that follows shows that ordinary requests still work after a dump.
    EXPECT_EQ(irda->blockSize(), 512);
    clsInstrument ins;
    tickDuring([&] { ok = lmif->GetInstrument(&ins); });
    EXPECT_TRUE(ok);
}

TEST_F(IrDA, SocketAndOtherErrorsFailTheRequest) {
    ASSERT_TRUE(connectIrDA());
    QList<int> errors;
    QObject::connect(lmif.get(), &uclLmif::IrDAError, [&](qint16 n) { errors << n; });
    // The pending status is set by hand with no frame sent, so the raised error is what ends it
    // within the three ticks.
    lmif->setStatus(uclLmif::StatusWritePending);
    irda->raiseError(1021, 10060);
    runUntil([&] { return lmif->Status() != uclLmif::StatusWritePending; }, 3);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed);
    EXPECT_EQ(errors, QList<int>{10060});
    EXPECT_EQ(
        logTexts().filter(QRegularExpression(QStringLiteral("^Soket Error\\[.*\\]\\(10060\\)$"))).size(), 1);
    lmif->setStatus(uclLmif::StatusWritePending);
    // Error 1021 is logged as a socket error with just the second number; 1030 takes the general
    // form, which shows both numbers.
    irda->raiseError(1030, 10048);
    runUntil([&] { return lmif->Status() != uclLmif::StatusWritePending; }, 3);
    EXPECT_EQ(lmif->Status(), uclLmif::StatusFailed);
    EXPECT_EQ(logTexts()
                  .filter(QRegularExpression(QStringLiteral("^IrDA Error\\[.*\\]\\[1030\\] \\(10048\\)$")))
                  .size(),
              1);
}

TEST_F(IrDA, TheServiceCallComesEverySixthTick) {
    const int before = irda->serviceCalls();
    // 36 ticks are six full periods, so the difference is 6 wherever in its period the tick
    // counter stood at the start.
    for (int i = 0; i < 36; ++i) lmif->Tick();
    EXPECT_EQ(irda->serviceCalls() - before, 6);
}

TEST_F(IrDA, PowerOffReopensTheIrDAPort) {
    ASSERT_TRUE(connectIrDA());
    bool ok = false;
    tickDuring([&] { ok = lmif->BodyPowerOff(); });
    EXPECT_TRUE(ok);
    // The port is open again after the power-off, but the link is gone until the next connected
    // notification.
    EXPECT_TRUE(irda->isOpen());
    EXPECT_FALSE(lmif->Connected());
}

}  // namespace
