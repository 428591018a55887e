// The Set page's commands against the simulated instrument: Update writes exactly the flagged
// settings in the instrument's order and reports a failed write as failed; the checks that stop
// it before anything is sent; Date/Time Set sends the PC clock and moves the instrument clock
// offset only when the instrument took it.
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLabel>

#include <functional>

#include "core/modMain.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "tests/settings/SetFixture.h"
#include "tests/support/PersonEdit.h"

namespace {

using zdsim::SimFault;

class SetCommandsTest : public SetFixture {
protected:
    void SetUp() override {
        SetFixture::SetUp();
        ASSERT_TRUE(readInstrument());
        ins().ClearChangeFlags();
        sim.clearLog();
        dialogs.prompts.clear();
        m_infoBefore = infoLines().size();
    }
    bool update() {
        return withTicks([this] { return setControl().UpdateInstrument(); });
    }
    bool setClock() {
        return withTicks([this] { return setControl().SetInstrumentClock(); });
    }
    // The information log's lines since the test began.
    std::vector<InfoLine> newInfo() const {
        const std::vector<InfoLine> all = infoLines();
        return std::vector<InfoLine>(all.begin() + long(m_infoBefore), all.end());
    }
    QList<QByteArray> writes() const {
        QList<QByteArray> out;
        for (const QByteArray& b : sim.requestBodies())
            if (b.mid(2, 3) == ",W,") out << b;
        return out;
    }

    size_t m_infoBefore = 0;
};

const InfoLine kUploadStart{"ZD-4410 Instrument Information Upload.", SetControl::kGreen};
const InfoLine kUploadDone{"ZD-4410 Upload Complete.", SetControl::kGreen};
const InfoLine kUploadFailed{"ZD-4410 Upload Failed.", SetControl::kRed};

TEST_F(SetCommandsTest, UpdateWritesTheEditsInTheInstrumentsOrder) {
    testsupport::editBox(*set().txtOption[0], "SN-NEW");
    testsupport::editBox(*set().txtOption[2], "OPERATOR");
    set().cmbInterval->setCurrentText("600");
    set().cmbStation->setCurrentIndex(set().cmbStation->findData(2));
    ASSERT_TRUE(typeIntoCell(2, 1, "12.5"));  // gas 0, step 0.5

    ASSERT_TRUE(update());
    EXPECT_EQ(sim.requestBodies(),
              (QList<QByteArray>{"IN,R,", "XZ,W,OPERATOR        ", "XS,W,****,ST002           ",
                                 "IN,W,SN-NEW              ", "A1,W, 12.5, 18.0,  5.0,   25,*****",
                                 "XP,W,0258", "DW,W,"}));
    EXPECT_EQ(sim.value("IN"), QByteArray("SN-NEW              "));
    EXPECT_EQ(sim.stationId(), QByteArray("ST002           "));
    EXPECT_FALSE(ins().Change_SerialNo() || ins().Change_UserID() || ins().Change_StationID() ||
                 ins().Change_Interval() || ins().Change_Warn(0));
    EXPECT_EQ(newInfo(), (std::vector<InfoLine>{kUploadStart, kUploadDone}));
    EXPECT_EQ(dialogs.prompts, (QStringList{"Update Ready?", "Upload Complete."}));
    EXPECT_TRUE(serialSections().contains("---Instrument Upload Start Sequence---"));
    EXPECT_TRUE(uploadLabels.contains("Now Uploading"));
    EXPECT_EQ(control->Upload().Caption(), "Upload");
    EXPECT_FALSE(control->Upload().isVisible());
    EXPECT_TRUE(set().cmdOption[0]->isEnabled());

    // A second Update has nothing flagged, the station ID included: it asks, writes nothing, logs
    // its start and end, and shows no box after the question.
    sim.clearLog();
    dialogs.prompts.clear();
    const size_t lines = infoLines().size();
    EXPECT_FALSE(update());
    EXPECT_TRUE(writes().isEmpty()) << sim.requestBodies().join(' ').toStdString();
    const std::vector<InfoLine> all = infoLines();
    EXPECT_EQ(std::vector<InfoLine>(all.begin() + long(lines), all.end()),
              (std::vector<InfoLine>{kUploadStart, kUploadDone}));
    EXPECT_EQ(dialogs.prompts, QStringList{"Update Ready?"});
}

// The instrument on the link is another than the one the page was read from (swapped while the link
// stayed up): Update reads its serial number first, writes nothing, says so, and the pages show no
// instrument until a read, which names the kept edit as replaced.
TEST_F(SetCommandsTest, UpdateWritesNothingIntoAnotherInstrument) {
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        SCOPED_TRACE(language == platform::UiLanguage::English ? "English" : "Japanese");
        platform::setUiLanguage(language);
        const QByteArray other = QByteArray(language == platform::UiLanguage::English ? "SIM0002" : "SIM0003")
                                     .leftJustified(20, ' ');
        const QString shown = ins().SerialNo().trimmed();
        testsupport::editBox(*set().txtOption[2], "OPERATOR");
        sim.setValue("IN", other);
        sim.clearLog();
        dialogs.prompts.clear();
        EXPECT_FALSE(update());
        EXPECT_EQ(sim.requestBodies(), QList<QByteArray>{"IN,R,"});
        const QString told = modMain::LoadResText(5882, QString::fromLatin1(other.trimmed()), shown);
        EXPECT_EQ(dialogs.prompts, (QStringList{modMain::LoadResText(5309), told.trimmed()}));
        EXPECT_EQ(newInfo().back(), (InfoLine{told.trimmed(), SetControl::kRed}));
        EXPECT_FALSE(set().lblNoInstrument->isHidden());
        EXPECT_TRUE(set().txtOption[2]->text().isEmpty());
        EXPECT_FALSE(set().cmdOption[0]->isEnabled());
        EXPECT_TRUE(ins().Change_UserID()) << "the edit waits for the next read";

        click(1);  // Instrument Information reads the instrument connected
        ASSERT_TRUE(ins().CommFlags());
        EXPECT_EQ(ins().SerialNo().trimmed(), QString::fromLatin1(other.trimmed()));
        EXPECT_FALSE(ins().Change_UserID());
        const std::vector<InfoLine> lines = infoLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            InfoLine{modMain::LoadResText(5824).trimmed(), SetControl::kRed}),
                  lines.end());
        EXPECT_TRUE(writes().isEmpty());
        m_infoBefore = infoLines().size();
    }
}

TEST_F(SetCommandsTest, AnUnequalEchoOfASetPointFailsTheUpdateAndKeepsItsFlag) {
    sim.addFault(SimFault{SimFault::WrongEcho, "A1,W,", 0, -1});
    ASSERT_TRUE(typeIntoCell(2, 1, "12.5"));
    set().cmbInterval->setCurrentText("600");
    EXPECT_FALSE(update());
    // The instrument goes on after three unequal echoes: the interval went, the warning did not.
    EXPECT_EQ(writes().count("A1,W, 12.5, 18.0,  5.0,   25,*****"), 3);
    EXPECT_TRUE(ins().Change_Warn(0));
    EXPECT_FALSE(ins().Change_Interval());
    EXPECT_EQ(newInfo(), (std::vector<InfoLine>{kUploadStart, kUploadFailed}));
    EXPECT_EQ(dialogs.prompts, (QStringList{"Update Ready?", "ZD-4410 Upload Failed."}));

    // Retried with the instrument answering: only what is still flagged goes.
    sim.clearFaults();
    sim.clearLog();
    EXPECT_TRUE(update());
    EXPECT_EQ(writes(), (QList<QByteArray>{"A1,W, 12.5, 18.0,  5.0,   25,*****", "DW,W,"}));
    EXPECT_FALSE(ins().Change_Warn(0));
}

TEST_F(SetCommandsTest, ARefusedWriteStopsTheUpdateAndKeepsTheLaterFlags) {
    sim.addFault(SimFault{SimFault::WrongEcho, "XZ,W,", 0, -1});
    testsupport::editBox(*set().txtOption[2], "OPERATOR");
    set().cmbInterval->setCurrentText("600");
    EXPECT_FALSE(update());
    EXPECT_TRUE(ins().Change_UserID() && ins().Change_Interval());
    EXPECT_FALSE(writes().contains("XP,W,0258"));
    EXPECT_FALSE(writes().contains("DW,W,"));
    EXPECT_EQ(newInfo().back(), kUploadFailed);
    EXPECT_TRUE(serialSections().contains("---Instrument Upload Failed---"));
}

TEST_F(SetCommandsTest, ASilentInstrumentFailsTheUpdate) {
    sim.addFault(SimFault{SimFault::NoAnswer, "XZ,W,", 0, -1});
    testsupport::editBox(*set().txtOption[2], "OPERATOR");
    set().cmbStation->setCurrentIndex(set().cmbStation->findData(2));
    EXPECT_FALSE(update());
    EXPECT_TRUE(ins().Change_UserID() && ins().Change_StationID());
    for (const QByteArray& b : sim.requestBodies()) EXPECT_FALSE(b.startsWith("XS,W,")) << b.toStdString();
    EXPECT_EQ(newInfo().back(), kUploadFailed);
}

TEST_F(SetCommandsTest, ChecksStopTheUpdateBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::function<void(clsInstrument&)> spoil;
        QString prompt;
    } cases[] = {
        {"hidden gas out of order", [](clsInstrument& i) { i.setWarning(3, 60); },
         "Check warning and alarm value. (red color cells)"},
        {"auto calibration below the warning", [](clsInstrument& i) { i.setAutoCalib(3, 24); },
         "Improper Auto Cal."},
        {"no sensor",
         [](clsInstrument& i) {
             for (int g = 0; g < 5; ++g) i.setGasEnabled(g, false);
         },
         "No available sensor."},
        {"serial number too wide", [](clsInstrument& i) { i.setSerialNo(QString(21, 'S')); },
         "Improper data found  ( Serial No. (20 Characters) )"},
        {"control character in the user ID",
         [](clsInstrument& i) {
             i.setUserID(
                 "AB\x03"
                 "CD");
         },
         "Improper data found  ( User ID (16 Characters) )"},
        {"station name not in the code page",
         [](clsInstrument& i) { i.setStationList(4, QString(QChar(0x4E2D))); },
         "Improper data found  ( Station List 5 )"},
    };
    for (const Case& c : cases) {
        readInstrument();  // a fresh window and instrument for each case
        ins().ClearChangeFlags();
        testsupport::editBox(*set().txtOption[2], "OPERATOR");
        c.spoil(ins());
        sim.clearLog();
        dialogs.prompts.clear();
        EXPECT_FALSE(update()) << c.what;
        EXPECT_TRUE(sim.requestBodies().isEmpty()) << c.what;
        EXPECT_EQ(dialogs.prompts, QStringList{c.prompt}) << c.what;
        EXPECT_TRUE(ins().Change_UserID()) << c.what;
    }
    // "No" at the question: nothing shown, logged or sent.
    dialogs.prompts.clear();
    readInstrument();
    const size_t lines = infoLines().size();
    sim.clearLog();
    dialogs.msgBoxAnswers.push_back(platform::vbNo);
    EXPECT_FALSE(update());
    EXPECT_TRUE(sim.requestBodies().isEmpty());
    EXPECT_EQ(infoLines().size(), lines);
    EXPECT_FALSE(control->Upload().isVisible());
}

TEST_F(SetCommandsTest, DateTimeSetSendsThePcClockAndMovesTheOffsetOnlyOnSuccess) {
    const platform::OleDate pc = platform::makeDate(2025, 6, 7, 8, 9, 10);
    platform::setNowForTesting(pc);
    ins().setSysDateOffset(1.0 / 24);
    sim.addFault(SimFault{SimFault::NoAnswer, "HC,W,", 0, -1});
    EXPECT_FALSE(setClock());
    EXPECT_EQ(ins().SysDateOffset(), 1.0 / 24);
    EXPECT_EQ(newInfo(),
              (std::vector<InfoLine>{kUploadStart, {"ZD-4410 Date/Time Set Failed.", SetControl::kRed}}));
    EXPECT_EQ(dialogs.prompts, (QStringList{"Update Ready?", "Date/Time Set Failed."}));

    sim.clearFaults();
    sim.clearLog();
    dialogs.prompts.clear();
    EXPECT_TRUE(setClock());
    EXPECT_EQ(sim.requestBodies(), (QList<QByteArray>{"IN,R,", "HC,W,250607080910"}));
    EXPECT_EQ(sim.clock(), QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(ins().SysDateOffset(), 0);
    EXPECT_EQ(newInfo().back(), kUploadDone);
    EXPECT_EQ(dialogs.prompts, (QStringList{"Update Ready?", "Upload Complete."}));
    // Both clocks of the page now show the same time.
    setControl().tmrInter_Timer();
    EXPECT_EQ(set().lblOption[5]->text(), set().lblOption[6]->text());
    platform::setNowForTesting(-1);
}

}  // namespace

namespace {

TEST_F(SetCommandsTest, ALinkLostDuringUpdateLeavesTheButtonsOff) {
    sim.addFault(SimFault{SimFault::LinkLoss, "XZ,W,", 0, 1});
    testsupport::editBox(*set().txtOption[2], "OPERATOR");
    EXPECT_FALSE(update());
    EXPECT_EQ(newInfo().back(), kUploadFailed);
    EXPECT_FALSE(set().cmdOption[0]->isEnabled());
    EXPECT_FALSE(set().cmdOption[1]->isEnabled());
}

// A message box that, as a modal one does, lets the program go on while it is shown: `whileShown`
// runs before the scripted answer.
class ModalDialogs final : public platform::Dialogs {
public:
    explicit ModalDialogs(platform::ScriptedDialogs& scripted) : m_scripted(scripted) {
        platform::setDialogs(this);
    }
    ~ModalDialogs() override { platform::setDialogs(&m_scripted); }
    std::function<void()> whileShown;

    int msgBox(const QString& prompt, int style, const QString& title) override {
        if (whileShown) whileShown();
        return m_scripted.msgBox(prompt, style, title);
    }
    QString openFileName(const QString& t, const QString& f, const QString& i, int* index) override {
        return m_scripted.openFileName(t, f, i, index);
    }
    QString saveFileName(const QString& t, const QString& f, const QString& i, int* index) override {
        return m_scripted.saveFileName(t, f, i, index);
    }
    bool chooseFont(QFont* font) override { return m_scripted.chooseFont(font); }
    bool chooseColor(QColor* color) override { return m_scripted.chooseColor(color); }

private:
    platform::ScriptedDialogs& m_scripted;
};

// The cable pulled during the write of Update or Date/Time Set and plugged in again while the failure
// is shown: the instrument on the new link has not been read, so neither command comes back when the
// write ends. Read on the new link, both do.
TEST_F(SetCommandsTest, ALinkSwappedDuringAWriteLeavesTheButtonsOff) {
    struct Case {
        const char* name;
        QByteArray write;
        bool update;
    };
    for (const Case& c : {Case{"Update", "XZ,W,", true}, Case{"Date/Time Set", "HC,W,", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set().cmdOption[0]->isEnabled());
        ASSERT_TRUE(set().cmdOption[1]->isEnabled());
        sim.clearFaults();
        sim.addFault(SimFault{SimFault::LinkLoss, c.write, 0, 1});
        const quint32 linkBefore = device().LinkGeneration();
        ModalDialogs modal(dialogs);
        modal.whileShown = [&] {
            if (device().Connected()) return;
            port->setCableConnected(true);
            runUntil([this] { return device().Connected(); });
        };
        if (c.update) testsupport::editBox(*set().txtOption[2], "OPERATOR");
        EXPECT_FALSE(c.update ? update() : setClock());
        ASSERT_TRUE(device().Connected());
        ASSERT_GE(device().LinkGeneration(), linkBefore + 2) << "lost and made again";
        EXPECT_FALSE(ins().CommFlags());
        EXPECT_FALSE(set().cmdOption[0]->isEnabled());
        EXPECT_FALSE(set().cmdOption[1]->isEnabled());
        sim.clearFaults();
        ASSERT_TRUE(runUntil([this] { return !control->SequenceRunning(); }));
        click(1);
        ASSERT_TRUE(ins().CommFlags());
        window->cmdInst_Click(4);
        EXPECT_TRUE(set().cmdOption[0]->isEnabled());
        EXPECT_TRUE(set().cmdOption[1]->isEnabled());
        ins().ClearChangeFlags();
    }
}

}  // namespace

namespace {

// Edits kept while the instrument is connected and not read (as after a power-off that ended a
// run): the page shows no instrument, Update and Date/Time Set are not offered and, called all the
// same, write nothing and ask nothing. Read again, the page shows the edit and Update writes it.
TEST_F(SetCommandsTest, UpdateWritesNothingThePageDoesNotShow) {
    testsupport::editBox(*set().txtOption[2], "OPERATOR");
    ins().setCommFlags(false);  // not read on this connection
    setControl().ShowSetPage();
    EXPECT_FALSE(set().lblNoInstrument->isHidden());
    EXPECT_TRUE(set().txtOption[2]->text().isEmpty());
    EXPECT_FALSE(set().cmdOption[0]->isEnabled());
    EXPECT_FALSE(set().cmdOption[1]->isEnabled());
    EXPECT_FALSE(update());
    EXPECT_FALSE(setClock());
    EXPECT_TRUE(sim.requestBodies().isEmpty());
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_TRUE(ins().Change_UserID());

    ins().setCommFlags(true);
    setControl().ShowSetPage();
    EXPECT_EQ(set().txtOption[2]->text(), "OPERATOR");
    EXPECT_TRUE(set().cmdOption[0]->isEnabled());
    EXPECT_TRUE(update());
    EXPECT_EQ(writes(), (QList<QByteArray>{"XZ,W,OPERATOR        ", "DW,W,"}));
}

}  // namespace
