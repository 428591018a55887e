#include "core/modMainSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/clsToken.h"
#include "platform/OleDate.h"
#include "platform/SafeName.h"
#include "platform/SaveFile.h"
#include "platform/VbFormat.h"

namespace modMain {

namespace {

const QString kSettingsFileName = QStringLiteral("ZD4410.ini");
// Serial-log text of a line with a value that could not be taken: ~1 line number, ~2 key.
constexpr int kLineNotTakenText = 5596;
constexpr float kNoLevel = -101.0f;

// ---- Built-in defaults ---------------------------------------------------------------------

struct GasDefault {
    const char* name;
    const char* unit;
    qint16 points;
    float warning, alarm, stel, twa, step, fullScale, autoCal;
};

// SettingsInstrument, gases 1 to 4.
constexpr GasDefault kInstrumentGasDefaults[4] = {
    {"CH4", "%LEL", 0, 10, 50, -1, -1, 1, 100, 50},
    {"O2", "%", 1, 19.5f, 23.5f, -1, -1, 0.1f, 40, 12},
    {"H2S", "ppm", 1, 10, 30, 15, 10, 0.5f, 100, 10},
    {"CO ", "ppm", 0, 25, 50, 200, 25, 1, 500, 100},
};

struct GasMasterDefault {
    int channel, entry;
    GasDefault gas;
};

constexpr GasMasterDefault kGasMasterDefaults[5] = {
    {1, 1, {"CH4", "%LEL", 0, 10, 50, -1, -1, 1, 100, 10}},
    {1, 2, {"HC ", "%LEL", 0, 10, 50, -1, -1, 1, 100, 10}},
    {2, 1, {"O2", "%", 1, 19.5f, 18, -1, -1, 0.1f, 40, 12}},
    {3, 1, {"H2S", "ppm", 1, 10, 30, 15, 10, 0.5f, 100, 10}},
    {4, 1, {"CO ", "ppm", 0, 25, 50, 200, 25, 1, 500, 100}},
};

// ---- Password records ----------------------------------------------------------------------

// The password is kept as a key derived from its upper-case form with Argon2id, in the library's
// standard record "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<key>", which names the scheme
// and carries its cost and its salt. The "$" keeps every record apart from the letters of the
// scrambled form of older files.
constexpr unsigned long long kKeyPasses = crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
constexpr size_t kKeyMemory = crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
using KeyRecordBuffer = std::array<char, crypto_pwhash_argon2id_STRBYTES>;

QByteArray secretOf(const QString& text) {
    return text.toUpper().toUtf8();
}

void needSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("the key-derivation library cannot start");
}

QString keyRecord(const QString& text) {
    needSodium();
    const QByteArray secret = secretOf(text);
    KeyRecordBuffer record{};
    if (crypto_pwhash_argon2id_str(record.data(), secret.constData(), size_t(secret.size()), kKeyPasses,
                                   kKeyMemory) != 0)
        throw std::runtime_error("not enough memory to derive the password key");
    return QString::fromLatin1(record.data());
}

// The record as the library reads it: ended by a NUL within its record size.
std::optional<KeyRecordBuffer> keyRecordBuffer(const QString& record) {
    const QByteArray bytes = record.toLatin1();
    if (bytes.size() >= qsizetype(crypto_pwhash_argon2id_STRBYTES) || bytes.contains('\0'))
        return std::nullopt;
    KeyRecordBuffer buffer{};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return buffer;
}

// A record of this scheme and of the cost this program derives with. One of another cost is not
// taken: a hand-made record could ask for minutes of work and gigabytes at every check.
bool isKeyRecord(const QString& record) {
    if (!record.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))) return false;
    needSodium();
    const std::optional<KeyRecordBuffer> buffer = keyRecordBuffer(record);
    return buffer && crypto_pwhash_argon2id_str_needs_rehash(buffer->data(), kKeyPasses, kKeyMemory) == 0;
}

bool keyMatches(const QString& record, const QString& text) {
    const std::optional<KeyRecordBuffer> buffer = keyRecordBuffer(record);
    const QByteArray secret = secretOf(text);
    return buffer && crypto_pwhash_argon2id_str_verify(buffer->data(), secret.constData(),
                                                       static_cast<unsigned long long>(secret.size())) == 0;
}

// The record of earlier runs, "$sha256$<iterations>$<salt hex>$<digest hex>": a salted SHA-256
// iterated by hand. Still taken; the first right entry replaces it with the standard record.
const QString kOldHashTag = QStringLiteral("sha256");
constexpr int kMaxOldHashIterations = 10'000'000;
constexpr int kOldSaltBytes = 16;

QByteArray oldDigestOf(const QString& text, const QByteArray& salt, int iterations) {
    const QByteArray secret = secretOf(text);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(secret);
    QByteArray digest = hash.result();
    for (int i = 1; i < iterations; ++i) {
        hash.reset();
        hash.addData(digest);
        hash.addData(salt);
        hash.addData(secret);
        digest = hash.result();
    }
    return digest;
}

bool isHex(const QString& text, qsizetype length) {
    if (text.size() != length) return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
    }
    return true;
}

struct OldHashRecord {
    int iterations = 0;
    QByteArray salt, digest;
};

std::optional<OldHashRecord> parseOldHashRecord(const QString& record) {
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kOldHashTag) return std::nullopt;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxOldHashIterations) return std::nullopt;
    if (!isHex(parts[3], 2 * kOldSaltBytes) || !isHex(parts[4], 64)) return std::nullopt;
    return OldHashRecord{iterations, QByteArray::fromHex(parts[3].toLatin1()),
                         QByteArray::fromHex(parts[4].toLatin1())};
}

bool oldHashMatches(const OldHashRecord& record, const QString& text) {
    const QByteArray digest = oldDigestOf(text, record.salt, record.iterations);
    return digest.size() == record.digest.size() &&
           sodium_memcmp(digest.constData(), record.digest.constData(), size_t(digest.size())) == 0;
}

// ---- Reading -------------------------------------------------------------------------------

// A value, or a whole line, that cannot be taken: its setting keeps what it holds.
struct NotTaken {};

// The values of one line; value n is token n. A value the line does not carry is absent: its
// target keeps what it holds. Remembers whether a value of the line could not be taken.
class LineValues {
public:
    explicit LineValues(const clsToken& tokens) : m_tokens(tokens) {}
    std::optional<QString> at(int n) const {
        if (n < 1 || n >= m_tokens.TokenCount()) return std::nullopt;
        return m_tokens.Tokens(n);
    }
    void markNotTaken() const { m_notTaken = true; }
    bool notTaken() const { return m_notTaken; }

private:
    const clsToken& m_tokens;
    mutable bool m_notTaken = false;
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

void readPassword(const QString& value) {
    if (value.isEmpty()) {
        Password.clear();
        return;
    }
    if (value.startsWith(QLatin1Char('$'))) {
        if (!isKeyRecord(value) && !parseOldHashRecord(value)) throw NotTaken{};
        Password = value;
        return;
    }
    // The scrambled form of older files: taken, and kept from now on as a derived key.
    bool ok = false;
    const QString once = UnscrambleText(value, &ok);
    if (!ok) throw NotTaken{};
    const QString clear = UnscrambleText(once, &ok);
    if (!ok) throw NotTaken{};
    SetPassword(clear);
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
void readTimeout(const LineValues& v) {
    take(v, 1, whole16(3), [](qint16 x) { CommTimeout = x; });
}
void readDelay(const LineValues& v) {
    take(v, 1, whole16(100), [](qint16 x) { ClearPollDelay = x; });
}
void readRetry(const LineValues& v) {
    take(v, 1, whole16(3), [](qint16 x) { CommRetry = x; });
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
    take(v, 1, text, readPassword);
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

// In the order of the written file; "LIMITDAYS" is read only.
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

// Applies one line of the file; false when one of its values, or the whole line, could not be
// taken. Lines the reader does not know count as read.
bool readLine(clsToken& tokens, const QString& line) {
    const LineValues values(tokens);
    try {
        tokens.setSource(line);
        if (tokens.TokenCount() < 2) return true;
        const Reader read = readerFor(tokens.Tokens(0));
        if (!read) return true;
        read(values);
    } catch (const NotTaken&) {
        return false;  // a gas, channel or entry number out of range: none of the line is taken
    } catch (const std::out_of_range&) {
        // More tokens than a line holds: a known key's line is passed over whole.
        return readerFor(tokens.Tokens(0)) == nullptr;
    }
    return !values.notTaken();
}

// Lines end with CR LF; a bare LF or CR of a hand-edited file ends a line too.
QStringList splitLines(QString all) {
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// ---- Writing -------------------------------------------------------------------------------

QString whole(qint64 value) {
    return QString::number(value);
}

// A single in its shortest decimal form of at most 7 significant digits.
QString realText(float value) {
    if (value == 0) return QStringLiteral("0");
    int digits = 1;
    while (digits < 7 && QString::number(double(value), 'g', digits).toFloat() != value) ++digits;
    const QString scientific = QString::number(double(value), 'e', digits - 1);
    const int exponent = scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt();
    if (exponent < -5 || exponent >= 15) {
        // Very small or large values keep the exponent, as "1.5E-07".
        QString mantissa = scientific.left(scientific.indexOf(QLatin1Char('e')));
        return QStringLiteral("%1E%2%3")
            .arg(mantissa, exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    return QString::number(double(value), 'f', std::max(0, digits - 1 - exponent));
}

// At most four decimals, no trailing zeros: "9", "10.5".
QString fontSizeText(double size) {
    QString t = QString::number(platform::roundHalfEven(size, 4), 'f', 4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

QString trueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
QString upperTrueFalse(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
// Between quotes, a quote of the text itself is doubled ("O'Brien" as 'O''Brien'); a text
// without one is written as it always was.
QString quoted(QString value) {
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}
// Texts without quotes read back whole unless they hold a delimiter, a comment character or a
// quote; those are quoted.
QString bareText(const QString& value) {
    if (value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char(';')) ||
        value.contains(QLatin1Char('\'')))
        return quoted(value);
    return value;
}

class SettingsWriter {
public:
    void line(const QString& text = QString()) { m_lines << text; }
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
    QByteArray bytes() const {
        return (m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toLocal8Bit();
    }

private:
    QStringList m_lines;
};

void writeHeader(SettingsWriter& w) {
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral(";            ZD-4410 Data logger program"));
    w.line(QStringLiteral(";      Last update = ") +
           platform::formatDate(platform::now(), QStringLiteral("General Date")));
    w.line(QStringLiteral(";         Delimiter is tab,comma(,) character"));
    w.line(QStringLiteral(";           This file is changed set menu"));
    w.line(QStringLiteral(";"));
    w.line(QStringLiteral(";"));
    w.line();
}

void writeProtocol(SettingsWriter& w) {
    const qint64 nextCount = std::min<qint64>(qint64(ExecuteCount) + 1, std::numeric_limits<qint32>::max());
    w.key("Execute Count", {whole(nextCount)});
    w.key("Serial Log File", {SerialLogFile ? QStringLiteral("ON") : QStringLiteral("OFF")});
    w.key("Factory Record Suffix", {bareText(FactoryRecordSuffix)});
    w.key("IrCOMM Num", {whole(CommPortNo)});
    w.key("COMM Settings", {bareText(CommSettings)});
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
    w.key("Graph Color",
          {whole(GraphScaleColor), whole(GraphBackColor), whole(GraphCursorColor), whole(GraphColor[0]),
           whole(GraphColor[1]), whole(GraphColor[2]), whole(GraphColor[3])});
    w.block("; Formats = Gas1...Gas4 (Calibration Range ... Serial Value Format)");
    w.key("Calib. Range", {realText(CalibRange[0]), realText(CalibRange[1]), realText(CalibRange[2]),
                           realText(CalibRange[3])});
}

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
        for (int e = 0; e < kWrittenGasMasterEntries; ++e) {
            const GasMasterEntry& entry = GasMasterTable[channel][e];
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
    w.key("DataLocation", {bareText(DataLocation)});
}

}  // namespace

// ---- Defaults ------------------------------------------------------------------------------

clsInstrument& SettingsInstrument() {
    static clsInstrument instrument;
    return instrument;
}

void FillGasMasterDefaults() {
    for (GasMasterChannel& channel : GasMasterTable) {
        for (int e = 0; e < kWrittenGasMasterEntries; ++e) {
            channel[e].Enabled = false;
            channel[e].Name.clear();
        }
    }
    for (const GasMasterDefault& d : kGasMasterDefaults) {
        GasMasterEntry& entry = GasMasterTable[d.channel - 1][d.entry - 1];
        entry.Enabled = true;
        entry.Name = QString::fromLatin1(d.gas.name);
        entry.Locked = false;
        entry.Unit = QString::fromLatin1(d.gas.unit);
        entry.Points = d.gas.points;
        entry.Warning = d.gas.warning;
        entry.Alarm = d.gas.alarm;
        entry.STEL = d.gas.stel;
        entry.TWA = d.gas.twa;
        entry.Digit = d.gas.step;
        entry.FullScale = d.gas.fullScale;
        entry.AutoCal = d.gas.autoCal;
    }
}

void ApplyInstrumentGasDefaults() {
    clsInstrument& inst = SettingsInstrument();
    for (int i = 0; i < 4; ++i) {
        if (inst.GasFullScale(i) != 0) continue;
        const GasDefault& d = kInstrumentGasDefaults[i];
        inst.setGasName(i, QString::fromLatin1(d.name));
        inst.setGasEnabled(i, true);
        inst.setGasPoint(i, d.points);
        inst.setGasUnit(i, QString::fromLatin1(d.unit));
        inst.setWarning(i, d.warning);
        inst.setAlarm(i, d.alarm);
        inst.setStel(i, d.stel);
        inst.setTwa(i, d.twa);
        inst.setGasDesit(i, d.step);
        inst.setGasFullScale(i, d.fullScale);
        inst.setAutoCalib(i, d.autoCal);
        GasLocked[i] = false;
        FactAutoCal[i] = d.autoCal;
    }
    if (inst.GasFullScale(4) == 0) inst.setGasDesit(4, 1);
}

void ClearSettingsValues() {
    GasMasterTable = {};
    ExecuteCount = 0;
    SerialLogFile = false;
    FactoryRecordSuffix.clear();
    CommPortNo = 0;
    CommSettings = QStringLiteral("921600,n,8,1");
    CommTimeout = 0;
    CommRetry = 0;
    ClearPollDelay = 0;
    AutoLoad = AutoRemoveData = AutoTerminate = false;
    DisplayFont = FontDescription{};
    GraphColor = {};
    GraphScaleColor = 0;
    GraphBackColor = 0xFFFFFF;
    GraphCursorColor = 0x0000FF;
    CalibRange = {};
    GasLocked = {};
    FactAutoCal = {};
    CalUnitOnWait = CalSpanOnWait = CalSpanOffWait = 0;
    ChkLogValue = {};
    MainWindowState = 0;
    MainWindowWidth = MainWindowHeight = 0;
    PrtWidth = {};
    CompletelyView = CompletelyRead = false;
    TrendSearchBefore = TrendSearchAfter = 0;
    LimitDays = 0;
    Password.clear();
    SettingsInstrument() = clsInstrument();
}

// ---- Password ------------------------------------------------------------------------------

bool PasswordMatches(const QString& text) {
    if (Password.isEmpty()) return text.isEmpty();
    if (isKeyRecord(Password)) return keyMatches(Password, text);
    const std::optional<OldHashRecord> old = parseOldHashRecord(Password);
    if (!old || !oldHashMatches(*old, text)) return false;
    SetPassword(text);  // the record of earlier runs gives way to the standard one
    return true;
}

void SetPassword(const QString& text) {
    Password = text.isEmpty() ? QString() : keyRecord(text);
}

QString DefaultPassword() {
    QString language = QStringLiteral("EN");
    try {
        if (LoadResText(101) != QLatin1String("EN")) language = QStringLiteral("JP");
    } catch (const std::exception&) {
        // No language text: the English default.
    }
    QFile file(QStringLiteral(":/defaults/passwords.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    for (const QString& line : splitLines(QString::fromUtf8(file.readAll()))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0 && line.left(tab) == language) return line.mid(tab + 1);
    }
    return QString();
}

// ---- Scrambler -----------------------------------------------------------------------------

QString ScrambleText(const QString& text) {
    QString out;
    const QByteArray bytes = text.toLocal8Bit();
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += QLatin1Char(char('F' + (byte >> 4)));
        out += QLatin1Char(char('F' + (byte & 0x0F)));
    }
    return out;
}

QString UnscrambleText(const QString& text, bool* ok) {
    if (ok) *ok = true;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = text[i].unicode() - 'F';
        const int low = text[i + 1].unicode() - 'F';
        if (high < 0 || high > 15 || low < 0 || low > 15) {
            if (ok) *ok = false;
            return QString();
        }
        bytes.append(static_cast<char>((high << 4) | low));
    }
    const QString result = QString::fromLocal8Bit(bytes);
    if (result.toLocal8Bit() != bytes) {
        if (ok) *ok = false;
        return QString();
    }
    return result;
}

// ---- Settings file -------------------------------------------------------------------------

QString SettingsFilePath() {
    return platform::joinPath(ProgramFolder, kSettingsFileName);
}

void LoadSettings() {
    SettingsLinesNotTaken.clear();
    clsToken tokens;
    tokens.ClearComments();
    tokens.ClearDelimiters();
    tokens.ClearStrings();
    tokens.AddComments(QStringLiteral(";"));
    tokens.AddDelimiters(QStringLiteral("\t"));
    tokens.AddStrings(QStringLiteral("'"));
    tokens.setDoubledQuotes(true);  // the writer doubles a quote inside a quoted text

    QFile file(SettingsFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    const QStringList lines = splitLines(QString::fromLocal8Bit(file.readAll()));
    file.close();

    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (!readLine(tokens, lines[n]))
            SettingsLinesNotTaken << LoadResText(kLineNotTakenText, qint64(n + 1), tokens.Tokens(0));
    }
}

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

}  // namespace modMain
