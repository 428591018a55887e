#pragma once
// Gas values travel as one single per gas: 0 or more is a reading or setting, a few negative whole
// numbers are codes for states, failures, events and damaged memory words. These routines turn
// values into texts and texts into values for tables, exports, prints, graphs and the protocol.

#include <QString>

#include <optional>
#include <stdexcept>

class clsInstrument;
class IGasListInfo;

namespace modGasCommon {

// The value codes the rest of the program names.
inline constexpr float kNoData = -101;  // no data, gas not fitted, value not set
inline constexpr float kStateNormal = -102;
inline constexpr float kStateWarning = -103;
inline constexpr float kStateAlarm = -104;
inline constexpr float kStateStel = -105;
inline constexpr float kStateTwa = -106;
inline constexpr float kStateOver = -107;
inline constexpr float kWordFEFE = -118;  // memory-image word FE FE
inline constexpr float kWordDDDD = -121;  // memory-image word DD DD
inline constexpr float kUnitNormal = -158;
inline constexpr float kRangeLel = -173;  // combustible range switched to %LEL
inline constexpr float kRangePpm = -174;  // ... to ppm
inline constexpr float kRangeVol = -175;  // ... to vol%

// Classes of the last text made by GasValueText.
enum ValueClass : qint16 {
    ClassNumber = 0,
    ClassGasState = 1,
    ClassChannelFailure = 2,
    ClassUnitFailure = 3,
    ClassEvent = 4,
    ClassNoData = 9,
};

// The class of the text that GasValueText made last; read right after calling it.
inline qint16 LastValueClass = ClassNumber;

// Display text of a value or code; numbers get 1, 2 or 3 decimals, or none for any other count. A
// value no single holds as a number (NaN, or a stored number past its range) is damage: "*****".
QString GasValueText(float value, qint16 decimals);
// Short event text of a code; an empty text for -101 and for any value that is no code.
QString EventCodeText(qint32 code);
// "-----" for the limit -101; a text that is no number unchanged; a number outside 0..limit "OVER".
QString TextOrOver(const QString& text, float limit);
// A reading tested against its gas's full scale: TextOrOver of its GasValueText, where a value past the
// single's range is "OVER" like any other outside 0..full scale.
QString ReadingText(float value, qint16 decimals, float fullScale);
// Unit with a leading blank; with the switch flag above 0 the range-switch codes name their unit.
QString UnitText(qint16 code, float switchFlag, float value, float threshold, const QString& altUnit,
                 const QString& unit);
// The text with a blank and the unit appended when it is a number; any other text (a code's text,
// dashes) as it is.
QString WithUnit(const QString& text, const QString& unit);
// A combustible range switch of a trend (-173 %LEL, -174 ppm, -175 vol%) rather than a reading.
bool IsRangeCode(float code);
// A fifth-channel reading (vol%) in the combustible channel's %LEL: value x 1,000,000 / ratio. A
// ratio of 0 has no conversion, so there is no value.
std::optional<double> VolToLel(float value, float ratio);

// A gas name empty or of blanks alone: the gas is not fitted, whatever else its record holds.
bool IsBlankName(const QString& name);
// "CO(500ppm)": name, full scale with the gas's decimals, unit; "----(---)" for a gas without a
// name. The log overload answers "----(---)" for an object without a gas table (nullptr).
QString GasCaption(const clsInstrument& instrument, qint16 gas);
QString GasCaption(const IGasListInfo* log, qint16 gas);
// The same caption from loose values; a full scale of -1 shows the unit alone.
QString GasCaptionText(const QString& name, const QString& unit, float fullScale, qint16 decimals);

// The five-character right-aligned value field of the set-point write commands; "*****" for a
// negative value.
QString FormatValue5(float value, qint16 decimals);
// "#0", "#0.0" ... "#0.000000000" for 0 to 9 decimals; an empty pattern (general form) otherwise.
QString PointFormat(qint16 decimals);

// A set-point field of a reply: a number, or the code its first three letters name; -101 else.
float ParseGasValue(const QString& text);
// Characters after the first "." (trailing blanks included); 0 without a point.
qint16 DecimalPlaces(const QString& text);
// Code of a logged event's status number (decimal text): a number outside the status table gives
// -101, as the instrument may write one; 0 for a text that is no number.
qint16 StatusCodeToValue(const QString& statusText);
// Code of a snapshot's gas state byte.
qint16 AlarmBitsToCode(qint16 stateByte);

// The 16-bit code a stored event code or state holds (its whole part); nothing when no 16-bit integer
// holds it (not a number, infinite, beyond -32768..32767). Only damage stores such a value.
std::optional<qint16> StoredCode(double stored);
// A stored event code as tables, exports and graphs show it: damage is the damaged-data code -121
// ("*****"), which has no colour and ends no table.
qint16 ShownEventCode(double stored);
// The code of a snapshot's stored gas state byte (AlarmBitsToCode); damage gives -121 as above.
qint16 ShownStateCode(double stored);

// A gas record that does not read as numbers where it must.
class GasRecordError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The instrument's gas record: 25 bytes of its code page, the name in the first 11, then the full
// scale and the display step (5 each) and the unit (4). The name is read and written at this one
// width, so a name written whole reads back whole.
inline constexpr int kGasRecordNameWidth = 11;

// Fills gas slot `gas` of the instrument from a 25-character gas record (25 "*": no gas).
// Throws GasRecordError when the full scale or the display step is no number; what was
// written before that stays.
void ParseGasInfo(const QString& record, clsInstrument& instrument, int gas);

// The count of a gas block's ratio word: words of 53249 and more hold hundreds above an offset.
float DecodeRawCount(qint32 word);
// The Set page's logging intervals in seconds, by list position.
inline constexpr qint16 kIntervalSeconds[7] = {10, 20, 30, 60, 180, 300, 600};
// Position of a logging interval in the Set page's list (10, 20, 30, 60, 180, 300, 600 s); 5 for
// any interval not in the list.
qint16 IntervalToIndex(qint16 seconds);
// The value snapped to a whole number of display steps (halves to the even count); 0 for a
// negative value or a step of 0.
float SnapToDigit(float value, float step);

}  // namespace modGasCommon
