#include "core/modMainSettings.h"

#include <QFile>
#include <QStringList>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/clsToken.h"
#include "core/modMainSettingsDetail.h"
#include "platform/VbFormat.h"

namespace modMain {

namespace {

// Serial-log text of a line with a value that could not be taken: ~1 line number, ~2 key.
constexpr int kLineNotTakenText = 5596;
// Serial-log text of a value out of its setting's sense, taken as the default: ~1 line number, ~2
// key, ~3 the value read, ~4 the default.
constexpr int kValueDefaultedText = 5931;
constexpr float kNoLevel = -101.0f;

// A value, or a whole line, that cannot be taken: its setting keeps what it holds.
struct NotTaken {};

// A value out of its setting's sense and the default taken in its place.
struct Defaulted {
    qint64 read = 0;
    qint64 taken = 0;
};

// The values of one line; value n is token n. A value the line does not carry is absent: its
// target keeps what it holds. Remembers whether a value of the line could not be taken, and the
// value taken as its default.
class LineValues {
public:
    explicit LineValues(const clsToken& tokens) : m_tokens(tokens) {}
    std::optional<QString> at(int n) const {
        if (n < 1 || n >= m_tokens.TokenCount()) return std::nullopt;
        return m_tokens.Tokens(n);
    }
    void markNotTaken() const { m_notTaken = true; }
    bool notTaken() const { return m_notTaken; }
    void markDefaulted(Defaulted d) const { m_defaulted = d; }
    const std::optional<Defaulted>& defaulted() const { return m_defaulted; }

private:
    const clsToken& m_tokens;
    mutable bool m_notTaken = false;
    mutable std::optional<Defaulted> m_defaulted;
};

std::optional<double> number(const QString& token) {
    if (!platform::isNumeric(token)) return std::nullopt;
    return token.trimmed().toDouble();
}

// Whole numbers round halves to even; one outside its type ends the read.
template <typename Int>
Int toWhole(const QString& token, Int notANumber) {
    const std::optional<double> value = number(token);
    if (!value) return notANumber;
    const double rounded = std::nearbyint(*value);
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        throw NotTaken{};
    return static_cast<Int>(rounded);
}

float toReal(const QString& token, float notANumber) {
    const std::optional<double> value = number(token);
    if (!value) return notANumber;
    if (!std::isfinite(*value) || std::fabs(*value) > FLT_MAX) throw NotTaken{};
    return static_cast<float>(*value);
}

bool toFlag(const QString& token) {
    return token.toUpper() == QLatin1String("TRUE");
}

// Applies value n through store when the line carries it. A value that cannot be taken leaves
// its target as it is; the line's other values are still taken.
template <typename Convert, typename Store>
void take(const LineValues& values, int n, Convert convert, Store store) {
    const std::optional<QString> token = values.at(n);
    if (!token) return;
    try {
        store(convert(*token));
    } catch (const NotTaken&) {
        values.markNotTaken();
    }
}

auto whole16(qint16 notANumber) {
    return [=](const QString& t) { return toWhole<qint16>(t, notANumber); };
}
auto whole32(qint32 notANumber) {
    return [=](const QString& t) { return toWhole<qint32>(t, notANumber); };
}
auto real(float notANumber) {
    return [=](const QString& t) { return toReal(t, notANumber); };
}
const auto flag = [](const QString& t) { return toFlag(t); };
const auto text = [](const QString& t) { return t; };

// The graph's background and cursor take plain RGB colours only.
qint32 graphColor(qint32 value) {
    if (value < 0 || value > 0xFFFFFF) throw NotTaken{};
    return value;
}

// The sizes a font can be given, in points.
constexpr double kMaxFontSize = 1638;

// The "Cal Disp" value: the whole number the writer stores, or the flag words of older files.
qint16 calDispValue(const QString& token) {
    const QString upper = token.trimmed().toUpper();
    if (upper == QLatin1String("TRUE")) return -1;
    if (upper == QLatin1String("FALSE") || !platform::isNumeric(token)) return 0;
    return toWhole<qint16>(token, 0);
}

void readExecuteCount(const LineValues& v) {
    take(v, 1, whole32(0), [](qint32 x) { ExecuteCount = x; });
}
void readSerialLogFile(const LineValues& v) {
    take(v, 1, text, [](const QString& t) { SerialLogFile = t.toUpper() == QLatin1String("ON"); });
}
void readFactoryRecordSuffix(const LineValues& v) {
    take(v, 1, text, [](const QString& t) { FactoryRecordSuffix = t; });
}
void readNothing(const LineValues&) {}

// A whole number that makes sense for its setting only within [low, high]: one outside is taken as
// the setting's default, and said.
qint16 withinSense(const LineValues& v, qint16 value, qint16 low, qint16 high, qint16 byDefault) {
    if (value >= low && value <= high) return value;
    v.markDefaulted({value, byDefault});
    return byDefault;
}

// The reply time-out counts 100 ms ticks in 16 bits; none at all would time out every reply.
constexpr qint16 kMaxTimeoutSeconds = 3276;
constexpr qint16 kDefaultTimeout = 3;
// Without one attempt no connect request is ever sent.
constexpr qint16 kDefaultRetry = 3;

void readTimeout(const LineValues& v) {
    take(v, 1, whole16(kDefaultTimeout),
         [&](qint16 x) { CommTimeout = withinSense(v, x, 1, kMaxTimeoutSeconds, kDefaultTimeout); });
}
void readDelay(const LineValues& v) {
    take(v, 1, whole16(100), [](qint16 x) { ClearPollDelay = x; });
}
void readRetry(const LineValues& v) {
    take(v, 1, whole16(kDefaultRetry), [&](qint16 x) {
        CommRetry = withinSense(v, x, 1, std::numeric_limits<qint16>::max(), kDefaultRetry);
    });
}
void readAutoLoadMode(const LineValues& v) {
    take(v, 1, flag, [](bool x) { AutoLoad = x; });
    take(v, 2, flag, [](bool x) { AutoRemoveData = x; });
    take(v, 3, flag, [](bool x) { AutoTerminate = x; });
}
void readFont(const LineValues& v) {
    take(v, 1, text, [](const QString& t) { DisplayFont.Name = t; });
    take(v, 2, real(9), [](float size) {
        if (!(size > 0 && size <= kMaxFontSize)) throw NotTaken{};
        DisplayFont.Size = size;
    });
    // As on the platform's font object, Bold and Weight go together.
    take(v, 3, flag, [](bool x) {
        DisplayFont.Bold = x;
        DisplayFont.Weight = x ? 700 : 400;
    });
    take(v, 4, flag, [](bool x) { DisplayFont.Italic = x; });
    take(v, 5, flag, [](bool x) { DisplayFont.Underline = x; });
}
void readGraphColor(const LineValues& v) {
    take(v, 1, whole32(1), [](qint32 x) { GraphScaleColor = x; });
    take(v, 2, whole32(15790320), [](qint32 x) { GraphBackColor = graphColor(x); });
    take(v, 3, whole32(16728128), [](qint32 x) { GraphCursorColor = graphColor(x); });
    for (int gas = 0; gas < 4; ++gas) take(v, 4 + gas, whole32(0), [gas](qint32 x) { GraphColor[gas] = x; });
}
void readCalibRange(const LineValues& v) {
    for (int gas = 0; gas < 4; ++gas)
        take(v, 1 + gas, whole32(0), [gas](qint32 x) { CalibRange[gas] = static_cast<float>(x); });
}
void readDefaultValue1(const LineValues& v) {
    clsInstrument& inst = SettingsInstrument();
    take(v, 1, whole16(90), [&](qint16 x) { inst.setCalLimit(x); });
    take(v, 2, whole16(30), [&](qint16 x) { inst.setLcdBackLight(x); });
    take(v, 3, whole16(1), [&](qint16 x) { inst.setAlarmMode(x); });
    take(v, 4, whole16(5), [&](qint16 x) { inst.setIntervals(x); });
    take(v, 5, calDispValue, [&](qint16 x) { inst.setDispCalLimit(x); });
    take(v, 6, whole16(0), [&](qint16 x) { inst.setCalCheck(x); });
}
void readDefaultValue2(const LineValues& v) {
    clsInstrument& inst = SettingsInstrument();
    take(v, 1, whole16(1), [&](qint16 x) { inst.setLogOverWrite(x); });
    take(v, 2, whole16(128), [&](qint16 x) { inst.setFlowValue(x); });
    take(v, 3, whole16(1), [&](qint16 x) { inst.setAlarmO2(x); });
    take(v, 4, whole16(0), [&](qint16 x) { inst.setAutoZero(x); });
    take(v, 5, whole16(1), [&](qint16 x) { inst.setDemandZero(x); });
}

// -1 is how older files and the defaults write "no level".
float noLevelRule(float level) {
    return level == -1.0f ? kNoLevel : level;
}

void readGasInst(const LineValues& v) {
    const std::optional<QString> gasToken = v.at(1);
    if (!gasToken || !platform::isNumeric(*gasToken)) return;
    const qint16 gasNo = toWhole<qint16>(*gasToken, 0);
    if (gasNo < 1 || gasNo > kGasChannels) throw NotTaken{};
    const int i = gasNo - 1;
    clsInstrument& inst = SettingsInstrument();
    take(v, 2, text, [&](const QString& t) { inst.setGasName(i, t); });
    take(v, 3, flag, [&](bool x) { inst.setGasEnabled(i, x); });
    take(v, 4, flag, [&](bool x) { GasLocked[i] = x; });
    take(v, 5, whole16(0), [&](qint16 x) { inst.setGasPoint(i, x); });
    take(v, 6, text, [&](const QString& t) { inst.setGasUnit(i, t); });
    take(v, 7, real(0), [&](float x) { inst.setWarning(i, x); });
    take(v, 8, real(0), [&](float x) { inst.setAlarm(i, x); });
    take(v, 9, real(0), [&](float x) { inst.setStel(i, noLevelRule(x)); });
    take(v, 10, real(0), [&](float x) { inst.setTwa(i, noLevelRule(x)); });
    take(v, 11, real(0), [&](float x) { inst.setGasDesit(i, x); });
    take(v, 12, real(0), [&](float x) { inst.setGasFullScale(i, x); });
    take(v, 13, real(0), [&](float x) { inst.setAutoCalib(i, x); });
    take(v, 14, real(0), [&](float x) { FactAutoCal[i] = x; });
    take(v, 15, whole32(0), [&](qint32 x) { GraphColor[i] = x; });
}

void readChgGas(const LineValues& v) {
    const std::optional<QString> channelToken = v.at(1);
    const std::optional<QString> entryToken = v.at(2);
    if (!channelToken || !entryToken || !platform::isNumeric(*channelToken) ||
        !platform::isNumeric(*entryToken))
        return;
    const qint16 channel = toWhole<qint16>(*channelToken, 0);
    const qint16 entryNo = toWhole<qint16>(*entryToken, 0);
    if (channel < 1 || channel > kGasChannels || entryNo < 1 || entryNo > kGasMasterEntries) throw NotTaken{};
    GasMasterEntry& entry = GasMasterTable[channel - 1][entryNo - 1];
    take(v, 3, text, [&](const QString& t) { entry.Name = t; });
    take(v, 4, flag, [&](bool x) { entry.Enabled = x; });
    take(v, 5, flag, [&](bool x) { entry.Locked = x; });
    take(v, 6, whole16(0), [&](qint16 x) { entry.Points = x; });
    take(v, 7, text, [&](const QString& t) { entry.Unit = t; });
    take(v, 8, real(0), [&](float x) { entry.Warning = x; });
    take(v, 9, real(0), [&](float x) { entry.Alarm = x; });
    take(v, 10, real(0), [&](float x) { entry.STEL = noLevelRule(x); });
    take(v, 11, real(0), [&](float x) { entry.TWA = noLevelRule(x); });
    take(v, 12, real(0), [&](float x) { entry.Digit = x; });
    take(v, 13, real(0), [&](float x) { entry.FullScale = x; });
    take(v, 14, real(0), [&](float x) { entry.AutoCal = x; });
}

void readCalUnitOnWait(const LineValues& v) {
    take(v, 1, whole16(120), [](qint16 x) { CalUnitOnWait = x; });
}
void readCalSpanOnWait(const LineValues& v) {
    take(v, 1, whole16(120), [](qint16 x) { CalSpanOnWait = x; });
}
void readCalSpanOffWait(const LineValues& v) {
    take(v, 1, whole16(30), [](qint16 x) { CalSpanOffWait = x; });
}
void readDataSelect(const LineValues& v) {
    for (int box = 0; box < 3; ++box) take(v, 1 + box, flag, [box](bool x) { ChkLogValue[box] = x ? 1 : 0; });
}
void readSizeValues(const LineValues& v) {
    take(v, 1, real(1), [](float x) {
        const double state = std::nearbyint(x);
        if (state < 0 || state > 2) throw NotTaken{};
        MainWindowState = static_cast<qint16>(state);
    });
    const auto size = [](float x) {
        if (x < 0) throw NotTaken{};
        return x;
    };
    take(v, 2, real(7680), [&](float x) { MainWindowWidth = size(x); });
    take(v, 3, real(5760), [&](float x) { MainWindowHeight = size(x); });
}
void readPrtWidth(const LineValues& v) {
    take(v, 1, real(1), [](float x) { PrtWidth[0] = x; });
    take(v, 2, real(1), [](float x) { PrtWidth[1] = x; });
}
void readCompletelyView(const LineValues& v) {
    take(v, 1, flag, [](bool x) { CompletelyView = x; });
}
void readTrendSearch(const LineValues& v) {
    take(v, 1, whole16(0), [](qint16 x) { TrendSearchBefore = x; });
    take(v, 2, whole16(0), [](qint16 x) { TrendSearchAfter = x; });
}
void readCompletelyRead(const LineValues& v) {
    take(v, 1, flag, [](bool x) { CompletelyRead = x; });
}
void readPasswordLine(const LineValues& v) {
    take(v, 1, text, [](const QString& t) {
        if (!detail::takePasswordValue(t)) throw NotTaken{};
    });
}
void readDataLocation(const LineValues& v) {
    take(v, 1, text, [](const QString& t) { DataLocation = t; });
}
void readLimitDays(const LineValues& v) {
    take(v, 1, whole32(0), [](qint32 x) {
        if (x < std::numeric_limits<qint16>::min() || x > std::numeric_limits<qint16>::max())
            throw NotTaken{};
        LimitDays = static_cast<qint16>(x);
    });
}

using Reader = void (*)(const LineValues&);

struct KeyReader {
    const char* key;
    Reader read;
};

// In the order of the written file.
constexpr KeyReader kKeys[] = {
    {"Execute Count", readExecuteCount},
    {"Serial Log File", readSerialLogFile},
    {"Factory Record Suffix", readFactoryRecordSuffix},
    {"IrCOMM Num", readNothing},
    {"COMM Settings", readNothing},
    {"Timeout", readTimeout},
    {"Delay", readDelay},
    {"Retry", readRetry},
    {"Auto Load Mode", readAutoLoadMode},
    {"Font", readFont},
    {"Graph Color", readGraphColor},
    {"Calib. Range", readCalibRange},
    {"DefaultValue1", readDefaultValue1},
    {"DefaultValue2", readDefaultValue2},
    {"Gas Inst", readGasInst},
    {"ChgGas", readChgGas},
    {"CalUnitOnWait", readCalUnitOnWait},
    {"CalSpanOnWait", readCalSpanOnWait},
    {"CalSpanOffWait", readCalSpanOffWait},
    {"Data Select", readDataSelect},
    {"Size Values", readSizeValues},
    {"Prt Width", readPrtWidth},
    {"Completely View", readCompletelyView},
    {"Trend Search", readTrendSearch},
    {"Completely Read", readCompletelyRead},
    {"ZD-4410", readPasswordLine},
    {"DataLocation", readDataLocation},
    {"LIMITDAYS", readLimitDays},
};

Reader readerFor(const QString& key) {
    const QString upper = key.toUpper();
    for (const KeyReader& k : kKeys)
        if (upper == QString::fromLatin1(k.key).toUpper()) return k.read;
    return nullptr;
}

struct LineRead {
    bool taken = true;  // false when one of its values, or the whole line, could not be taken
    std::optional<Defaulted> defaulted;
};

// Applies one line of the file. Lines the reader does not know count as read.
LineRead readLine(clsToken& tokens, const QString& line) {
    const LineValues values(tokens);
    try {
        tokens.setSource(line);
        if (tokens.TokenCount() < 2) return {};
        const Reader read = readerFor(tokens.Tokens(0));
        if (!read) return {};
        read(values);
    } catch (const NotTaken&) {
        return {false, {}};  // a gas, channel or entry number out of range: none of the line is taken
    } catch (const std::out_of_range&) {
        // More tokens than a line holds: a known key's line is passed over whole.
        return {readerFor(tokens.Tokens(0)) == nullptr, {}};
    }
    return {!values.notTaken(), values.defaulted()};
}

}  // namespace

namespace detail {

QStringList splitLines(QString all) {
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace detail

void LoadSettings() {
    SettingsLinesNotTaken.clear();
    clsToken tokens;
    tokens.ClearComments();
    tokens.ClearDelimiters();
    tokens.ClearStrings();
    tokens.AddComments(QStringLiteral(";"));
    tokens.AddDelimiters(QStringLiteral("\t"));
    tokens.AddStrings(QStringLiteral("'"));
    tokens.setDoubledQuotes(true);    // the writer doubles a quote inside a quoted text
    tokens.setCodedLineBreaks(true);  // and writes a line break inside it as #13 and #10

    QFile file(SettingsFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    const QStringList lines = detail::splitLines(QString::fromLocal8Bit(file.readAll()));
    file.close();

    for (qsizetype n = 0; n < lines.size(); ++n) {
        const LineRead read = readLine(tokens, lines[n]);
        if (!read.taken)
            SettingsLinesNotTaken << LoadResText(kLineNotTakenText, qint64(n + 1), tokens.Tokens(0));
        else if (read.defaulted)
            SettingsLinesNotTaken << LoadResText(kValueDefaultedText, qint64(n + 1), tokens.Tokens(0),
                                                 read.defaulted->read, read.defaulted->taken);
    }
}

}  // namespace modMain
