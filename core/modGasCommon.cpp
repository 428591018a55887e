#include "core/modGasCommon.h"

#include <QVariant>

#include <charconv>
#include <cmath>

#include "core/IGasListInfo.h"
#include "core/clsInstrument.h"
#include "platform/VbFormat.h"

namespace modGasCommon {

namespace {

struct CodeEntry {
    float code;
    const char* text;  // GasValueText
    qint16 valueClass;
    const char* event;  // EventCodeText; nullptr for the raw words, which are no codes
};

// clang-format off
constexpr CodeEntry kCodes[] = {
    {-101, "-----", ClassNoData, ""},
    {-102, "NORMAL", ClassGasState, "NORMAL"},
    {-103, "WARNING", ClassGasState, "WARNING"},
    {-104, "ALARM", ClassGasState, "ALARM"},
    {-105, "STEL", ClassGasState, "STEL"},
    {-106, "TWA", ClassGasState, "TWA"},
    {-107, "OVER", ClassGasState, "OVER"},
    {-118, "-----", ClassNoData, "*****"},
    {-121, "*****", ClassNoData, "NODATA"},
    {-130, "Fail(Air)", ClassChannelFailure, "Fail(Air)"},
    {-131, "Fail(Span)", ClassChannelFailure, "Fail(Span)"},
    {-132, "Fail(Sen.)", ClassChannelFailure, "Fail(Sens.)"},
    {-133, "Fail(Com.)", ClassChannelFailure, "Fail(Com.)"},
    {-134, "Fail(Ram)", ClassChannelFailure, "Fail(Ram)"},
    {-135, "Fail(Rom)", ClassChannelFailure, "Fail(Rom)"},
    {-136, "Fail(Ext.)", ClassChannelFailure, "Fail(Ext.)"},
    {-137, "Fail(Fol.)", ClassChannelFailure, "Fail(Fol.)"},
    {-150, "Fail(ALK.)", ClassUnitFailure, "Fail(ALK.)"},
    {-151, "Fail(Li-ion)", ClassUnitFailure, "Fail(Li-ion)"},
    {-152, "Fail(FLOW)", ClassUnitFailure, "Fail(FLOW)"},
    {-153, "Fail(RAM)", ClassUnitFailure, "Fail(RAM)"},
    {-154, "Fail(ROM)", ClassUnitFailure, "Fail(ROM)"},
    {-155, "Fail(FRAM)", ClassUnitFailure, "Fail(FRAM)"},
    {-156, "Fail(FLA.)", ClassUnitFailure, "Fail(FLA.)"},
    {-157, "Fail(CLO.)", ClassUnitFailure, "Fail(CLO.)"},
    {-158, "NORMAL", ClassUnitFailure, "NORMAL"},
    {-170, "CAL ON", ClassEvent, "CALON"},
    {-171, "CAL OFF", ClassEvent, "CALOFF"},
    {-172, "CLEAR", ClassEvent, "CLR"},
    {-173, "LEL", ClassEvent, "LEL"},
    {-174, "ppm", ClassEvent, "ppm"},
    {-175, "vol", ClassEvent, "vol"},
    {-176, "ELE ON", ClassEvent, "EL. ON"},
    {-177, "ELE OFF", ClassEvent, "EL.OFF"},
    {-178, "CAT ON", ClassEvent, "CATON"},
    {-179, "CAT OFF", ClassEvent, "CATOFF"},
    {-180, "AIR", ClassEvent, "AIR"},
    {-193, "-WARNING", ClassGasState, "-WARNING"},
    {-194, "-ALARM", ClassGasState, "-ALARM"},
    {-195, "-STEL", ClassGasState, "-STEL"},
    {-196, "-TWA", ClassGasState, "-TWA"},
    {-197, "-OVER", ClassGasState, "-OVER"},
    {56797, "*****", ClassNoData, nullptr},  // raw word DD DD that reached the formatter undecoded
    {65287, "-----", ClassNoData, nullptr},  // raw word FF 07
    {65535, "-----", ClassNoData, nullptr},  // raw word FF FF
};

// Status numbers of logged events: first number, last number, code of the first.
struct StatusRange { int first, last; qint16 code; };
constexpr StatusRange kStatusRanges[] = {
    {0, 5, -102}, {6, 10, -193}, {16, 23, -130}, {32, 40, -150}, {48, 58, -170},
};
// clang-format on

const CodeEntry* findCode(float value) {
    for (const CodeEntry& entry : kCodes)
        if (entry.code == value) return &entry;
    return nullptr;
}

// A single as the decimal it is shown as (2.675f as 2.675, not 2.67499995), so that rounding to
// a few decimals treats its halves the way the reader of the text expects.
double shownValue(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shown = 0;
    std::from_chars(buffer, result.ptr, shown);
    return shown;
}

// The runtime's general number form: up to seven significant digits of a single.
QString generalNumber(float value) {
    return QString::number(shownValue(value), 'g', 7).toUpper();
}

QString formatWith(float value, const QString& pattern) {
    if (pattern.isEmpty()) return generalNumber(value);
    return platform::formatNumber(shownValue(value), pattern);
}

// The value formats of readings and set points know 1, 2 or 3 decimals; anything else is whole.
QString valueFormat(qint16 decimals) {
    return decimals >= 1 && decimals <= 3 ? PointFormat(decimals) : QStringLiteral("#0");
}

QString noCaption() {
    return QStringLiteral("----(---)");
}

QString caption(const QString& name, float fullScale, qint16 decimals, const QString& unit) {
    if (IsBlankName(name)) return noCaption();
    // A full scale that cannot be read is the damaged-data word, as any value that cannot be.
    const QString full =
        std::isfinite(fullScale) ? formatWith(fullScale, PointFormat(decimals)) : QStringLiteral("*****");
    return name + QLatin1Char('(') + full + unit + QLatin1Char(')');
}

// A field of the gas record read as a number, as CSng reads it (surrounding blanks allowed).
float recordNumber(const QString& field, const char* what) {
    if (!platform::isNumeric(field))
        throw GasRecordError(std::string("Gas record ") + what + " is not a number: " + field.toStdString());
    return float(platform::toNumber(field));
}

}  // namespace

bool IsBlankName(const QString& name) {
    for (const QChar c : name)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

QString GasValueText(float value, qint16 decimals) {
    // A stored value no single holds as a number (not a number, or past its range) is damage, shown
    // as the damaged-data word.
    if (!std::isfinite(value)) {
        LastValueClass = ClassNoData;
        return QStringLiteral("*****");
    }
    if (const CodeEntry* entry = findCode(value)) {
        LastValueClass = entry->valueClass;
        return QString::fromLatin1(entry->text);
    }
    LastValueClass = ClassNumber;
    return formatWith(value, valueFormat(decimals));
}

QString EventCodeText(qint32 code) {
    const CodeEntry* entry = findCode(float(code));
    if (!entry || !entry->event) return QString();
    return QString::fromLatin1(entry->event);
}

QString TextOrOver(const QString& text, float limit) {
    if (limit == kNoData) return QStringLiteral("-----");
    // A full scale that cannot be read tests nothing: the reading is shown as read, never OVER.
    if (!platform::isNumeric(text) || std::isnan(limit)) return text;
    // Compared as singles: the text was made from a single, and a limit like 0.7 is a single too.
    const float number = float(platform::toNumber(text));
    if (number >= 0 && number <= limit) return text;
    return QStringLiteral("OVER");
}

QString ReadingText(float value, qint16 decimals, float fullScale) {
    // Past the single's range is above any full scale (or below 0).
    if (std::isinf(value) && fullScale != kNoData) return QStringLiteral("OVER");
    return TextOrOver(GasValueText(value, decimals), fullScale);
}

QString UnitText(qint16 code, float switchFlag, float value, float threshold, const QString& altUnit,
                 const QString& unit) {
    if (switchFlag > 0) {
        switch (code) {
            case -173:
                return QStringLiteral(" %LEL");
            case -174:
                return QStringLiteral(" ppm");
            case -175:
                return QStringLiteral(" vol%");
            default:
                return QString();
        }
    }
    const bool useAlt = !altUnit.isEmpty() && value > threshold;
    return QLatin1Char(' ') + (useAlt ? altUnit : unit);
}

QString WithUnit(const QString& text, const QString& unit) {
    return platform::isNumeric(text) ? text + QLatin1Char(' ') + unit : text;
}

bool IsRangeCode(float code) {
    return code == kRangeLel || code == kRangePpm || code == kRangeVol;
}

std::optional<double> VolToLel(float value, float ratio) {
    if (ratio == 0) return std::nullopt;
    return double(value) * 1000000.0 / double(ratio);
}

QString GasCaption(const clsInstrument& instrument, qint16 gas) {
    return caption(instrument.GasName(gas), instrument.GasFullScale(gas), instrument.GasPoint(gas),
                   instrument.GasUnit(gas));
}

QString GasCaption(const IGasListInfo* log, qint16 gas) {
    if (!log) return noCaption();
    const QString name = log->GasListInfo(gas, 0).toString();
    if (IsBlankName(name)) return noCaption();
    return caption(name, log->GasListInfo(gas, 1).toFloat(), qint16(log->GasListInfo(gas, 3).toInt()),
                   log->GasListInfo(gas, 4).toString());
}

QString GasCaptionText(const QString& name, const QString& unit, float fullScale, qint16 decimals) {
    if (IsBlankName(name)) return noCaption();
    if (fullScale == -1.0f) return name + QLatin1Char('(') + unit + QLatin1Char(')');
    return caption(name, fullScale, decimals, unit);
}

QString FormatValue5(float value, qint16 decimals) {
    if (value < 0) return QStringLiteral("*****");
    return (QStringLiteral("    ") + formatWith(value, valueFormat(decimals))).right(5);
}

QString PointFormat(qint16 decimals) {
    if (decimals < 0 || decimals > 9) return QString();
    QString pattern = QStringLiteral("#0");
    if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return pattern;
}

float ParseGasValue(const QString& text) {
    if (platform::isNumeric(text)) return float(platform::toNumber(text));
    const QString head = platform::trimBlanks(text).toUpper().left(3);
    if (head == QLatin1String("OVE")) return kStateOver;
    if (head == QLatin1String("WAR")) return kStateWarning;
    if (head == QLatin1String("ALR")) return kStateAlarm;
    if (head == QLatin1String("STE")) return kStateStel;
    if (head == QLatin1String("TWA")) return kStateTwa;
    if (head == QLatin1String("NOR")) return kStateNormal;
    // "FAI", "MAX", "MIN" and anything else: no set point the instrument reported as a value.
    return kNoData;
}

qint16 DecimalPlaces(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    return qint16(text.size() - (point + 1));
}

qint16 StatusCodeToValue(const QString& statusText) {
    if (!platform::isNumeric(statusText)) return 0;
    const double number = std::nearbyint(platform::toNumber(statusText));
    for (const StatusRange& range : kStatusRanges)
        if (number >= range.first && number <= range.last) return qint16(range.code - (number - range.first));
    return qint16(kNoData);
}

qint16 AlarmBitsToCode(qint16 stateByte) {
    if (stateByte == 255) return qint16(kNoData);
    if (stateByte & 8) return qint16(kStateStel);
    if (stateByte & 16) return qint16(kStateTwa);
    if (stateByte & 128) return qint16(kStateOver);
    if (stateByte & 2) return qint16(kStateAlarm);
    if (stateByte & 1) return qint16(kStateWarning);
    return qint16(kNoData);
}

std::optional<qint16> StoredCode(double stored) {
    // NaN fails both comparisons; converting it, or a value no qint16 holds, is undefined.
    if (!(stored > -32769.0 && stored < 32768.0)) return std::nullopt;
    return qint16(stored);
}

qint16 ShownEventCode(double stored) {
    return StoredCode(stored).value_or(qint16(kWordDDDD));
}

qint16 ShownStateCode(double stored) {
    const std::optional<qint16> state = StoredCode(stored);
    return state ? AlarmBitsToCode(*state) : qint16(kWordDDDD);
}

void ParseGasInfo(const QString& record, clsInstrument& instrument, int gas) {
    if (record == QString(25, QLatin1Char('*'))) {
        instrument.setGasName(gas, QString());
        instrument.setGasEnabled(gas, false);
        instrument.setGasFullScale(gas, kNoData);
        instrument.setGasDesit(gas, 0);
        instrument.setGasPoint(gas, qint16(kNoData));
        instrument.setGasUnit(gas, QString());
        return;
    }
    const QString fullScale = record.mid(11, 5);
    instrument.setGasName(gas, platform::trimBlanks(record.mid(0, kGasRecordNameWidth)));
    instrument.setGasEnabled(gas, true);
    instrument.setGasFullScale(gas, recordNumber(fullScale, "full scale"));
    instrument.setGasDesit(gas, recordNumber(record.mid(16, 5), "display step"));
    instrument.setGasPoint(gas, DecimalPlaces(fullScale));
    instrument.setGasUnit(gas, platform::trimBlanks(record.mid(21, 4)));
}

float DecodeRawCount(qint32 word) {
    if (word < 53249) return float(word);
    return float(qint64(word) * 100 - 5274800);
}

qint16 IntervalToIndex(qint16 seconds) {
    switch (seconds) {
        case 10:
            return 0;
        case 20:
            return 1;
        case 30:
            return 2;
        case 60:
            return 3;
        case 180:
            return 4;
        case 600:
            return 6;
        default:
            return 5;
    }
}

float SnapToDigit(float value, float step) {
    if (value < 0 || step == 0) return 0;
    // The step count is kept wide: a value too far out to fit 16 bits is snapped all the same and
    // left to the caller's range check to refuse, never wrapped or clamped into range.
    const double steps = std::nearbyint(double(value / step));
    return float(steps * double(step));
}

}  // namespace modGasCommon
