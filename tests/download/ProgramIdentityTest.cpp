// The identity an automatic download of the real program stores is the one the instrument
// reported: a station ID that is none of its station names, and Japanese texts in the instrument's
// code page with the Japanese interface. The latest calibration and the power events, which take
// the identity from the instrument's settings, hold it as the instrument gave it, and the run
// writes nothing back to the instrument.
#include "platform/CodePage.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

QByteArray field16(const QByteArray& bytes) {
    return bytes.leftJustified(16, ' ', true);
}

QString textArgument(const char* key, const QString& text) {
    const QByteArray bytes = field16(platform::encode(text, platform::CodePage::Cp932));
    return QLatin1String(key) + QLatin1Char(':') + QString::fromLatin1(bytes.toHex());
}

// "station|user" of each row of a query, sorted and joined, readable in a failure.
std::string identities(const QString& db, const QString& sql) {
    platform::Database d = platform::Database::open(db);
    const platform::RecordSet rs = d.query(sql);
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.toText(r, QStringLiteral("StationID")) + QLatin1Char('|') +
                   rs.toText(r, QStringLiteral("UserID"));
    out.sort();
    return out.join(QStringLiteral("; ")).toStdString();
}

class ProgramIdentityTest : public ProgramRunFixture {};

TEST_F(ProgramIdentityTest, AnAutomaticDownloadStoresTheIdentityTheInstrumentReported) {
    struct Case {
        const char* name;
        const char* locale;
        QStringList simArgs;
        QString identity;  // "station|user"
    };
    const Case cases[] = {
        // The simulated instrument's station ID "STATION-A" is none of its names ST000 to ST127.
        {"english", "C.UTF-8", {}, QStringLiteral("STATION-A|USER01")},
        {"japanese",
         "ja_JP.UTF-8",
         {QStringLiteral("--text"), textArgument("****", QStringLiteral("東京第一")),
          QStringLiteral("--text"), textArgument("XZ", QStringLiteral("山田")), QStringLiteral("--text"),
          textArgument("0000", QStringLiteral("大阪北"))},
         QStringLiteral("東京第一|山田")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programVariables = {{QStringLiteral("LANG"), QLatin1String(c.locale)},
                            {QStringLiteral("LC_ALL"), QLatin1String(c.locale)}};
        const QString folder = newFolder(QLatin1String(c.name));
        const RunResult r = run(folder, c.simArgs, testsupport::kProgramRunMs);
        EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(3000).toStdString();
        const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        EXPECT_EQ(identities(db, QStringLiteral("SELECT StationID, UserID FROM cLatestHist")),
                  c.identity.toStdString());
        EXPECT_EQ(identities(db, QStringLiteral("SELECT StationID, UserID FROM Log_Head WHERE Types = 7")),
                  c.identity.toStdString());
        // Nothing but the erase and the power-off is written to the instrument.
        QStringList writes;
        for (const QString& line : r.serialLog.split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1String("W : [STX]0001")) && line.contains(QLatin1String(",W,")))
                writes << line.section(QStringLiteral("[STX]0001"), 1).left(4);
        EXPECT_EQ(writes, (QStringList{QStringLiteral("XC,W"), QStringLiteral("RO,W")}));
    }
}

}  // namespace
