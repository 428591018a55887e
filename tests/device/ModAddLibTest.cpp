// Finding the bridge's serial port: the port list, the chosen port and the port number.

#include <gtest/gtest.h>

#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "platform/PortDiscovery.h"

namespace {

// Checks how a list of port names becomes the port number in modMain::CommPortNo. The fixture
// replaces the port lister and the chooser dialog of modAddLib with functions that read its own
// members, so a test sets ports and answer, calls find and looks at the result and at shown. The
// choice, the number and the two functions live in the module and outlast a test, so SetUp and
// TearDown reset the choice and the functions. The remaining tests cover name parsing, default
// settings and port discovery without the fixture.
class FindPort : public ::testing::Test {
protected:
    void SetUp() override {
        modAddLib::PortChoice = 0;
        modAddLib::SetPortLister([this](const QString& id) {
            EXPECT_EQ(id, QStringLiteral("VID_10C4&PID_EA60"));
            return ports;
        });
        modAddLib::SetPortChooser([this](const QStringList& names) {
            shown << names;
            // The dialog reports through PortChoice, counted from 1, and leaves the value alone
            // when it is closed without OK.
            if (answer > 0) modAddLib::PortChoice = qint16(answer);
        });
    }
    void TearDown() override {
        // The installed functions hold a pointer to this fixture, so they must be gone before it
        // is destroyed.
        modAddLib::SetPortLister({});
        modAddLib::SetPortChooser({});
        modAddLib::PortChoice = 0;
    }
    qint16 find() {
        modAddLib::FindIrCommPort(QString::fromLatin1(modAddLib::kBridgeHardwareId));
        return modMain::CommPortNo;
    }
    QStringList ports;
    QList<QStringList> shown;
    int answer = 0;  // the position the user picks; 0 closes the dialog without OK
};

TEST_F(FindPort, NoPortMeansIrDA) {
    // A number left from before shows that the search itself writes the 0.
    modMain::CommPortNo = 5;
    EXPECT_EQ(find(), 0);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FindPort, OnePortNeedsNoDialog) {
    ports = {QStringLiteral("COM7")};
    EXPECT_EQ(find(), 7);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FindPort, SeveralPortsAskTheUser) {
    ports = {QStringLiteral("COM3"), QStringLiteral("COM12")};
    EXPECT_EQ(find(), 3);  // closed without OK: the first port
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), ports);
    answer = 2;
    EXPECT_EQ(find(), 12);
    answer = 0;  // the earlier choice stays
    EXPECT_EQ(find(), 12);
    ports = {QStringLiteral("COM3")};
    ports << QStringLiteral("COM4");
    answer = 1;
    // The earlier choice of 2 would give COM4, so a 3 shows that the user was asked again and the
    // new answer counted.
    EXPECT_EQ(find(), 3);
}

TEST_F(FindPort, AnEarlierChoiceBeyondTheListNamesNoPort) {
    // No answer is set, so the 3 survives the dialog and points past the two names.
    modAddLib::PortChoice = 3;
    ports = {QStringLiteral("COM3"), QStringLiteral("COM12")};
    EXPECT_EQ(find(), 0);
}

TEST(PortNames, NumberFromName) {
    struct Case {
        const char* name;
        int number;
    };
    // The name must begin with COM in capitals, and text after the number is ignored. A fraction
    // is rounded, not cut off: 2.6 gives 3.
    const Case cases[] = {{"COM7", 7}, {"COM10 ", 10},  {"COM10 (/dev/ttyUSB0)", 10},
                          {"com5", 0}, {"XCOMCOM3", 0}, {"", 0},
                          {"COM", 0},  {"COM2.6", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(modAddLib::PortNumberFromName(QLatin1String(c.name)), c.number) << c.name;
}

TEST(PortNames, DefaultSettings) {
    modMain::CommSettings.clear();
    modAddLib::SetDefaultCommSettings();
    EXPECT_EQ(modMain::CommSettings, QStringLiteral("921600,n,8,1"));
}

TEST(PortDiscovery, EnvironmentPathsFollowTheUsbPorts) {
    // The empty entry and the repeated path are dropped, which leaves two paths.
    qputenv(platform::kPortsEnvironment, "/dev/zd-test-a::/dev/zd-test-b:/dev/zd-test-a");
    const QStringList all = platform::listBridgePorts(QStringLiteral("VID_10C4&PID_EA60"));
    ASSERT_GE(all.size(), 2);
    // The machine running the test may have real USB bridges, and those are listed first, so just
    // the tail is compared.
    EXPECT_EQ(all.mid(all.size() - 2), (QStringList{"/dev/zd-test-a", "/dev/zd-test-b"}));
    // Positions count from 1, so the list size names the last path, while 0 and size + 1 name
    // none.
    EXPECT_EQ(platform::bridgePortPath(int(all.size())), QStringLiteral("/dev/zd-test-b"));
    EXPECT_TRUE(platform::bridgePortPath(0).isEmpty());
    EXPECT_TRUE(platform::bridgePortPath(int(all.size()) + 1).isEmpty());
    // Through the module: one name per path.
    modAddLib::SetPortLister({});
    EXPECT_EQ(modAddLib::ListPorts(QStringLiteral("VID_10C4&PID_EA60")).last(),
              QStringLiteral("COM%1").arg(all.size()));
    qunsetenv(platform::kPortsEnvironment);
}

TEST(PortDiscovery, HardwareIds) {
    quint16 v = 0, p = 0;
    EXPECT_TRUE(platform::parseHardwareId(QStringLiteral("VID_10C4&PID_EA60"), &v, &p));
    EXPECT_EQ(v, 0x10C4);
    EXPECT_EQ(p, 0xEA60);
    EXPECT_TRUE(platform::parseHardwareId(QStringLiteral("vid_10c4&pid_ea60"), &v, &p));
    // An identifier without a PID part is refused.
    EXPECT_FALSE(platform::parseHardwareId(QStringLiteral("USB\\VID_10C4"), &v, &p));
}

}  // namespace
