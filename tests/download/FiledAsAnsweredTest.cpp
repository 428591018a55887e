// What names no instrument (the power events) is filed under the identity the instrument answers just
// before its memory is read, whatever the Set page holds: an edit not written, one whose write failed
// (taken by the instrument or not), one written, or the IDs of the instrument read when another with
// its serial number has taken its place. A second download adds nothing, the page's edits stay as they
// were, and an identity the instrument does not answer stores nothing. Against the in-process
// instrument; the desk scenarios on a pseudo-terminal in FiledAsReportedTest.
#include "tests/settings/SetFixture.h"
#include "tests/support/PersonEdit.h"

namespace {

QByteArray padded(const char* text, int bytes) {
    return QByteArray(text).leftJustified(bytes, ' ');
}

class FiledAsAnswered : public SetFixture {
protected:
    // The instrument as USER01 at STATION-A, read by "Instrument Information" in a start folder of its
    // own; the Set page shown.
    void readIn(const QString& folder) {
        sim.clearFaults();
        sim.setValue("XZ", padded("USER01", 16));
        sim.setStationId(padded("STATION-A", 16));
        startIn(folder);
        ASSERT_TRUE(plugIn());
        click(DownloadControl::kInstrumentInformation);
        ASSERT_TRUE(ins().CommFlags());
        window->cmdInst_Click(4);
    }
    bool update() {
        return withTicks([this] { return setControl().UpdateInstrument(); });
    }

    // What a download asked besides the memory blocks.
    QList<QByteArray> askedBesidesTheMemory() const {
        QList<QByteArray> out;
        for (const QByteArray& b : sim.requestBodies())
            if (!b.startsWith("EP,R,")) out << b;
        return out;
    }
};

TEST_F(FiledAsAnswered, TheIdentityReadAtTheDownloadDecidesWhateverThePageHolds) {
    enum class Page { Edited, WriteReplyLost, WriteRequestLost, Written, WrittenThenAnother };
    struct Case {
        const char* name;
        Page page;
        const char* head;  // what the instrument holds at the download
        bool flagged;      // the page's user ID waits for "Update"
    };
    using enum Page;
    const Case cases[] = {
        {"edited, not written", Edited, "ZD4410-000123|STATION-A|USER01", true},
        {"written, the reply lost: the instrument took it", WriteReplyLost,
         "ZD4410-000123|STATION-A|OPERATOR", true},
        {"written, the request lost: the instrument did not take it", WriteRequestLost,
         "ZD4410-000123|STATION-A|USER01", true},
        {"written", Written, "ZD4410-000123|STATION-A|OPERATOR", false},
        {"written, then another with its serial number and other IDs", WrittenThenAnother,
         "ZD4410-000123|STX|USERX", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(readIn(QStringLiteral("case%1").arg(n++)));
        testsupport::editBox(*set().txtOption[2], QStringLiteral("OPERATOR"));
        switch (c.page) {
            case Edited:
                break;
            case WriteReplyLost:
            case WriteRequestLost:
                sim.addFault(zdsim::SimFault{
                    c.page == WriteReplyLost ? zdsim::SimFault::ReplyLost : zdsim::SimFault::NoAnswer,
                    "XZ,W,", 0, -1});
                EXPECT_FALSE(update());
                sim.clearFaults();
                break;
            case Written:
            case WrittenThenAnother:
                EXPECT_TRUE(update());
                break;
        }
        if (c.page == WrittenThenAnother) {
            sim.setValue("XZ", padded("USERX", 16));
            sim.setStationId(padded("STX", 16));
        }
        ASSERT_EQ(ins().UserID(), QStringLiteral("OPERATOR"));
        ASSERT_EQ(ins().Change_UserID(), c.flagged);

        qint64 events = -1;
        for (int download = 1; download <= 2; ++download) {
            SCOPED_TRACE(download);
            sim.clearLog();
            click(DownloadControl::kDownloadLoggerData);
            EXPECT_EQ(powerEventHeads(), QStringList{QLatin1String(c.head)});
            if (events < 0) events = rows("Power_Event");
            EXPECT_GT(events, 0);
            EXPECT_EQ(rows("Power_Event"), events) << "stored once";
            // The identity just before the memory: two commands more than the serial number alone.
            EXPECT_EQ(askedBesidesTheMemory(), (QList<QByteArray>{"IN,R,", "XZ,R,", "XS,R,****", "IN,R,"}));
            // The read decides the filing only: the page holds what it held.
            EXPECT_EQ(ins().UserID(), QStringLiteral("OPERATOR"));
            EXPECT_EQ(ins().Change_UserID(), c.flagged);
            EXPECT_EQ(set().txtOption[2]->text(), QStringLiteral("OPERATOR"));
        }
    }
}

// The user ID or the station ID not answered, or answered with a reply that is no identity (refused,
// not ready, no field, a garbled "?"): the memory is not read and nothing is stored, as when the
// serial number is not answered.
TEST_F(FiledAsAnswered, AnIdentityNotAnsweredStoresNothing) {
    using zdsim::SimFault;
    struct Case {
        const char* name;
        SimFault::Kind kind;
        const char* at;
        char status = zdsim::NAK;  // of StatusOnly
    };
    const Case cases[] = {{"user ID, no answer", SimFault::NoAnswer, "XZ,R,"},
                          {"user ID, refused (NAK)", SimFault::StatusOnly, "XZ,R,"},
                          {"user ID, not ready (SUB)", SimFault::StatusOnly, "XZ,R,", zdsim::SUB},
                          {"user ID, no field", SimFault::StatusOnly, "XZ,R,", zdsim::ACK},
                          {"user ID, ?", SimFault::BadReply, "XZ,R,"},
                          {"station ID, refused (NAK)", SimFault::StatusOnly, "XS,R,****"},
                          {"station ID, ?", SimFault::BadReply, "XS,R,****"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(readIn(QStringLiteral("case%1").arg(n++)));
        sim.clearLog();
        SimFault fault{c.kind, c.at, 0, -1};
        fault.status = c.status;
        sim.addFault(fault);
        click(DownloadControl::kDownloadLoggerData);
        sim.clearFaults();
        EXPECT_TRUE(sim.blockRequests().isEmpty());
        EXPECT_EQ(rows("Log_Head"), 0);
        EXPECT_EQ(rows("Power_Event"), 0);
        const std::vector<InfoLine> lines = stepLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            InfoLine{modMain::LoadResText(5466).trimmed(), DownloadControl::kRed}),
                  lines.end());
        EXPECT_TRUE(ins().CommFlags()) << "the instrument shown is the one on the link";
    }
}

}  // namespace
