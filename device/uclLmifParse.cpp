// The reply parser of the device control: checks a reply frame, moves its fields into the
// instrument model and answers whether the reply is accepted.

#include <QHash>
#include <QStringList>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/clsInstrument.h"
#include "core/clsToken.h"
#include "core/modGasCommon.h"
#include "core/modHexSingle.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "platform/CodePage.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"

namespace {

// A handler met a value its target cannot hold (or no instrument): handling ends at once with the
// result reached so far.
struct HandlerAbort {};

// Text of a reply in the instrument's code page, the one its texts are written in.
QString replyText(const QByteArray& bytes) {
    // One byte from 80h up sends the whole text through the code page. Plain ASCII takes the
    // direct way.
    for (const char b : bytes)
        if (quint8(b) >= 0x80) return platform::decode(bytes, platform::instrumentCodePage());
    return QString::fromLatin1(bytes);
}

// Fields of a reply, numbered from 1, held as the bytes received; a field beyond the last reads
// empty.
struct Fields {
    QList<QByteArray> items;
    int count() const { return int(items.size()); }
    // A number out of range gives an empty field, not an error. Handlers can thus ask for field 9
    // of a short reply and let the numeric or hexadecimal test turn it down.
    QByteArray bytes(int n) const { return n >= 1 && n <= items.size() ? items[n - 1] : QByteArray(); }
    QString operator[](int n) const { return replyText(bytes(n)); }
};

// Strips the blank 20h alone, the byte TextField pads with; other white space counts as text.
QByteArray blanksTrimmed(const QByteArray& bytes) {
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && bytes[begin] == ' ') ++begin;
    while (end > begin && bytes[end - 1] == ' ') --end;
    return bytes.mid(begin, end - begin);
}

// An echoed text field is the member's text when it holds the member's bytes in the code page,
// blanks aside; a text cut to its field's width, or with no form in the code page, is not.
bool echoesText(const QByteArray& field, const QString& member) {
    const platform::CodePage page = platform::instrumentCodePage();
    const QByteArray bytes = platform::encode(member, page);
    // Two tests are needed. The bytes show that the instrument holds what was sent: "AB" padded to
    // the field's width equals "AB". Decoding them back shows that nothing was lost in encoding,
    // as when a character without a code is replaced by another: such an echo matches the bytes
    // but not the member.
    return blanksTrimmed(field) == blanksTrimmed(bytes) && platform::decode(bytes, page) == member;
}

std::optional<double> numeric(const QString& field) {
    if (!platform::isNumeric(field)) return std::nullopt;
    return platform::toNumber(field);
}

// A whole number of the given range, rounded as the runtime rounds; out of range aborts.
qint32 toInteger(double value, qint64 lo, qint64 hi) {
    // Tested first because a NaN makes both range comparisons below false and would pass as a
    // valid number.
    if (!std::isfinite(value)) throw HandlerAbort{};
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, so for 16 bits 32767.4 is taken as 32767, while 32767.5 becomes 32768 and aborts.
    const double r = platform::roundHalfEven(value);
    if (r < double(lo) || r > double(hi)) throw HandlerAbort{};
    return qint32(r);
}

qint16 toInt16(double value) {
    return qint16(toInteger(value, -32768, 32767));
}

// "&H" + field as the runtime reads it: up to four digits a 16-bit two's complement value, up to
// eight a 32-bit one. nullopt when the field is no hexadecimal number.
std::optional<qint32> hexValue(const QString& field) {
    // Eight digits are the most that fit 32 bits.
    if (field.isEmpty() || field.size() > 8) return std::nullopt;
    bool ok = false;
    const quint32 v = field.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // toUInt by itself also takes forms such as a "0x" prefix or blanks around the number. Only
    // bare digits may pass, so each character is tested.
    for (QChar c : field)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return std::nullopt;
    // The number of digits decides the sign: "FFFF" is -1, but "0FFFF" has five digits and is
    // 65535.
    if (field.size() <= 4) return qint32(qint16(quint16(v)));
    return qint32(v);
}

// Reached by fields of more than four digits: "0FFFF" is 65535, does not fit and aborts. Four
// digits are already in range.
qint16 hex16(qint32 v) {
    if (v < -32768 || v > 32767) throw HandlerAbort{};
    return qint16(v);
}

// Turns a missing instrument into an abort that ParseReply catches, so handlers can work with a
// reference. What the reply then answers is the result set before the call.
clsInstrument& need(clsInstrument* instrument) {
    if (!instrument) throw HandlerAbort{};
    return *instrument;
}

}  // namespace

// What a handler gets to see of one reply. It lives for a single ParseReply call and points into
// the caller's frame, so it must not be kept.
struct uclLmif::ParseContext {
    QByteArray* frame = nullptr;
    char status = 0;
    QString head;  // "HC,R"
    QString data;  // the text after the head's comma
    Fields fields;
    // Also the answer when a handler aborts midway. A handler that sets it to true early lets the
    // reply count as accepted even if a later step throws.
    bool result = false;
};

// Takes a reply frame apart and lets the handler for its head judge it. The instrument is changed
// only by the handlers, and they may have stored some fields before the reply is turned down. The
// frame itself is altered too: each CR becomes a comma.
bool uclLmif::ParseReply(QByteArray& frame) {
    // Keeps the fixed positions below, such as the status at index 10, inside the frame.
    if (frame.size() < 15) {
        AddLog(QStringLiteral("<<< Format error >>>"));
        return false;
    }
    // Makes a CR separate fields just as a comma does. onClock later compares the frame in this
    // altered form.
    frame.replace(CR, ',');
    ParseContext c;
    c.frame = &frame;
    // The position counts in the frame as received, so the status must be taken before the control
    // characters are stripped and the rest moves up.
    c.status = frame[10];
    QByteArray clean = StripControlChars(frame);
    // Four bytes in front and two at the end are dropped. What remains is head, comma and data:
    // "HC,R,240305140709" splits into head "HC,R" and, from index 5, the twelve digits.
    clean = clean.mid(4);
    clean.chop(2);
    c.head = QString::fromLatin1(clean.left(4));
    const QByteArray data = clean.mid(5);
    c.data = replyText(data);
    try {
        // Split on the bytes: a comma or CR is never part of a two-byte character of the code page.
        clsToken token;
        token.AddDelimiters(QStringLiteral("\r"));
        token.AddDelimiters(QStringLiteral(","));
        // Latin-1 maps each byte to one character and back, so the fields come out of the
        // tokenizer with the exact bytes received. Decoding is left to Fields.
        token.setSource(QString::fromLatin1(data));
        for (int i = 0; i < token.TokenCount(); ++i) c.fields.items << token.Tokens(i).toLatin1();
        return dispatch(c);
    } catch (const HandlerAbort&) {
    } catch (const std::exception& e) {
        // A conversion the target cannot take (gas record, hexadecimal single, too many fields).
        qCWarning(lcCaught) << "reply" << c.head << "not taken:" << e.what();
    }
    // Reached only after an exception: false unless the handler had already set the result to
    // true.
    return c.result;
}

bool uclLmif::dispatch(ParseContext& c) {
    using H = bool (uclLmif::*)(ParseContext&);
    // Built on the first reply and shared from then on. A new command needs its head entered here,
    // or its replies are refused.
    static const QHash<QString, H> handlers = [] {
        QHash<QString, H> h;
        for (const char* k : {"XZ,R", "XZ,W", "XS,R", "XS,W", "IN,R", "IN,W", "HN,R", "HN,W"})
            h.insert(QLatin1String(k), &uclLmif::onIdentity);
        for (const char* k : {"AP", "SD", "SM", "XW", "UQ", "AF", "AT", "AM", "LP", "SJ", "SG", "XP", "SC",
                              "XT", "XB", "CP", "UJ"}) {
            // The read and the write echo of a command go to the same handler, which tells them
            // apart by the last letter of the head.
            h.insert(QLatin1String(k) + QLatin1String(",R"), &uclLmif::onSingleValue);
            h.insert(QLatin1String(k) + QLatin1String(",W"), &uclLmif::onSingleValue);
        }
        for (const char* k : {"A1", "A2", "AS", "AW", "SA"}) {
            h.insert(QLatin1String(k) + QLatin1String(",R"), &uclLmif::onGasSet);
            h.insert(QLatin1String(k) + QLatin1String(",W"), &uclLmif::onGasSet);
        }
        for (const char* k : {"GJ,R", "GJ,W", "UG,R", "UG,W"})
            h.insert(QLatin1String(k), &uclLmif::onGasTable);
        for (const char* k : {"HC,R", "HC,W"}) h.insert(QLatin1String(k), &uclLmif::onClock);
        h.insert(QStringLiteral("SO,R"), &uclLmif::onLatestCalibration);
        for (const char* k : {"BU,R", "BU,W", "WB,R", "WB,W"})
            h.insert(QLatin1String(k), &uclLmif::onBumpBarHole);
        for (const char* k : {"VP,R", "VS,R", "HA,R", "DN,R", "RC,R"})
            h.insert(QLatin1String(k), &uclLmif::onReadings);
        for (const char* k : {"DW,W", "XC,W", "RO,W", "XY,W", "SZ,W", "UX,W", "UD,W", "UP,W", "XC,C",
                              "XY,C", "UX,C", "UZ,W", "UZ,R", "AO,R", "SZ,R", "S1,R", "SZ,C", "S1,W",
                              "S2,C", "S2,W", "BP,R", "BP,W", "EP,R", "EF,R", "ES,R"})
            h.insert(QLatin1String(k), &uclLmif::onControl);
        for (char y = 'A'; y <= 'V'; ++y)
            h.insert(QStringLiteral("Y%1,R").arg(QLatin1Char(y)), &uclLmif::onControl);
        return h;
    }();
    const H handler = handlers.value(c.head, nullptr);
    // A reply with an unlisted head is refused without a log entry.
    if (!handler) return false;
    return (this->*handler)(c);
}

// ---- identity texts and station names ------------------------------------------------------

namespace {

// The instrument answers its serial number, user ID and station ID each in the whole field it keeps
// for it, padded with blanks, under the status ACK. Anything else (a refusal, "not ready", a
// shorter or empty field such as "?") is no identity: taken, it would file records under a name the
// instrument does not hold.
bool answersIdentity(char status, const QByteArray& field, int width) {
    // The width is compared in bytes, before decoding and trimming: a two-byte character shortens
    // the text but not the field.
    return status == uclLmif::ACK && field.size() == width;
}

}  // namespace

// Reads store a text and clear its change flag, since model and instrument then agree. The echoes
// of XZ, IN and HN are compared with the member, so the member must still hold what was sent.
bool uclLmif::onIdentity(ParseContext& c) {
    clsInstrument& ins = need(m_Instrument);
    const QString f1 = c.fields[1];
    const QString cmd = c.head.left(2);
    const bool read = c.head.endsWith(QLatin1Char('R'));
    if (cmd == QLatin1String("XS")) {
        // A station write is accepted whatever its echo holds; nothing is compared.
        if (!read) return c.result = true;
        if (f1 == QLatin1String("****")) {
            // With the stars in field 1, the ID itself stands in field 2.
            if (!answersIdentity(c.status, c.fields.bytes(2), kIdWidth)) return c.result = false;
            ins.setStationID(platform::trimBlanks(c.fields[2]));
            ins.setChange_StationID(false);
            return c.result = true;
        }
        // The entry number is hexadecimal, "000A" being entry 10. A field that is no such number
        // aborts, which refuses the reply, as the result is still false.
        const auto n = hexValue(f1);
        if (!n) throw HandlerAbort{};
        // The name is stored with its padding, unlike the IDs, which are trimmed.
        ins.setStationList(*n, c.fields[2]);
        ins.setChange_StationList(*n, false);
        return c.result = true;
    }
    if (cmd == QLatin1String("XZ")) {
        if (!read) return c.result = echoesText(c.fields.bytes(1), ins.UserID());
        if (!answersIdentity(c.status, c.fields.bytes(1), kIdWidth)) return c.result = false;
        ins.setUserID(platform::trimBlanks(f1));
        ins.setChange_UserID(false);
        return c.result = true;
    }
    if (cmd == QLatin1String("IN")) {
        if (!read) return c.result = echoesText(c.fields.bytes(1), ins.SerialNo());
        if (!answersIdentity(c.status, c.fields.bytes(1), kSerialNoWidth)) return c.result = false;
        ins.setSerialNo(platform::trimBlanks(f1));
        ins.setChange_SerialNo(false);
        return c.result = true;
    }
    // HN
    if (!read) return c.result = platform::trimBlanks(f1) == platform::trimBlanks(ins.DummySerial());
    // This read has no test of status or width: the field is stored as it comes, and an empty one
    // gives an empty text.
    ins.setDummySerial(platform::trimBlanks(f1));
    ins.setChange_DummySerial(false);
    return c.result = true;
}

// ---- single-value settings -----------------------------------------------------------------

namespace {

// Bit serves only to compare echoes and FirstOne only to take read replies; Dec and Hex4 do both.
enum class Enc { Dec, Hex4, Bit, FirstOne };

// Describes one setting by how its text is read, how its echo is compared and how the instrument's
// member is reached, so that onSingleValue needs no branch for each command.
struct SingleValue {
    Enc read;   // how a read reply's field 1 is taken
    Enc echo;   // how a write echo is compared
    bool wide;  // held as a 32-bit value
    qint32 (*get)(const clsInstrument&);
    void (*set)(clsInstrument&, qint32);
    void (*clear)(clsInstrument&);
};

// The lambdas capture nothing and can therefore be held as plain function pointers. The setter's
// argument is cast to the getter's type, which brings the 32-bit value back to the width of the
// member.
#define ZD_SINGLE(getter, setter, flag, rd, ec, wide)                              \
    SingleValue {                                                                  \
        rd, ec, wide, [](const clsInstrument& i) -> qint32 { return i.getter(); }, \
            [](clsInstrument& i, qint32 v) { i.setter(decltype(i.getter())(v)); }, \
            [](clsInstrument& i) { i.flag(false); }                                \
    }

// Needs a row for each command that dispatch sends to onSingleValue, except UJ, which is handled
// as text before the lookup.
const QHash<QString, SingleValue>& singleValues() {
    static const QHash<QString, SingleValue> table = {
        {QStringLiteral("AP"),
         ZD_SINGLE(AlarmMode, setAlarmMode, setChange_AlarmMode, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("SD"),
         ZD_SINGLE(DispCalLimit, setDispCalLimit, setChange_DispCalLimit, Enc::Dec, Enc::Bit, false)},
        {QStringLiteral("SM"),
         ZD_SINGLE(CalCheck, setCalCheck, setChange_CalCheck, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("XW"),
         ZD_SINGLE(LogOverWrite, setLogOverWrite, setChange_LogOverWrite, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("UQ"),
         ZD_SINGLE(autoBackLight, setautoBackLight, setChange_autoBackLight, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("AF"),
         ZD_SINGLE(AlarmOnOff, setAlarmOnOff, setChange_AlarmOnOff, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("AT"), ZD_SINGLE(AlarmO2, setAlarmO2, setChange_AlarmO2, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("AM"),
         ZD_SINGLE(StelTwaOnOff, setStelTwaOnOff, setChange_StelTwaOnOff, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("LP"), ZD_SINGLE(HcMode, setHcMode, setChange_HCMode, Enc::Dec, Enc::Dec, false)},
        {QStringLiteral("SJ"),
         ZD_SINGLE(AutoZero, setAutoZero, setChange_AutoZero, Enc::FirstOne, Enc::Bit, false)},
        {QStringLiteral("SG"),
         ZD_SINGLE(DemandZero, setDemandZero, setChange_DemandZero, Enc::FirstOne, Enc::Bit, false)},
        {QStringLiteral("XP"),
         ZD_SINGLE(Intervals, setIntervals, setChange_Interval, Enc::Hex4, Enc::Hex4, false)},
        {QStringLiteral("SC"),
         ZD_SINGLE(CalLimit, setCalLimit, setChange_CalLimit, Enc::Hex4, Enc::Hex4, false)},
        {QStringLiteral("XT"),
         ZD_SINGLE(LcdBackLight, setLcdBackLight, setChange_LcdBackLight, Enc::Hex4, Enc::Hex4, false)},
        {QStringLiteral("XB"),
         ZD_SINGLE(Confermation, setConfermation, setChange_Confermation, Enc::Hex4, Enc::Hex4, false)},
        {QStringLiteral("CP"),
         ZD_SINGLE(FlowLevel, setFlowLevel, setChange_FlowLevel, Enc::Hex4, Enc::Hex4, true)},
    };
    return table;
}

#undef ZD_SINGLE

// Reads field 1 in the encoding; nullopt when it does not read that way.
std::optional<qint32> readField(const QString& field, Enc enc, bool wide) {
    switch (enc) {
        case Enc::Dec: {
            const auto v = numeric(field);
            if (!v) return std::nullopt;
            // Settings not marked wide must fit 16 bits; a number outside aborts, while a text
            // that is no number gives nullopt. Either way the setting stays as it was and the
            // reply is refused.
            return wide ? toInteger(*v, INT32_MIN, INT32_MAX) : toInt16(*v);
        }
        case Enc::Hex4: {
            const auto v = hexValue(field);
            if (!v) return std::nullopt;
            // Only CP is wide, so its five- to eight-digit values are kept whole where the other
            // settings would abort beyond 16 bits.
            return wide ? *v : hex16(*v);
        }
        case Enc::FirstOne:
            if (!platform::isNumeric(field)) return std::nullopt;
            // The field must be a number, but only its first character counts: "1" and "10" give
            // 1, "0" and "01" give 0.
            return field.startsWith(QLatin1Char('1')) ? 1 : 0;
        // Falls through to nullopt; onSingleValue compares such echoes itself.
        case Enc::Bit:
            break;
    }
    return std::nullopt;
}

}  // namespace

bool uclLmif::onSingleValue(ParseContext& c) {
    clsInstrument& ins = need(m_Instrument);
    const QString cmd = c.head.left(2);
    const QString f1 = c.fields[1];
    const bool read = c.head.endsWith(QLatin1Char('R'));
    // The one setting of this handler kept as text. Its echo must equal the member character for
    // character, and a read takes only "1" or "0".
    if (cmd == QLatin1String("UJ")) {
        if (!read) return c.result = f1 == ins.SpecType();
        if (f1 != QLatin1String("1") && f1 != QLatin1String("0")) return false;
        ins.setSpecType(f1);
        ins.setChange_SpecType(false);
        return c.result = true;
    }
    // A command without a row would yield an empty entry with null function pointers, and the
    // calls below would crash. The table and the list in dispatch must be changed together.
    const SingleValue& sv = singleValues()[cmd];
    if (read) {
        const auto v = readField(f1, sv.read, sv.wide);
        if (!v) return false;
        sv.set(ins, *v);
        // Comes after the set, so the flag ends up false whatever the setter does to it.
        sv.clear(ins);
        return c.result = true;
    }
    if (sv.echo == Enc::Bit) {
        if (!platform::isNumeric(f1)) return false;
        // The echo must be exactly "1" or "0", blanks aside; "01" is refused. A nonzero member
        // counts as 1, as it does when bit() writes it.
        return c.result = f1.trimmed() == (sv.get(ins) != 0 ? QLatin1String("1") : QLatin1String("0"));
    }
    const auto v = readField(f1, sv.echo, sv.wide);
    if (!v) return false;
    // Compares numbers, not texts: an echo of "001E" matches a member of 30, and leading zeros
    // make no difference.
    return c.result = *v == sv.get(ins);
}

// ---- five-gas value sets -------------------------------------------------------------------

bool uclLmif::onGasSet(ParseContext& c) {
    const QString cmd = c.head.left(2);
    const bool read = c.head.endsWith(QLatin1Char('R'));
    if (c.fields.count() != 5) return false;
    if (!read) {
        // Tests the form alone. For A1, A2 and SA the values are checked by SetInstrument, which
        // compares the whole echo with the frame it sent.
        for (int n = 1; n <= 5; ++n)
            if (!IsStarsOrNumeric(c.fields[n])) return false;
        return c.result = true;
    }
    clsInstrument& ins = need(m_Instrument);
    // Starts as accepted and falls with the first bad field. Gases before and after that field are
    // still stored.
    c.result = true;
    for (int i = 0; i < 5; ++i) {
        const QString f = c.fields[i + 1];
        if (!IsStarsOrNumeric(f)) {
            c.result = false;
            // This gas keeps its old value and its change flag, so a pending change is not lost to
            // an unreadable field.
            continue;
        }
        // Stars pass the test above too and reach ParseGasValue like a number.
        const float v = modGasCommon::ParseGasValue(f);
        if (cmd == QLatin1String("A1")) {
            ins.setWarning(i, v);
            ins.setChange_Warn(i, false);
        } else if (cmd == QLatin1String("A2")) {
            ins.setAlarm(i, v);
            ins.setChange_Alarm(i, false);
        } else if (cmd == QLatin1String("AS")) {
            ins.setStel(i, v);
            ins.setChange_Stel(i, false);
        } else if (cmd == QLatin1String("AW")) {
            ins.setTwa(i, v);
            ins.setChange_Twa(i, false);
        } else {
            // The last branch is SA, the only other command dispatch sends to this handler.
            ins.setAutoCalib(i, v);
            ins.setChange_AutoCal(i, false);
        }
    }
    return c.result;
}

// ---- gas table -----------------------------------------------------------------------------

namespace {

// A gas record of 25 bytes as 25 characters: its name (bytes 1-11) and unit (bytes 22-25) are
// texts of the code page, where a character may take two bytes.
QString gasRecord(const QByteArray& bytes) {
    auto text = [](const QByteArray& part) {
        // Decoding a two-byte character makes the text shorter than its bytes, so it is filled up
        // to the byte count again. An 11-byte name with two such characters decodes to 9 and is
        // padded to 11; without that, the values and the unit behind it would slide two places
        // forward.
        return replyText(part).leftJustified(int(part.size()), QLatin1Char(' '), true);
    };
    constexpr int name = modGasCommon::kGasRecordNameWidth;
    // Bytes 12 to 21 between name and unit are the two five-character values that SetInstrument
    // writes, so they need no code page.
    return text(bytes.left(name)) + QString::fromLatin1(bytes.mid(name, 21 - name)) + text(bytes.mid(21, 4));
}

}  // namespace

bool uclLmif::onGasTable(ParseContext& c) {
    // The other three heads are accepted without a look at their fields.
    if (c.head != QLatin1String("GJ,R")) return c.result = true;  // GJ,W, UG,R, UG,W
    if (c.fields.count() != 5) {
        AddLog(QStringLiteral("<<< Format error >>>"));
        return false;
    }
    // All five lengths are tested before the first gas is stored, so a record of wrong size leaves
    // the gas table as it was.
    for (int n = 1; n <= 5; ++n)
        if (c.fields.bytes(n).size() != 25) return false;
    clsInstrument& ins = need(m_Instrument);
    for (int i = 0; i < 5; ++i) {
        // If the parse throws, the gases before this one are already stored and the reply is
        // refused.
        modGasCommon::ParseGasInfo(gasRecord(c.fields.bytes(i + 1)), ins, i);
        ins.setChange_GasEnable(i, false);
    }
    return c.result = true;
}

// ---- clock ---------------------------------------------------------------------------------

bool uclLmif::onClock(ParseContext& c) {
    if (c.head == QLatin1String("HC,W")) {
        // The clock write is accepted only if the reply equals the last frame in full; this
        // decides the result of SetDateTime.
        if (*c.frame == m_LastFrame) return c.result = true;
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    }
    const QString f1 = c.fields[1];
    if (f1.size() != 12) return false;
    clsInstrument& ins = need(m_Instrument);
    int part[6];
    bool valid = true;
    // Stops at the first pair that is not two digits, which leaves the later parts unset.
    for (int k = 0; k < 6 && valid; ++k) {
        const QString two = f1.mid(2 * k, 2);
        valid = two.size() == 2 && two[0].isDigit() && two[1].isDigit();
        part[k] = two.toInt();
    }
    // The test of valid must come first: it keeps the unset parts from being read after a bad
    // pair. The calendar test then refuses well-formed nonsense, so 240230 fails as 30 February,
    // while 240305140709 is 5 March 2024, 14:07:09.
    valid = valid && platform::isValidDate(2000 + part[0], part[1], part[2]) &&
            platform::isValidTime(part[3], part[4], part[5]);
    if (!valid) {
        // Leaves the name of the failed command in the instrument; GetInstrument empties it before
        // a new read.
        ins.setFailLine(QStringLiteral("HC,R"));
        AddLog(QStringLiteral("<<< improper date at HC >>> ") + f1);
        return false;
    }
    const platform::OleDate when =
        platform::makeDate(2000 + part[0], part[1], part[2], part[3], part[4], part[5]);
    ins.setSysDate(when);
    // Time of this computer minus that of the instrument, in days: positive when the instrument is
    // behind.
    ins.setSysDateOffset(platform::now() - when);
    return c.result = true;
}

// ---- latest calibration --------------------------------------------------------------------

namespace {

// DateSerial: a month or day outside its range carries into the neighbouring month or year.
platform::OleDate dateSerial(int year, int month, int day) {
    // Counts on from 1 January: month 13 of 2024 gives January 2025, and 30 February 2024 gives 1
    // March. Zeros carry backwards, so year 2000 with month 0 and day 0 becomes 30 November 1999.
    const QDate d = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    return platform::makeDate(d.year(), d.month(), d.day());
}

float calibReading(const QString& text) {
    // One hyphen anywhere gives -101, so a negative reading is not kept as a number either.
    if (text.contains(QLatin1Char('-')) || !platform::isNumeric(text)) return -101.0f;
    return float(platform::toNumber(text));
}

}  // namespace

bool uclLmif::onLatestCalibration(ParseContext& c) {
    if (c.fields.count() != 5) return false;
    clsInstrument& ins = need(m_Instrument);
    for (int i = 0; i < 5; ++i) {
        const QString f = c.fields[i + 1];
        // A record is 12 digits of date and time and two readings of 5 characters, 22 in all. A
        // gas with another length is skipped and keeps its former calibration.
        if (f.size() != 22) continue;
        const auto yy = numeric(f.mid(0, 2)), mm = numeric(f.mid(2, 2)), dd = numeric(f.mid(4, 2));
        // The date must be set before the time: it replaces the stored value with midnight of that
        // day, and the part of a day is added below. For 14:07:09 that is 50829 / 86400, about
        // 0.588.
        if (yy && mm && dd) ins.setCalibDate(i, dateSerial(2000 + toInt16(*yy), toInt16(*mm), toInt16(*dd)));
        const auto hh = numeric(f.mid(6, 2)), nn = numeric(f.mid(8, 2)), ss = numeric(f.mid(10, 2));
        if (hh && nn && ss)
            ins.setCalibDate(
                i, ins.CalibDate(i) + (toInt16(*hh) * 3600.0 + toInt16(*nn) * 60.0 + toInt16(*ss)) / 86400.0);
        ins.setCalibBefore(i, calibReading(f.mid(12, 5)));
        ins.setCalibAfter(i, calibReading(f.mid(17, 5)));
    }
    // The fifth field alone decides whether the reply is accepted; a skipped record before it does
    // not refuse it.
    return c.result = c.fields[5].size() == 22;
}

// ---- bump-test and bar-hole settings -------------------------------------------------------

bool uclLmif::onBumpBarHole(ParseContext& c) {
    const bool read = c.head.endsWith(QLatin1Char('R'));
    // Write echoes are accepted without a comparison.
    if (!read) return c.result = true;
    clsInstrument& ins = need(m_Instrument);
    // These fields are taken without a numeric test: a field that is no number ends the handling.
    auto value = [&](int n) {
        const auto v = numeric(c.fields[n]);
        // Settings stored from earlier fields stay, but the reply is refused, since the result is
        // not yet true.
        if (!v) throw HandlerAbort{};
        return toInt16(*v);
    };
    if (c.head == QLatin1String("BU,R")) {
        if (c.fields.count() != 4) return false;
        // A number outside the range is passed over: the setting keeps its value and change flag,
        // and the reply is still accepted. The comma joins the two calls so that both hang on the
        // condition. The other settings below work alike.
        if (const qint16 v = value(1); v >= 0 && v <= 3) ins.setBumpTime(v), ins.setChange_BumpTime(false);
        if (const qint16 v = value(2); v >= 0 && v <= 4)
            ins.setBumpThreshold(v), ins.setChange_BumpThreshold(false);
        if (const qint16 v = value(3); v >= 0 && v <= 1)
            ins.setBumpFailCalTime(v), ins.setChange_BumpFailCalTime(false);
        if (const qint16 v = value(4); v >= 0 && v <= 1)
            ins.setBumpFailAfter(v), ins.setChange_BumpFailAfter(false);
        return c.result = true;
    }
    // The other head that gets this far is WB,R, with its three fields in the order SetInstrument
    // writes them.
    if (c.fields.count() != 3) {
        AddLog(QStringLiteral("<<< Format error >>>"));
        return false;
    }
    if (const qint16 v = value(1); v >= 0 && v <= 1) ins.setLcBhMode(v), ins.setChange_LcBhMode(false);
    if (const qint16 v = value(2); v >= 0 && v <= 2) ins.setBhTime(v), ins.setChange_BhTime(false);
    if (const qint16 v = value(3); v >= 0 && v <= 1) ins.setLcBuzzer(v), ins.setChange_LcBuzzer(false);
    return c.result = true;
}

// ---- readings and identification -----------------------------------------------------------

bool uclLmif::onReadings(ParseContext& c) {
    const QString f1 = c.fields[1];
    // Handled before an instrument is asked for, because this reply can come while none is set.
    if (c.head == QLatin1String("RC,R")) {
        modMain::InstrumentIdText = c.data;
        // Only the change to connected is announced; further RC,R replies merely renew the
        // identification text.
        if (m_LinkState != LinkConnected) {
            setLinkState(LinkConnected);
            m_NoResponseTold = false;
            m_RoundUnanswered = false;
            m_AwayTicksLeft = 0;
            // Emitted after the link state and the counters are set, so a directly connected
            // receiver already finds the new state.
            emit OnConnect();
            AddLog(modMain::LoadResText(5514));
        }
        return c.result = true;
    }
    clsInstrument& ins = need(m_Instrument);
    if (c.head == QLatin1String("VP,R")) {
        const auto v = numeric(f1);
        if (!v) return false;
        ins.setRomNumber(toInteger(*v, INT32_MIN, INT32_MAX));
        return c.result = true;
    }
    if (c.head == QLatin1String("VS,R")) {
        if (!hexValue(f1)) return false;
        // The field is only tested as hexadecimal and then kept as the text received.
        ins.setSUM(f1);
        return c.result = true;
    }
    if (c.head == QLatin1String("HA,R")) {
        // Fields 1 to 8 go to the indexes 0 to 7. An empty or unreadable one is skipped, while one
        // too large for 16 bits aborts and refuses the reply.
        for (int k = 1; k <= 8; ++k)
            if (const auto v = hexValue(c.fields[k])) ins.setAnalogValue(k - 1, hex16(*v));
        if (hexValue(c.fields[9])) ins.setAdrealValue(modHexSingle::HexToSingle(c.fields[9]));
        return c.result = true;
    }
    // DN,R: live readings
    for (int i = 0; i < 5; ++i)
        if (const auto v = numeric(c.fields[i + 1])) ins.setLimitValue(i, float(*v));
    // Sends the stored values, so a gas whose field was no number is reported with its previous
    // reading.
    emit Densty(ins.LimitValue(0), ins.LimitValue(1), ins.LimitValue(2), ins.LimitValue(3),
                ins.LimitValue(4));
    return c.result = true;
}

// ---- control and status replies ------------------------------------------------------------

bool uclLmif::onControl(ParseContext& c) {
    const QString& h = c.head;
    const QString f1 = c.fields[1];
    static const QStringList ackOnly = {
        QStringLiteral("DW,W"), QStringLiteral("XC,W"), QStringLiteral("RO,W"), QStringLiteral("XY,W"),
        QStringLiteral("SZ,W"), QStringLiteral("UX,W"), QStringLiteral("UD,W"), QStringLiteral("UP,W")};
    if (ackOnly.contains(h)) {
        // For these commands the status byte alone decides; the fields are not looked at.
        if (c.status == ACK) return c.result = true;
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    }
    if (h == QLatin1String("XC,C") || h == QLatin1String("XY,C") || h == QLatin1String("UX,C")) {
        c.result = true;
        // A status other than ACK is no failure here but means not finished yet. The reply is
        // accepted either way, and dataClear sends the check again while this is false.
        m_CommandDone = c.status == ACK;
        return true;
    }
    if (h == QLatin1String("UZ,W")) {
        if (f1.size() == 4) return c.result = true;
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    }
    if (h == QLatin1String("UZ,R") || h == QLatin1String("AO,R")) {
        if (f1.size() != 4) {
            AddLog(QStringLiteral("<<< Format error >>>"));
            return false;
        }
        // Set before an instrument is asked for, so without one the handler aborts with the reply
        // accepted.
        c.result = true;
        clsInstrument& ins = need(m_Instrument);
        for (int k = 0; k < 4; ++k) {
            const QChar ch = f1[k];
            if (!ch.isDigit()) {
                // The remaining positions are still taken, though the reply as a whole is refused.
                c.result = false;
                continue;
            }
            // Only the digit 1 sets the value: "1020" gives 1, 0, 0, 0.
            const qint16 v = ch == QLatin1Char('1') ? 1 : 0;
            if (h.startsWith(QLatin1String("UZ")))
                ins.setZero(k, v), ins.setChange_Zero(k, false);
            else
                ins.setOverScale(k, v), ins.setChange_OverScale(k, false);
        }
        return c.result;
    }
    if (h == QLatin1String("SZ,R") || h == QLatin1String("S1,R")) {
        if (c.fields.count() == 4) return c.result = true;
        AddLog(QStringLiteral("<<< Format error >>>"));
        return false;
    }
    if (h == QLatin1String("SZ,C")) {
        // A five-character field is taken as the result under whatever status. Without one, SUB is
        // accepted with an empty result, and other statuses are refused with the previous result
        // kept.
        if (f1.trimmed().size() == 5) {
            m_zeroResult = f1.trimmed();
            return c.result = true;
        }
        if (c.status == SUB) {
            m_zeroResult.clear();
            return c.result = true;
        }
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    }
    if (h == QLatin1String("S1,W") || h == QLatin1String("S2,C")) {
        // Accepted in every case, unlike SZ,C: a field of another length empties the result, so an
        // earlier one is not mistaken for this answer.
        m_spanResult = f1.trimmed().size() == 5 ? f1.trimmed() : QString();
        return c.result = true;
    }
    // S2,W, BP,R, BP,W, YA,R..YV,R, and the memory-listing lines (whose listing is not built).
    return c.result = true;
}
