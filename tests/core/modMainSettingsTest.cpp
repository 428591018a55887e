// The settings file: the written layout against a golden file, reading it back, the reader's
// skips and the values it cannot take, the scrambled passwords of older files and saves that
// cannot complete.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/OleDate.h"
#include "platform/SaveFile.h"
#include "platform/UiLanguage.h"
#include "tests/support/FsyncProbe.h"

#ifndef ZD_TEST_DATA
#define ZD_TEST_DATA "tests/core/data"
#endif

using namespace modMain;

namespace {

// The standard record of a derived key: scheme, version, memory, passes, lanes, salt, key.
const QString kHashRecord =
    QStringLiteral(R"(\$argon2id\$v=19\$m=\d+,t=\d+,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})");
const QString kHashLine = QStringLiteral("^ZD-4410\t") + kHashRecord + QLatin1Char('$');
// "Secret1" as the salted, iterated SHA-256 record that earlier runs wrote.
const QString kOldHashRecord = QStringLiteral(
    "$sha256$20000$101112131415161718191a1b1c1d1e1f$"
    "7764c1d6c434fffd6a59d21eda07c7b34451a1caaebc790f7a0c7fabb999b2e3");

QString goldenPath(const char* name) {
    return QDir(QStringLiteral(ZD_TEST_DATA)).filePath(QString::fromLatin1(name));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the main window sets before the first read: start-up values, then its defaults.
void startUpDefaults() {
    ClearSettingsValues();
    for (int i = 0; i < 4; ++i) FactAutoCal[i] = -101;
    FillGasMasterDefaults();
    DataLocation = ProgramFolder;
    GraphColor = {65280, 16711680, 33023, 255, 16711935};
    DisplayFont.Size = 9;
    CompletelyView = true;
    CompletelyRead = false;
    CalibRange = {50, 12, 25, 50};
    CalUnitOnWait = 45;
    CalSpanOnWait = 90;
    CalSpanOffWait = 45;
    PrtWidth = {1, 1};
    if (Password.isEmpty()) SetPassword(DefaultPassword());
    ApplyInstrumentGasDefaults();
    TrendSearchBefore = -30;
    TrendSearchAfter = 45;
    CommRetry = 3;
    CommTimeout = 3;
}

// Values of every kind, none of which the reader changes on the way back.
void richValues() {
    startUpDefaults();
    ExecuteCount = 41;
    SerialLogFile = true;
    FactoryRecordSuffix = QStringLiteral("FR-01");
    CommPortNo = 7;
    CommTimeout = 5;
    ClearPollDelay = 120;
    CommRetry = 4;
    AutoLoad = true;
    AutoTerminate = true;
    DisplayFont.Name = QStringLiteral("Liberation Sans");
    DisplayFont.Size = 10.5;
    DisplayFont.Bold = true;
    DisplayFont.Weight = 700;
    DisplayFont.Underline = true;
    GraphScaleColor = 1;
    GraphBackColor = 15790320;
    GraphCursorColor = 16728128;

    clsInstrument& inst = SettingsInstrument();
    inst.setCalLimit(180);
    inst.setLcdBackLight(30);
    inst.setAlarmMode(2);
    inst.setIntervals(60);
    inst.setDispCalLimit(-1);
    inst.setCalCheck(1);
    inst.setLogOverWrite(1);
    inst.setFlowValue(128);
    inst.setAlarmO2(1);
    inst.setAutoZero(0);
    inst.setDemandZero(1);
    const char* names[] = {"CH4", "O2", "H2S", "CO "};
    const char* units[] = {"%LEL", "%", "ppm", "ppm"};
    const float fullScale[] = {100, 25, 150, 500};
    for (int i = 0; i < 4; ++i) {
        inst.setGasName(i, QString::fromLatin1(names[i]));
        inst.setGasEnabled(i, true);
        inst.setGasUnit(i, QString::fromLatin1(units[i]));
        inst.setGasPoint(i, i == 1 ? 1 : 0);
        inst.setWarning(i, i == 1 ? 19.5f : 10);
        inst.setAlarm(i, i == 1 ? 23.5f : 50);
        inst.setStel(i, i < 2 ? -101 : 200);
        inst.setTwa(i, i < 2 ? -101 : 25);
        inst.setGasDesit(i, i == 1 ? 0.1f : 1);
        inst.setGasFullScale(i, fullScale[i]);
        inst.setAutoCalib(i, i == 1 ? 12 : 50);
        FactAutoCal[i] = i == 1 ? 12.5f : 50;
    }
    GasLocked[2] = true;
    // Gas 5: a name holding a tab and a ";", an empty unit.
    inst.setGasName(4, QStringLiteral("A\tB;C"));
    inst.setGasUnit(4, QString());
    inst.setGasFullScale(4, 0);
    inst.setGasDesit(4, 1);
    GasLocked[4] = true;
    FactAutoCal[4] = 0;

    GasMasterTable[0][0].STEL = GasMasterTable[0][0].TWA = -101;
    GasMasterTable[0][1].STEL = GasMasterTable[0][1].TWA = -101;
    GasMasterTable[1][0].STEL = GasMasterTable[1][0].TWA = -101;
    GasMasterTable[2][1] = {
        true, QStringLiteral("NH3"), true, QStringLiteral("ppm"), 100, 1, 0, 25, 50, 35, 25, 0, 25, false};

    ChkLogValue = {1, 0, 1};
    MainWindowState = 2;
    MainWindowWidth = 15360;
    MainWindowHeight = 11520.5f;
    PrtWidth = {1.5f, 2};
    CompletelyRead = true;
    SetPassword(QStringLiteral("Dafem"));
    DataLocation = QStringLiteral("/srv/zd data;2");
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ProgramFolder = dir.path();
        platform::setUiLanguage(platform::UiLanguage::English);
        platform::setNowForTesting(platform::makeDate(2024, 5, 6, 7, 8, 9));
        startUpDefaults();
    }
    void TearDown() override {
        platform::setNowForTesting(-1);
        platform::setUiLanguage(platform::UiLanguage::System);
        ClearSettingsValues();
    }

    QString path() const { return SettingsFilePath(); }
    void writeFile(const QStringList& lines, const char* eol = "\r\n") {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join(QString::fromLatin1(eol)) + QString::fromLatin1(eol)).toUtf8());
    }
    QStringList writtenLines() const {
        const QString all = QString::fromUtf8(readAll(path()));
        EXPECT_TRUE(all.endsWith(QLatin1String("\r\n")));
        EXPECT_EQ(QString(all).remove(QLatin1String("\r\n")).indexOf(QLatin1Char('\n')), -1)
            << "bare line feed";
        EXPECT_EQ(QString(all).remove(QLatin1String("\r\n")).indexOf(QLatin1Char('\r')), -1) << "bare return";
        QStringList lines = all.split(QLatin1String("\r\n"));
        lines.removeLast();
        return lines;
    }
    QString writtenLine(const QString& key) const {
        for (const QString& line : writtenLines())
            if (line.startsWith(key + QLatin1Char('\t'))) return line;
        return QString();
    }

    // Sets every text key of the file to t, writes the file and reads it back: each reads back as
    // written, and the lines after it are read on.
    void expectEveryTextKeyReadsBack(const QString& t) {
        startUpDefaults();
        clsInstrument& inst = SettingsInstrument();
        DataLocation = QStringLiteral("/srv/") + t;
        FactoryRecordSuffix = t;
        DisplayFont.Name = t;
        inst.setGasName(0, t);
        inst.setGasName(1, QStringLiteral("O2"));
        inst.setGasUnit(3, t);
        GasMasterTable[4][7].Name = t;
        GasMasterTable[4][7].Unit = t;
        SaveSettings();
        written = writtenLines();

        startUpDefaults();
        CommRetry = 0;
        LoadSettings();
        EXPECT_TRUE(SettingsLinesNotTaken.isEmpty());
        EXPECT_EQ(CommRetry, 3);  // read on past the texts
        EXPECT_EQ(DataLocation, QStringLiteral("/srv/") + t);
        EXPECT_EQ(FactoryRecordSuffix, t);
        EXPECT_EQ(DisplayFont.Name, t);
        EXPECT_EQ(inst.GasName(0), t);
        EXPECT_EQ(inst.GasUnit(3), t);
        EXPECT_EQ(GasMasterTable[4][7].Name, t);
        EXPECT_EQ(GasMasterTable[4][7].Unit, t);
        EXPECT_EQ(inst.GasName(1), QStringLiteral("O2"));  // the quoted texts after it are whole
    }

    QTemporaryDir dir;
    QStringList written;  // the lines of the last file expectEveryTextKeyReadsBack wrote
};

// Compares the written file with a golden file line for line; the password line holds a
// fresh salt every time and is matched by its form, "<ProgramFolder>" stands for the start folder.
void expectGolden(const QStringList& written, const char* golden) {
    const QByteArray bytes = readAll(goldenPath(golden));
    ASSERT_FALSE(bytes.isEmpty()) << golden;
    QStringList expected = QString::fromUtf8(bytes)
                               .replace(QLatin1String("<ProgramFolder>"), ProgramFolder)
                               .split(QLatin1Char('\n'));
    if (expected.last().isEmpty()) expected.removeLast();
    ASSERT_EQ(written.size(), expected.size());
    for (int i = 0; i < written.size(); ++i) {
        if (expected[i] == QLatin1String("ZD-4410\t<hash>"))
            EXPECT_TRUE(QRegularExpression(kHashLine).match(written[i]).hasMatch())
                << written[i].toStdString();
        else
            EXPECT_EQ(written[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }
}

TEST_F(SettingsFile, WritesTheGoldenLayoutAndReadsItBack) {
    richValues();
    SaveSettings();
    const QStringList first = writtenLines();
    expectGolden(first, "settings-values.ini");

    // Read back over cleared values: a second save writes the same file but the next count.
    ClearSettingsValues();
    LoadSettings();
    EXPECT_EQ(ExecuteCount, 42);
    EXPECT_EQ(DisplayFont.Name, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(DisplayFont.Size, 10.5);
    EXPECT_TRUE(DisplayFont.Bold);
    EXPECT_EQ(DisplayFont.Weight, 700);
    EXPECT_EQ(SettingsInstrument().GasName(4), QStringLiteral("A\tB;C"));
    EXPECT_EQ(SettingsInstrument().GasUnit(4), QString());
    EXPECT_EQ(SettingsInstrument().DispCalLimit(), -1);
    EXPECT_EQ(SettingsInstrument().GasFullScale(2), 150.0f);
    EXPECT_EQ(FactAutoCal[1], 12.5f);
    EXPECT_EQ(GasMasterTable[2][1].Name, QStringLiteral("NH3"));
    EXPECT_EQ(GasMasterTable[2][1].STEL, 35.0f);
    EXPECT_EQ(ChkLogValue, (std::array<qint16, 3>{1, 0, 1}));
    EXPECT_EQ(MainWindowState, 2);
    EXPECT_EQ(MainWindowHeight, 11520.5f);
    EXPECT_EQ(DataLocation, QStringLiteral("/srv/zd data;2"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("DAFEM")));

    ExecuteCount = 41;
    CommPortNo = 7;  // written for information, never read
    SaveSettings();
    const QStringList second = writtenLines();
    ASSERT_EQ(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].toStdString(), first[i].toStdString());
}

// Every text the file carries reads back as written: quotes, delimiters and comment
// characters inside a text included. A quote of the text is doubled between quotes; a text
// without one keeps the form pinned by the golden file above.
TEST_F(SettingsFile, EveryTextReadsBackAsWritten) {
    const QString texts[] = {
        QStringLiteral("O'Brien data"), QStringLiteral("'"),         QStringLiteral("''"),
        QStringLiteral("'lead"),        QStringLiteral("trail'"),    QStringLiteral("a'\tb;c'd"),
        QStringLiteral("x;y"),          QStringLiteral("tab\there"), QStringLiteral("ガス'名 Ü;"),
        QStringLiteral(" spaced "),     QStringLiteral("'';'\t'"),   QStringLiteral("plain"),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        expectEveryTextKeyReadsBack(t);
    }
    startUpDefaults();
    DataLocation = QStringLiteral("/home/kim/O'Brien data");
    FactoryRecordSuffix = QStringLiteral("it's");
    SaveSettings();
    EXPECT_EQ(writtenLine(QStringLiteral("DataLocation")),
              QStringLiteral("DataLocation\t'/home/kim/O''Brien data'"));
    EXPECT_EQ(writtenLine(QStringLiteral("Factory Record Suffix")),
              QStringLiteral("Factory Record Suffix\t'it''s'"));
}

// A line break would end the value's line: inside a text it is written as #13 and #10 between
// the text's quotes, so every text reads back whole, and the lines after it are read as before.
TEST_F(SettingsFile, LineBreaksInATextReadBackWhole) {
    const QString texts[] = {
        QStringLiteral("a\nb"),     QStringLiteral("a\r\nb"),     QStringLiteral("\r"),
        QStringLiteral("\n\n\r"),   QStringLiteral("end\n"),      QStringLiteral("\nstart"),
        QStringLiteral("a'\n'b"),   QStringLiteral("x\t\r\ny;z"), QStringLiteral("'#10'"),
        QStringLiteral("ガス\n名"),
    };
    startUpDefaults();
    SaveSettings();
    const qsizetype ordinaryLines = writtenLines().size();
    for (const QString& t : texts) {
        SCOPED_TRACE(QString(t).replace('\r', "<CR>").replace('\n', "<LF>").toStdString());
        expectEveryTextKeyReadsBack(t);
        EXPECT_EQ(written.size(), ordinaryLines);
    }
    startUpDefaults();
    DataLocation = QStringLiteral("/srv/a\r\nb'c");
    SaveSettings();
    EXPECT_EQ(writtenLine(QStringLiteral("DataLocation")),
              QStringLiteral("DataLocation\t'/srv/a'#13#10'b''c'"));
}

// A start folder whose name holds a line break is the data location by default: the next start
// reads the whole name, never the existing folder named by the part before the break.
TEST_F(SettingsFile, ADataLocationWithALineBreakNeverNamesTheFolderBeforeIt) {
    const QString before = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(before));
    const QString location = before + QStringLiteral("\nstation 2");
    ASSERT_TRUE(QDir().mkpath(location));
    DataLocation = location;
    SaveSettings();
    startUpDefaults();
    DataLocation = QStringLiteral("/elsewhere");
    LoadSettings();
    EXPECT_EQ(DataLocation, location);
}

TEST_F(SettingsFile, FirstStartWithoutFileWritesTheDefaults) {
    LoadSettings();  // no file: nothing changes
    EXPECT_EQ(CommTimeout, 3);
    EXPECT_EQ(ClearPollDelay, 0);
    EXPECT_EQ(SettingsInstrument().GasFullScale(0), -101.0f);

    SaveSettings();
    expectGolden(writtenLines(), "settings-first-start.ini");
    EXPECT_EQ(ClearPollDelay, 0) << "the written 300 is not taken into memory";
    EXPECT_EQ(ExecuteCount, 0);

    // The power-off reset reads back what was just written.
    LoadSettings();
    EXPECT_EQ(ExecuteCount, 1);
    EXPECT_EQ(ClearPollDelay, 300);
    EXPECT_EQ(GasMasterTable[0][0].STEL, -101.0f) << "-1 of the defaults reads as no level";
    EXPECT_EQ(GasMasterTable[0][0].Warning, 10.0f);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("QOZ")));
}

TEST_F(SettingsFile, HeldZeroProtocolValuesAreWrittenAsTheirDefaults) {
    CommTimeout = 0;
    CommRetry = 0;
    SaveSettings();
    EXPECT_EQ(writtenLine(QStringLiteral("Timeout")), QStringLiteral("Timeout\t3"));
    EXPECT_EQ(writtenLine(QStringLiteral("Retry")), QStringLiteral("Retry\t3"));
    EXPECT_EQ(CommTimeout, 0);
}

// ---- Reading: skips, not-a-number values and stops -----------------------------------------

struct ReadCase {
    const char* name;
    QStringList lines;
    std::function<void()> check;
};

// Each case's file ends with "Retry 9": it tells whether reading went on to the end.
void expectReadToEnd(bool toEnd) {
    EXPECT_EQ(CommRetry, toEnd ? 9 : 3);
}

std::vector<ReadCase> readCases() {
    return {
        {"KeysIgnoreCase", {"timeout\t7", "TIMEOUT\t8"}, [] { EXPECT_EQ(CommTimeout, 8); }},
        {"TrailingBlankIsAnotherKey", {"Timeout \t7"}, [] { EXPECT_EQ(CommTimeout, 3); }},
        {"LaterLineWins", {"Timeout\t7", "Timeout\t6"}, [] { EXPECT_EQ(CommTimeout, 6); }},
        {"KeyWithoutValueSkipped", {"Delay"}, [] { EXPECT_EQ(ClearPollDelay, 0); }},
        {"NotANumberTakesItsDefault",
         {"Delay\tabc", "Timeout\tx"},
         [] {
             EXPECT_EQ(ClearPollDelay, 100);
             EXPECT_EQ(CommTimeout, 3);
         }},
        {"HalvesRoundToEven",
         {"Delay\t2.5", "Timeout\t3.5"},
         [] {
             EXPECT_EQ(ClearPollDelay, 2);
             EXPECT_EQ(CommTimeout, 4);
         }},
        {"CommentAfterAValue",
         {"Timeout\t7\t; seconds", "Delay\t8; the value is lost with the note"},
         [] {
             EXPECT_EQ(CommTimeout, 7);
             EXPECT_EQ(ClearPollDelay, 0);
         }},
        {"PortLinesNeverRead",
         {"IrCOMM Num\t9", "COMM Settings\t9600,n,8,1"},
         [] {
             EXPECT_EQ(CommPortNo, 0);
             EXPECT_EQ(CommSettings, QStringLiteral("921600,n,8,1"));
         }},
        {"MissingValuesKeepTheirValue",
         {"Prt Width\t5\t6", "Trend Search\t7", "Auto Load Mode\tTRUE"},
         [] {
             EXPECT_EQ(PrtWidth[1], 6.0f);
             EXPECT_EQ(TrendSearchBefore, 7);
             EXPECT_EQ(TrendSearchAfter, 45);
             EXPECT_TRUE(AutoLoad);
             EXPECT_FALSE(AutoRemoveData);
         }},
        {"LimitDaysReadOnly", {"LIMITDAYS\t30"}, [] { EXPECT_EQ(LimitDays, 30); }},
        {"GasInstNoLevelRule",
         {"Gas Inst\t3\t'H2S'\tTRUE\ttrue\t1\t'ppm'\t-1\t30\t-1\t-1\t0.5\t100\t10\t10\t255"},
         [] {
             const clsInstrument& inst = SettingsInstrument();
             EXPECT_EQ(inst.Warning(2), -1.0f);
             EXPECT_EQ(inst.Stel(2), -101.0f);
             EXPECT_EQ(inst.Twa(2), -101.0f);
             EXPECT_TRUE(GasLocked[2]);
             EXPECT_EQ(GraphColor[2], 255);
         }},
        {"GasInstNumberNotANumberSkipped",
         {"Gas Inst\tx\t'N'"},
         [] { EXPECT_EQ(SettingsInstrument().GasName(0), QString()); }},
        {"ChgGasNinthEntry",
         {"ChgGas\t2\t9\t'N2O'\tTRUE\tFalse\t0\t'ppm'\t1\t2\t-1\t4\t1\t100\t50"},
         [] {
             const GasMasterEntry& e = GasMasterTable[1][8];
             EXPECT_EQ(e.Name, QStringLiteral("N2O"));
             EXPECT_TRUE(e.Enabled);
             EXPECT_EQ(e.STEL, -101.0f);
             EXPECT_EQ(e.TWA, 4.0f);
             EXPECT_EQ(e.AutoCal, 50.0f);
         }},
        {"ChgGasNumbersNotANumberSkipped",
         {"ChgGas\t1\tx\t'N'", "ChgGas\t1"},
         [] { EXPECT_EQ(GasMasterTable[0][0].Name, QStringLiteral("CH4")); }},
        {"QuotedTexts",
         {"Factory Record Suffix\t'a\tb;c'", "Font\t''\t11"},
         [] {
             EXPECT_EQ(FactoryRecordSuffix, QStringLiteral("a\tb;c"));
             EXPECT_EQ(DisplayFont.Name, QString());
             EXPECT_EQ(DisplayFont.Size, 11.0);
         }},
        {"CalDispWordsAndNumbers",
         {"DefaultValue1\t90\t30\t1\t5\tTRUE\t0", "DefaultValue1\t90\t30\t1\t5\t1"},
         [] { EXPECT_EQ(SettingsInstrument().DispCalLimit(), 1); }},
        {"CalDispWord",
         {"DefaultValue1\tx\tx\tx\tx\ttrue\tx"},
         [] {
             const clsInstrument& inst = SettingsInstrument();
             EXPECT_EQ(inst.DispCalLimit(), -1);
             EXPECT_EQ(inst.CalLimit(), 90);
             EXPECT_EQ(inst.LcdBackLight(), 30);
             EXPECT_EQ(inst.Intervals(), 5);
         }},
        {"NotANumberGraphColours",
         {"Graph Color\ta\tb\tc\td"},
         [] {
             EXPECT_EQ(GraphScaleColor, 1);
             EXPECT_EQ(GraphBackColor, 15790320);
             EXPECT_EQ(GraphCursorColor, 16728128);
             EXPECT_EQ(GraphColor[0], 0);
             EXPECT_EQ(GraphColor[1], 16711680);
         }},
    };
}

// Each line holds a value that cannot be taken: that setting keeps what it held, and the rest of
// the line and of the file is read.
std::vector<ReadCase> notTakenCases() {
    return {
        {"WholeNumberOutOfRange", {"Delay\t40000"}, [] { EXPECT_EQ(ClearPollDelay, 0); }},
        {"LimitDaysBeyond16Bits", {"LIMITDAYS\t40000"}, [] { EXPECT_EQ(LimitDays, 0); }},
        {"GasNumberSix", {"Gas Inst\t6\t'N'"}, [] {}},
        {"GasNumberZero", {"Gas Inst\t0\t'N'"}, [] {}},
        {"ChgGasChannelSix", {"ChgGas\t6\t1\t'N'"}, [] {}},
        {"ChgGasEntryTen",
         {"ChgGas\t1\t10\t'N'"},
         [] { EXPECT_EQ(GasMasterTable[0][0].Name, QStringLiteral("CH4")); }},
        {"TheLinesOtherValuesAreTaken",
         {"Gas Inst\t1\t'N'\tTRUE\tFalse\t99999\t'u'"},
         [] {
             EXPECT_EQ(SettingsInstrument().GasName(0), QStringLiteral("N"));
             EXPECT_TRUE(SettingsInstrument().GasEnabled(0));
             EXPECT_EQ(SettingsInstrument().GasPoint(0), clsInstrument().GasPoint(0));
             EXPECT_EQ(SettingsInstrument().GasUnit(0), QStringLiteral("u"));
         }},
        {"FontSizeRefused",
         {"Font\t'Serif'\t0\tTrue"},
         [] {
             EXPECT_EQ(DisplayFont.Name, QStringLiteral("Serif"));
             EXPECT_EQ(DisplayFont.Size, 9.0);
             EXPECT_TRUE(DisplayFont.Bold);
         }},
        {"GraphColourRefused",
         {"Graph Color\t5\t-5\t0"},
         [] {
             EXPECT_EQ(GraphScaleColor, 5);
             EXPECT_EQ(GraphBackColor, 0xFFFFFF);
             EXPECT_EQ(GraphCursorColor, 0);
         }},
        {"WindowStateRefused",
         {"Size Values\t3\t100\t100"},
         [] {
             EXPECT_EQ(MainWindowState, 0);
             EXPECT_EQ(MainWindowWidth, 100.0f);
         }},
        {"TwoValuesOfOneLineRefused",
         {"Size Values\t1\t-5\t-5"},
         [] {
             EXPECT_EQ(MainWindowState, 1);
             EXPECT_EQ(MainWindowWidth, 0.0f);
             EXPECT_EQ(MainWindowHeight, 0.0f);
         }},
        {"RealOutOfRange",
         {"Prt Width\t7\t1e40"},
         [] {
             EXPECT_EQ(PrtWidth[0], 7.0f);
             EXPECT_EQ(PrtWidth[1], 1.0f);
         }},
        {"PasswordNotUnscrambled",
         {"ZD-4410\tabc"},
         [] { EXPECT_TRUE(PasswordMatches(QStringLiteral("qoz"))); }},
        {"PasswordHashDamaged",
         {"ZD-4410\t$sha256$20000$00$11"},
         [] { EXPECT_TRUE(PasswordMatches(QStringLiteral("qoz"))); }},
        {"PasswordKeyRecordDamaged",
         {"ZD-4410\t$argon2id$v=19$m=65536,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA"},
         [] { EXPECT_TRUE(PasswordMatches(QStringLiteral("qoz"))); }},
        {"PasswordKeyRecordOfAnotherCost",  // a hand-made record that would take minutes to check
         {"ZD-4410\t$argon2id$v=19$m=4194304,t=4000,p=1$AAAAAAAAAAAAAAAAAAAAAA$"
          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
         [] { EXPECT_TRUE(PasswordMatches(QStringLiteral("qoz"))); }},
        {"MoreTokensThanALineHolds",
         {"Data Select" + QString(QStringLiteral("\tTrue")).repeated(51)},
         [] { EXPECT_EQ(ChkLogValue[0], 0); }},
    };
}

TEST_F(SettingsFile, ReaderSkipsWhatItDoesNotKnowAndReadsOn) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        startUpDefaults();
        writeFile(QStringList{";", "; a comment line", "", "Unknown Key\t1"} + c.lines +
                  QStringList{"Retry\t9"});
        LoadSettings();
        c.check();
        expectReadToEnd(true);
    }
}

TEST_F(SettingsFile, AValueItCannotTakeKeepsItsSettingAndTheReaderGoesOn) {
    for (const ReadCase& c : notTakenCases()) {
        SCOPED_TRACE(c.name);
        startUpDefaults();
        writeFile(QStringList{"Timeout\t7"} + c.lines + QStringList{"Retry\t9"});
        LoadSettings();
        EXPECT_EQ(CommTimeout, 7);
        c.check();
        expectReadToEnd(true);
        ASSERT_EQ(SettingsLinesNotTaken.size(), 1) << "the line, once";
        EXPECT_TRUE(SettingsLinesNotTaken[0].startsWith(QLatin1String("ZD4410.ini line 2 (")))
            << SettingsLinesNotTaken[0].toStdString();
    }
    startUpDefaults();
    writeFile({"Timeout\t7", "Retry\t9"});
    LoadSettings();
    EXPECT_TRUE(SettingsLinesNotTaken.isEmpty()) << "a later read starts a new list";
}

// A protocol value out of its sense (no time to wait for a reply, no attempt to connect, a time-out
// its ticks cannot count) is taken as the default, and said once with the line; the values within
// their sense at both ends are taken as read.
TEST_F(SettingsFile, AProtocolValueOutOfItsSenseTakesItsDefaultAndIsSaid) {
    struct Case {
        const char* line;
        qint16 timeout;
        qint16 retry;
        const char* said;  // the note, empty when none
    };
    const Case cases[] = {
        {"Retry\t-1", 7, 3,
         "ZD4410.ini line 2 (Retry): the value -1 makes no sense for this setting; its default 3 is taken "
         "instead."},
        {"Retry\t0", 7, 3,
         "ZD4410.ini line 2 (Retry): the value 0 makes no sense for this setting; its default 3 is taken "
         "instead."},
        {"Retry\t1", 7, 1, ""},
        {"Retry\t32767", 7, 32767, ""},
        {"Timeout\t-5", 3, 9,
         "ZD4410.ini line 2 (Timeout): the value -5 makes no sense for this setting; its default 3 is taken "
         "instead."},
        {"Timeout\t0", 3, 9,
         "ZD4410.ini line 2 (Timeout): the value 0 makes no sense for this setting; its default 3 is taken "
         "instead."},
        {"Timeout\t1", 1, 9, ""},
        {"Timeout\t3276", 3276, 9, ""},
        {"Timeout\t3277", 3, 9,
         "ZD4410.ini line 2 (Timeout): the value 3277 makes no sense for this setting; its default 3 is "
         "taken instead."},
        {"Timeout\tx", 3, 9, ""},  // not a number: the key's own value for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        startUpDefaults();
        writeFile({"Retry\t9", QString::fromUtf8(c.line), "Font\t'X'\t12"});
        CommTimeout = 7;
        LoadSettings();
        EXPECT_EQ(CommTimeout, c.timeout);
        EXPECT_EQ(CommRetry, c.retry);
        EXPECT_EQ(DisplayFont.Size, 12.0f) << "the reader goes on";
        EXPECT_EQ(SettingsLinesNotTaken, (*c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList{}));
    }
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    writeFile({"Retry\t-1"});
    LoadSettings();
    platform::setUiLanguage(platform::UiLanguage::English);
    EXPECT_EQ(SettingsLinesNotTaken,
              QStringList{QStringLiteral(
                  "ZD4410.ini の 1 行目 (Retry): 値 -1 はこの設定には使えないため、既定値 3 を使います。")});
}

// A damaged line no longer costs the settings after it: the data location and every other value
// the file held are read and written back as they were; only the refused value takes its default.
TEST_F(SettingsFile, ADamagedLineKeepsTheDataLocationAndEveryReadableValue) {
    richValues();
    SaveSettings();
    QStringList original = writtenLines();
    QStringList damaged = original;
    const QString font = QStringLiteral("Font\t'Liberation Sans'\t10.5\tTrue\tFalse\tTrue");
    const qsizetype fontAt = damaged.indexOf(font);
    ASSERT_GE(fontAt, 0);
    damaged[fontAt] = QStringLiteral("Font\t'Liberation Sans'\t1e6\tTrue\tFalse\tTrue");
    damaged.insert(fontAt + 1, QStringLiteral("Gas Inst\t6\t'N'\tTRUE"));
    writeFile(damaged);

    startUpDefaults();
    LoadSettings();
    EXPECT_EQ(DataLocation, QStringLiteral("/srv/zd data;2"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("dafem")));
    EXPECT_EQ(DisplayFont.Size, 9.0);
    EXPECT_EQ(SettingsLinesNotTaken.size(), 2);

    ExecuteCount = 41;  // as before the first save, so the count reads the same
    CommPortNo = 7;     // written for information, never read
    SaveSettings();
    const QStringList rewritten = writtenLines();
    original[fontAt] = QStringLiteral("Font\t'Liberation Sans'\t9\tTrue\tFalse\tTrue");
    ASSERT_EQ(rewritten.size(), original.size());
    for (qsizetype i = 0; i < original.size(); ++i) {
        if (original[i].startsWith(QLatin1String("ZD-4410\t")))
            EXPECT_TRUE(QRegularExpression(kHashLine).match(rewritten[i]).hasMatch());
        else
            EXPECT_EQ(rewritten[i].toStdString(), original[i].toStdString()) << "line " << i + 1;
    }
}

TEST_F(SettingsFile, ReaderTakesLineFeedEndings) {
    writeFile({"Timeout\t7", "Retry\t9"}, "\n");
    LoadSettings();
    EXPECT_EQ(CommTimeout, 7);
    expectReadToEnd(true);
}

// What only a person puts in the file (the warning period, a ninth gas master entry) outlives the
// saves at exit and power-off: the next start reads it again, and its save writes it again.
TEST_F(SettingsFile, TheSaveKeepsLimitDaysAndTheNinthGasMasterEntry) {
    const QString ninth =
        QStringLiteral("ChgGas\t2\t9\t'N2O'\tTRUE\tFalse\t0\t'ppm'\t1\t2\t-101\t4\t1\t100\t50");
    for (const qint16 limitDays : {qint16(30), qint16(32767), qint16(-5)}) {
        SCOPED_TRACE(limitDays);
        startUpDefaults();
        writeFile({QStringLiteral("ChgGas\t2\t9\t'N2O'\tTRUE\tFalse\t0\t'ppm'\t1\t2\t-1\t4\t1\t100\t50"),
                   QStringLiteral("LIMITDAYS\t%1").arg(limitDays)});
        LoadSettings();
        const GasMasterEntry entry = GasMasterTable[1][8];
        ASSERT_EQ(entry.Name, QStringLiteral("N2O"));
        SaveSettings();
        const QStringList first = writtenLines();
        EXPECT_TRUE(first.contains(ninth));
        EXPECT_EQ(first.last(), QStringLiteral("LIMITDAYS\t%1").arg(limitDays));

        startUpDefaults();  // the next run
        ASSERT_EQ(LimitDays, 0);
        LoadSettings();
        EXPECT_EQ(LimitDays, limitDays);
        EXPECT_EQ(GasMasterTable[1][8], entry);
        EXPECT_TRUE(SettingsLinesNotTaken.isEmpty());
        SaveSettings();
        const QStringList second = writtenLines();
        EXPECT_TRUE(second.contains(ninth));
        EXPECT_EQ(second.last(), QStringLiteral("LIMITDAYS\t%1").arg(limitDays));
    }
    // Without the key, or with 0, the file holds no line of it; the ninth entries stay unwritten.
    startUpDefaults();
    writeFile({QStringLiteral("LIMITDAYS\t0")});
    LoadSettings();
    SaveSettings();
    for (const QString& line : writtenLines()) {
        EXPECT_FALSE(line.startsWith(QLatin1String("LIMITDAYS"), Qt::CaseInsensitive));
        EXPECT_FALSE(line.startsWith(QLatin1String("ChgGas\t")) &&
                     line.section(QLatin1Char('\t'), 2, 2) == "9")
            << line.toStdString();
    }
}

// ---- Password --------------------------------------------------------------------------------

TEST(SettingsScrambler, ScramblesIntoLettersAndBack) {
    const QString once = ScrambleText(QStringLiteral("qoz"));
    const QString twice = ScrambleText(once);
    EXPECT_EQ(once.size(), 6);
    EXPECT_EQ(twice.size(), 12);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[F-U]+$")).match(twice).hasMatch());
    EXPECT_EQ(UnscrambleText(UnscrambleText(twice)), QStringLiteral("qoz"));
    EXPECT_EQ(UnscrambleText(once + QLatin1Char('G')), QStringLiteral("qoz"))
        << "an unpaired letter is ignored";
    EXPECT_EQ(UnscrambleText(QString()), QString());
    EXPECT_EQ(UnscrambleText(ScrambleText(QStringLiteral("Dafem 漢字"))), QStringLiteral("Dafem 漢字"));

    bool ok = true;
    EXPECT_EQ(UnscrambleText(QStringLiteral("FA"), &ok), QString());
    EXPECT_FALSE(ok);
}

TEST(SettingsPassword, ComparesWithoutCaseAndKeepsNoClearText) {
    SetPassword(QStringLiteral("Dafem"));
    EXPECT_TRUE(
        QRegularExpression(QLatin1Char('^') + kHashRecord + QLatin1Char('$')).match(Password).hasMatch())
        << Password.toStdString();
    EXPECT_FALSE(Password.contains(QLatin1String("Dafem"), Qt::CaseInsensitive));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("dafem")));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("DAFEM")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("dafem ")));
    EXPECT_FALSE(PasswordMatches(QString()));

    const QString first = Password;
    SetPassword(QStringLiteral("Dafem"));
    EXPECT_NE(Password, first) << "every hash has its own salt";

    SetPassword(QString());
    EXPECT_TRUE(Password.isEmpty());
    EXPECT_TRUE(PasswordMatches(QString()));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("qoz")));
}

TEST(SettingsPassword, DefaultFollowsTheLanguage) {
    platform::setUiLanguage(platform::UiLanguage::English);
    EXPECT_EQ(DefaultPassword(), QStringLiteral("qoz"));
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    EXPECT_EQ(DefaultPassword(), QStringLiteral("Dafem"));
    setTextTableForTesting(QHash<int, QString>{});  // text 101 cannot be read
    EXPECT_EQ(DefaultPassword(), QStringLiteral("qoz"));
    setTextTableForTesting(std::nullopt);
    platform::setUiLanguage(platform::UiLanguage::System);
}

TEST_F(SettingsFile, OldScrambledPasswordIsReadAndRewrittenAsHash) {
    const QString stored = ScrambleText(ScrambleText(QStringLiteral("Secret1")));
    EXPECT_EQ(stored.size(), 28);
    writeFile({"ZD-4410\t" + stored});
    LoadSettings();
    EXPECT_TRUE(PasswordMatches(QStringLiteral("secret1")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("qoz")));

    SaveSettings();
    const QString line = writtenLine(QStringLiteral("ZD-4410"));
    EXPECT_TRUE(QRegularExpression(kHashLine).match(line).hasMatch()) << line.toStdString();
    EXPECT_FALSE(line.contains(stored));

    SetPassword(QStringLiteral("other"));
    LoadSettings();
    EXPECT_TRUE(PasswordMatches(QStringLiteral("SECRET1")));
}

// The salted SHA-256 record of earlier runs is still taken; the first right entry replaces it
// with the derived key of the standard form, which the next save writes.
TEST_F(SettingsFile, OldHashRecordIsTakenAndReplacedAtTheFirstRightEntry) {
    writeFile({"ZD-4410\t" + kOldHashRecord});
    LoadSettings();
    EXPECT_TRUE(SettingsLinesNotTaken.isEmpty());
    EXPECT_FALSE(PasswordMatches(QStringLiteral("qoz")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("secret")));
    EXPECT_EQ(Password, kOldHashRecord) << "a wrong entry changes nothing";

    EXPECT_TRUE(PasswordMatches(QStringLiteral("SECRET1")));
    SaveSettings();
    const QString line = writtenLine(QStringLiteral("ZD-4410"));
    EXPECT_TRUE(QRegularExpression(kHashLine).match(line).hasMatch()) << line.toStdString();

    SetPassword(QStringLiteral("other"));
    LoadSettings();
    EXPECT_TRUE(PasswordMatches(QStringLiteral("secret1")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("other")));
    EXPECT_EQ(QStringLiteral("ZD-4410\t") + Password, line) << "a right entry of the new form keeps it";
}

// ---- Saves that cannot complete -------------------------------------------------------------

TEST_F(SettingsFile, FailedSaveLeavesTheOldFileIntact) {
    SaveSettings();
    const QByteArray before = readAll(path());
    ASSERT_FALSE(before.isEmpty());

    ExecuteCount = 99;
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    // Permissions do not bind the superuser: save as an ordinary user for the attempt.
    const bool asRoot = geteuid() == 0;
    if (asRoot && seteuid(65534) != 0) {
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        GTEST_SKIP() << "cannot drop privileges";
    }
    EXPECT_THROW(SaveSettings(), SettingsSaveError);
    if (asRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }
    chmod(QFile::encodeName(dir.path()).constData(), 0755);

    EXPECT_EQ(readAll(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ZD4410.ini")});
}

// A write that breaks off part-way (here: the file size limit) must not cost the old settings.
TEST_F(SettingsFile, SaveBrokenOffPartWayLeavesTheOldFileIntact) {
    SaveSettings();
    const QByteArray before = readAll(path());

    ExecuteCount = 99;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(SaveSettings(), SettingsSaveError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readAll(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ZD4410.ini")});
}

// The new file synced, renamed over the old, then its folder synced: a power cut after the save
// cannot bring the old settings back, nor leave an empty file. A sync of the new file that fails
// leaves the old settings in place; a folder sync that fails comes after the rename, the new file in
// place; either is told as a failed save.
TEST_F(SettingsFile, SaveSyncsTheNewFileAndThenItsFolder) {
    SaveSettings();
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    struct Case {
        const char* name;
        int fileError;
        int folderError;
        bool saved;
        const char* count;  // "Execute Count" in the file after the save
    };
    const Case cases[] = {
        {"both synced", 0, 0, true, "42"},
        {"the new file's sync fails", EIO, 0, false, "41"},
        {"the folder's sync fails", 0, EIO, false, "42"},
        {"a file system that cannot sync folders", 0, EINVAL, true, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecuteCount = 40;
        SaveSettings();  // writes one more than it holds
        ExecuteCount = 41;
        QStringList synced;
        bool saved = true;
        {
            const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
                if (call.folder && call.path == folder) {
                    EXPECT_TRUE(readAll(path()).contains("Execute Count\t42\r\n"));
                    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                              QStringList{QStringLiteral("ZD4410.ini")});
                    synced << QStringLiteral("folder");
                    return c.folderError;
                }
                if (!call.folder && call.path.startsWith(folder + QLatin1Char('/'))) {
                    EXPECT_TRUE(call.contents().contains("Execute Count\t42\r\n"));
                    EXPECT_TRUE(readAll(path()).contains("Execute Count\t41\r\n"));
                    synced << QStringLiteral("file");
                    return c.fileError;
                }
                return 0;
            });
            try {
                SaveSettings();
            } catch (const SettingsSaveError&) {
                saved = false;
            }
        }
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(synced, (c.fileError ? QStringList{QStringLiteral("file")}
                                       : QStringList{QStringLiteral("file"), QStringLiteral("folder")}));
        EXPECT_TRUE(readAll(path()).contains(QByteArray("Execute Count\t") + c.count + "\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ZD4410.ini")});
    }
}

TEST_F(SettingsFile, SaveIntoMissingFolderFails) {
    ProgramFolder = dir.filePath(QStringLiteral("missing"));
    EXPECT_THROW(SaveSettings(), SettingsSaveError);
    EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
