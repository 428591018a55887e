/*
 * Builds the text of the settings file from the values held in memory and stores it in one write.
 * SaveSettings passes a single SettingsWriter through the section functions, which append lines in
 * file order; the joined bytes go to disk only after the last section, and a failed write becomes
 * an exception. A setting is a key followed by its values, parted by tabs, with the small helpers
 * at the top turning numbers, flags and texts into their written form. The sections read the
 * shared settings directly and assign none of them, so those must hold their final values before a
 * save.
 */
#include "core/modMainSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/OleDate.h"
#include "platform/ReplacementFile.h"
#include "platform/SaveFile.h"
#include "platform/VbFormat.h"

namespace modMain {

namespace {

QString whole(qint64 value) {
    return QString::number(value);
}

// A single in its shortest decimal form of at most 7 significant digits.
QString realText(float value) {
    // Catches negative zero as well, which would otherwise be written with a sign.
    if (value == 0) return QStringLiteral("0");
    // Finds the fewest digits that read back as the same single: 0.1 held as a single is
    // 0.100000001490116 as a double, yet one digit, "0.1", already gives it back. The search stops
    // at 7 digits even when the value read back still differs in its last bits.
    int digits = 1;
    while (digits < 7 && QString::number(double(value), 'g', digits).toFloat() != value) ++digits;
    // The exponent is taken from the already rounded text, so a rounding that carries into a new
    // leading digit is counted.
    const QString scientific = QString::number(double(value), 'e', digits - 1);
    const int exponent = scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt();
    // 0.00001 has exponent -5 and is still written plainly; one power of ten lower switches to the
    // exponent form.
    if (exponent < -5 || exponent >= 15) {
        // Very small or large values keep the exponent, as "1.5E-07".
        QString mantissa = scientific.left(scientific.indexOf(QLatin1Char('e')));
        return QStringLiteral("%1E%2%3")
            .arg(mantissa, exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    // The digits left after the point are those not used up before it: 10.5 has 3 digits and
    // exponent 1, which leaves 3 - 1 - 1 = 1 decimal. For 1500000 the sum is 2 - 1 - 6 = -5,
    // raised to 0.
    return QString::number(double(value), 'f', std::max(0, digits - 1 - exponent));
}

// At most four decimals, no trailing zeros: "9", "10.5".
QString fontSizeText(double size) {
    // Printing exactly four decimals guarantees a point in the text, so the loop below stops there
    // and cannot eat the zeros of a whole number: 10 becomes "10.0000", then "10.", then "10".
    QString t = QString::number(platform::roundHalfEven(size, 4), 'f', 4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

QString trueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
// Used for the Enabled column of the gas lines, which is written in capitals; the Locked column
// beside it goes through trueFalse.
QString upperTrueFalse(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
bool isLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Between quotes, a quote of the text itself is doubled ("O'Brien" as 'O''Brien'). A line break
// would end the line of the file: the text closes before it, the break follows as the codes #13
// and #10, and the text reopens ("a" CR LF "b" as 'a'#13#10'b'). A text without either is written
// as it always was.
QString quoted(const QString& value) {
    // The variable open tells whether the text written so far stands inside quotes; it keeps CR LF
    // from closing them twice.
    QString out = QStringLiteral("'");
    bool open = true;
    for (const QChar c : value) {
        if (isLineBreak(c)) {
            if (open) out += QLatin1Char('\'');
            out += c == QLatin1Char('\r') ? QLatin1String("#13") : QLatin1String("#10");
            open = false;
            continue;
        }
        if (!open) out += QLatin1Char('\'');
        open = true;
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    // A text ending in a break has its quotes closed already, so an empty pair is added to balance
    // the quote of the return: "a" LF gives 'a'#10''.
    if (!open) out += QLatin1Char('\'');
    return out + QLatin1Char('\'');
}
// Texts without quotes read back whole unless they hold a delimiter, a comment character, a quote
// or a line break; those are quoted.
QString bareText(const QString& value) {
    // One such character puts the whole text in quotes: a;b becomes 'a;b', while COM1 stays as it
    // is. An empty text stays empty, leaving nothing after the tab.
    for (const QChar c : value)
        if (c == QLatin1Char('\t') || c == QLatin1Char(';') || c == QLatin1Char('\'') || isLineBreak(c))
            return quoted(value);
    return value;
}

// Collects the file's lines in memory. Nothing here touches the disk, so a save that stops halfway
// through the sections has written nothing.
class SettingsWriter {
public:
    void line(const QString& text = QString()) { m_lines << text; }
    // Values are joined as given, without any escaping, so a text that may hold a tab or a line
    // break has to go through quoted or bareText first.
    void key(const char* key, const QStringList& values) {
        m_lines << QString::fromLatin1(key) + QLatin1Char('\t') + values.join(QLatin1Char('\t'));
    }
    // An empty line, ";", the format comment and ";".
    void block(const char* format) {
        line();
        line(QStringLiteral(";"));
        line(QString::fromLatin1(format));
        line(QStringLiteral(";"));
    }
    // Every line ends in CR LF, the last one included. The text is converted to the system's local
    // 8-bit encoding, so a reader has to decode it with the same one.
    QByteArray bytes() const {
        return (m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toLocal8Bit();
    }

private:
    // Held without line ends; bytes adds them.
    QStringList m_lines;
};

void writeHeader(SettingsWriter& w) {
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral(";            ZD-4410 Data logger program"));
    // The time is taken at the save, so two saves of unchanged settings can still differ in this
    // line.
    w.line(QStringLiteral(";      Last update = ") +
           platform::formatDate(platform::now(), QStringLiteral("General Date")));
    w.line(QStringLiteral(";         Delimiter is tab,comma(,) character"));
    w.line(QStringLiteral(";           This file is changed set menu"));
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral(";"));
    w.line();
}

void writeProtocol(SettingsWriter& w) {
    // The sum is made in 64 bits because adding 1 to 2147483647 would overflow a 32-bit integer;
    // the result is then held at that maximum. ExecuteCount itself is not raised, so saving again
    // without a change to it writes the same number.
    const qint64 nextCount = std::min<qint64>(qint64(ExecuteCount) + 1, std::numeric_limits<qint32>::max());
    w.key("Execute Count", {whole(nextCount)});
    w.key("Serial Log File", {SerialLogFile ? QStringLiteral("ON") : QStringLiteral("OFF")});
    w.key("Factory Record Suffix", {bareText(FactoryRecordSuffix)});
    w.key("IrCOMM Num", {whole(CommPortNo)});
    w.key("COMM Settings", {bareText(CommSettings)});
    // For this value and the two below, 0 stands for unset and is replaced by a default, so the
    // file never carries a 0 for them.
    w.key("Timeout", {whole(CommTimeout == 0 ? 3 : CommTimeout)});
    w.key("Delay", {whole(ClearPollDelay == 0 ? 300 : ClearPollDelay)});
    w.key("Retry", {whole(CommRetry == 0 ? 3 : CommRetry)});
}

void writeDisplay(SettingsWriter& w) {
    w.block("; Formats = Autoload enable, Auto remove data enable");
    w.key("Auto Load Mode", {trueFalse(AutoLoad), trueFalse(AutoRemoveData), trueFalse(AutoTerminate)});
    w.block("; Formats = Name , Size , Bold , Italic , Underline (Font setting)");
    w.key("Font", {quoted(DisplayFont.Name), fontSizeText(DisplayFont.Size), trueFalse(DisplayFont.Bold),
                   trueFalse(DisplayFont.Italic), trueFalse(DisplayFont.Underline)});
    w.block("; Formats = Scale , Back , Cursor (RGB) (Color datas), Gas1, Gas2, Gas3, Gas4");
    // The gas colours are written here and again at the end of the Gas Inst lines, both times from
    // GraphColor, so a change to how they are stored has to cover both places.
    w.key("Graph Color",
          {whole(GraphScaleColor), whole(GraphBackColor), whole(GraphCursorColor), whole(GraphColor[0]),
           whole(GraphColor[1]), whole(GraphColor[2]), whole(GraphColor[3])});
    w.block("; Formats = Gas1...Gas4 (Calibration Range ... Serial Value Format)");
    w.key("Calib. Range", {realText(CalibRange[0]), realText(CalibRange[1]), realText(CalibRange[2]),
                           realText(CalibRange[3])});
}

// Most values come from the instrument's getters, but the lock flags, FactAutoCal and the graph
// colours come from separate arrays that share the channel index.
void writeInstrument(SettingsWriter& w) {
    const clsInstrument& inst = SettingsInstrument();
    w.line();
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral("; Gas Instrument Information."));
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral("; CalibLimit, BackLightTime, AlarmPattern, IntervalCycle, Cal Disp,  Cal Proc"));
    w.key("DefaultValue1", {whole(inst.CalLimit()), whole(inst.LcdBackLight()), whole(inst.AlarmMode()),
                            whole(inst.Intervals()), whole(inst.DispCalLimit()), whole(inst.CalCheck())});
    w.line(
        QStringLiteral("; Overwrite, FlowDA, Oxy alarm type, Auto Zero, Demand Zero, Enabled UserPassword"));
    w.key("DefaultValue2", {whole(inst.LogOverWrite()), whole(inst.FlowValue()), whole(inst.AlarmO2()),
                            whole(inst.AutoZero()), whole(inst.DemandZero())});
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral("; Gas Instrument Information."));
    w.line(QStringLiteral(
        "; Format = No , Name , Enabled , Locked , Points , Unit , Warning , Alarm , STEL , TWA , "
        "Digit , FullSacle , AutoCal ,  Fact AutoCal. , GraphColor"));
    w.line(QStringLiteral(";"));
    for (int i = 0; i < kGasChannels; ++i) {
        // Channels count from 0 in memory and from 1 in the file.
        w.key("Gas Inst", {whole(i + 1), quoted(inst.GasName(i)), upperTrueFalse(inst.GasEnabled(i)),
                           trueFalse(GasLocked[i]), whole(inst.GasPoint(i)), quoted(inst.GasUnit(i)),
                           realText(inst.Warning(i)), realText(inst.Alarm(i)), realText(inst.Stel(i)),
                           realText(inst.Twa(i)), realText(inst.GasDesit(i)), realText(inst.GasFullScale(i)),
                           realText(inst.AutoCalib(i)), realText(FactAutoCal[i]), whole(GraphColor[i])});
    }
}

void writeGasMaster(SettingsWriter& w) {
    w.line();
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral(";Changed Gas Lists"));
    w.line(QStringLiteral(
        "; Format = GasNo , No , Name , Enabled , Locked , Points , Unit , Warning , Alarm , STEL , "
        "TWA , Digit , FullSacle , AutoCal"));
    w.line(QStringLiteral(";"));
    for (int channel = 0; channel < kGasChannels; ++channel) {
        w.line(QStringLiteral("; GasNo ") + whole(channel + 1));
        // Entries below kWrittenGasMasterEntries are written even when blank; those from there on
        // only when they differ from a default entry. The entry number is part of each line, so a
        // skipped one does not shift the others: channel 0, entry 2 is written as 1 and 3.
        for (int e = 0; e < kGasMasterEntries; ++e) {
            const GasMasterEntry& entry = GasMasterTable[channel][e];
            // A ninth entry comes only from the file: written back when it was read, so a save
            // never drops what a person put there.
            if (e >= kWrittenGasMasterEntries && entry == GasMasterEntry{}) continue;
            w.key("ChgGas",
                  {whole(channel + 1), whole(e + 1), quoted(entry.Name), upperTrueFalse(entry.Enabled),
                   trueFalse(entry.Locked), whole(entry.Points), quoted(entry.Unit), realText(entry.Warning),
                   realText(entry.Alarm), realText(entry.STEL), realText(entry.TWA), realText(entry.Digit),
                   realText(entry.FullScale), realText(entry.AutoCal)});
        }
    }
}

void writeCalibrationTimers(SettingsWriter& w) {
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral("; Calibration Timer 1 : Cal.Unit On After Zero Calib, Bitween wait time."));
    w.key("CalUnitOnWait", {whole(CalUnitOnWait)});
    w.line(QStringLiteral("; Calibration Timer 2 : Span Gas valve On To Span Calib, Bitween wait time."));
    w.key("CalSpanOnWait", {whole(CalSpanOnWait)});
    w.line(QStringLiteral("; Calibration Timer 3 : Span valve Off After Cal.Unit Off, Bitween wait time."));
    w.key("CalSpanOffWait", {whole(CalSpanOffWait)});
}

void writeWindows(SettingsWriter& w) {
    w.line();
    w.line(QStringLiteral("; "));
    w.line(QStringLiteral("; Format = SerialNo,StationID,UserID"));
    // Only zero or not zero is kept: a value of 2 is written as True, just as 1 is.
    w.key("Data Select",
          {trueFalse(ChkLogValue[0] != 0), trueFalse(ChkLogValue[1] != 0), trueFalse(ChkLogValue[2] != 0)});
    w.block("; Formats = Form status , Form width , Form height (Twips value)");
    w.key("Size Values", {whole(MainWindowState), realText(MainWindowWidth), realText(MainWindowHeight)});
    w.block("; Formats = Printing Data Line Width, Printing Scale Line Width");
    w.key("Prt Width", {realText(PrtWidth[0]), realText(PrtWidth[1])});
    w.block("; Format = True or False");
    w.key("Completely View", {trueFalse(CompletelyView)});
    w.block("; ; Format = Before Event , After Event");
    w.key("Trend Search", {whole(TrendSearchBefore), whole(TrendSearchAfter)});
}

void writeTail(SettingsWriter& w) {
    w.line();
    w.line(QStringLiteral(";"));
    w.key("Completely Read", {trueFalse(CompletelyRead)});
    w.line(QStringLiteral(";"));
    w.key("ZD-4410", {Password});
    w.line(QStringLiteral(";"));
    // A folder name holding a semicolon or a quote is put in quotes by bareText, so it is not cut
    // short at that character.
    w.key("DataLocation", {bareText(DataLocation)});
    // The warning period is set only by hand in this file: kept when set, so that it outlives the
    // first save (0, the value of a file without it, needs no line).
    if (LimitDays != 0) w.key("LIMITDAYS", {whole(LimitDays)});
}

}  // namespace

// The text comes from memory alone and the existing file is not consulted, so a line added by hand
// lasts only if a section function writes it. Throws SettingsSaveError, naming the path and the
// cause, when the write fails; callers have to be ready for it.
void SaveSettings() {
    SettingsWriter w;
    writeHeader(w);
    writeProtocol(w);
    writeDisplay(w);
    writeInstrument(w);
    writeGasMaster(w);
    writeCalibrationTimers(w);
    writeWindows(w);
    writeTail(w);

    const QString path = SettingsFilePath();
    QString error;
    if (!platform::writeWholeFile(path, w.bytes(), &error))
        throw SettingsSaveError("cannot write " + path.toStdString() + ": " + error.toStdString());
}

// Works on ProgramFolder as it stands at the call, so that has to be set beforehand.
void RemoveUnfinishedWrites() {
    platform::removeUnfinishedWrites(ProgramFolder);
}

}  // namespace modMain
