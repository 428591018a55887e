// The instrument operations of the device control: reading, writing, clock, erase, power-off.

#include <functional>
#include <initializer_list>

#include "core/clsInstrument.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "platform/CodePage.h"
#include "platform/VbFormat.h"

namespace {

QByteArray dec(qint32 v) {
    return QByteArray::number(v);
}
// Any nonzero value goes out as 1, so a flag held as -1 is sent as "1". The parser's Enc::Bit test
// of the echo maps the member the same way.
QByteArray bit(qint32 v) {
    return v != 0 ? "1" : "0";
}
// Only the low 16 bits go out: 30 gives "001E" and -1 gives "FFFF". hexValue in the parser turns
// four digits back into the signed value, so an echo of either compares equal.
QByteArray hex4(qint32 v) {
    return QByteArray::number(quint16(v), 16).toUpper().rightJustified(4, '0');
}

// The number as the five-character field shows it before it is right-aligned.
QString gasValueText(float value, qint16 decimals) {
    // One to three decimals give as many forced places, so 12.5 with two decimals shows as
    // "12.50"; another count shows the value as a whole number.
    const QString pattern = decimals >= 1 && decimals <= 3
                                ? QStringLiteral("#0.") + QString(decimals, QLatin1Char('0'))
                                : QStringLiteral("#0");
    return platform::formatNumber(value, pattern);
}

// Control characters that would end or corrupt a frame.
bool holdsFrameControl(const QByteArray& data) {
    // These are STX, ETX, EOT, ACK, NAK, ETB and CR. SetInstrument runs the test on the variable
    // part of a body, where a typed name or ID could carry one of them into the frame.
    for (char c : data)
        if (c == 0x02 || c == 0x03 || c == 0x04 || c == 0x06 || c == 0x15 || c == 0x17 || c == 0x0D)
            return true;
    return false;
}

}  // namespace

// A Japanese character takes two bytes: cut whole characters until the bytes fit.
QByteArray uclLmif::TextField(const QString& value, int width) {
    // The width counts bytes, not characters. Cutting to width characters first bounds the loop,
    // since a character takes at least one byte. In a field of 4, three two-byte characters encode
    // to 6 bytes; one chop leaves two characters and exactly 4 bytes. A shorter text is filled
    // with blanks, so the field keeps its fixed width.
    const platform::CodePage page = platform::instrumentCodePage();
    QString v = value.left(width);
    QByteArray bytes = platform::encode(v, page);
    while (bytes.size() > width && !v.isEmpty()) {
        v.chop(1);
        bytes = platform::encode(v, page);
    }
    return bytes + QByteArray(width - bytes.size(), ' ');
}

// ---- reading -------------------------------------------------------------------------------

bool uclLmif::readOne(const QByteArray& body, clsInstrument* iObj, bool history) {
    // The pending state must stand before the frame goes out: set afterwards, it could overwrite
    // an outcome already reached and the wait would not end on it.
    m_Status = StatusReadPending;
    DataSend(BuildFrame(body, EOT), true);
    // The parser fills iObj while this wait runs, so texts the object has gathered are passed on
    // during the read. Callers check iObj for null before they come here.
    waitWhileStatus(StatusReadPending, [this, iObj, history] {
        const QString message = iObj->MessageString();
        if (message.isEmpty()) return;
        if (history)
            emit InterMessage(message);
        else
            emit InstMessage(message);
        // Emptied once passed on, so the next turn of the wait does not emit the same text again.
        iObj->setMessageString(QString());
    });
    return m_Status == StatusDone;
}

// Reads the command table in order and stops at the first command that fails. The object is
// cleared beforehand, so after a failure it holds just what was read up to that point. It also
// stays the parser's target after the return and must therefore outlive later replies, or be
// replaced as target first.
bool uclLmif::GetInstrument(clsInstrument* iObj) {
    if (!iObj) return false;
    m_Cancel = false;
    m_Instrument = iObj;
    iObj->ClearDatas();
    iObj->setFailLine(QString());
    for (const ReadCommandEntry& entry : m_readTable) {
        if (entry.Command.isEmpty()) continue;
        if (!readOne(entry.Command, iObj, false)) return false;
    }
    return true;
}

// Reads just the first five entries of the table, which must hold at least that many. Unlike
// GetInstrument it does not clear the object, so values from an earlier read remain.
bool uclLmif::GetRomNo(clsInstrument* iObj) {
    if (!iObj) return false;
    m_Cancel = false;
    m_Instrument = iObj;
    for (int i = 0; i < 5; ++i) {
        if (m_readTable[i].Command.isEmpty()) continue;
        if (!readOne(m_readTable[i].Command, iObj, false)) return false;
    }
    return true;
}

// Points the parser at another object for a few reads, so that the caller's instrument is not
// touched by them. The object passed in may be a local of the caller.
bool uclLmif::readAlone(std::initializer_list<QByteArray> bodies, clsInstrument& into) {
    clsInstrument* const held = m_Instrument;
    m_Cancel = false;
    m_Instrument = &into;
    bool ok = true;
    for (const QByteArray& body : bodies) {
        ok = readOne(body, &into, false);
        // Leaves the loop and not the method: the former target has to come back after a failure
        // too, or m_Instrument would keep pointing at an object about to go out of scope.
        if (!ok) break;
    }
    m_Instrument = held;
    return ok;
}

bool uclLmif::GetSerialNo(QString* serialNo) {
    clsInstrument probe;
    const bool ok = readAlone({"IN,R,"}, probe);
    // The output is written only after an accepted reply, so on failure the caller's text stays as
    // it was. A null pointer is allowed and just drops the value.
    if (ok && serialNo) *serialNo = probe.SerialNo();
    return ok;
}

bool uclLmif::GetIds(QString* userId, QString* stationId) {
    clsInstrument probe;
    // The four stars ask for the instrument's own station ID; a hexadecimal number in their place
    // names an entry of the station list. Both reads must succeed before either output is written.
    const bool ok = readAlone({"XZ,R,", "XS,R,****"}, probe);
    if (ok && userId) *userId = probe.UserID();
    if (ok && stationId) *stationId = probe.StationID();
    return ok;
}

bool uclLmif::GetLatestHistory(clsInstrument* iObj) {
    // Assigned before the null test, so a call with null also takes the parser's target away;
    // later replies that need an instrument then end in need().
    m_Instrument = iObj;
    if (!iObj) return false;
    m_Cancel = false;
    if (readOne("SO,R,", iObj, true)) return true;
    m_Status = StatusReady;
    return false;
}

// ---- writing -------------------------------------------------------------------------------

bool uclLmif::sendAndWait(bool& ok, const QByteArray& frame, bool& wrote) {
    // ok latches: after one failed write, later calls send nothing. wrote latches the other way
    // and stays true once a single write was accepted.
    if (!ok) return false;
    m_Status = StatusWritePending;
    DataSend(frame, true);
    waitWhileStatus(StatusWritePending);
    if (m_Status == StatusDone)
        wrote = true;
    else
        ok = false;
    return ok;
}

// Sends just the settings whose change flag is set, one frame at a time, and closes with DW,W if
// something was accepted. The parser compares several echoes with the members of iObj, so these
// must not change while the writes run.
bool uclLmif::SetInstrument(clsInstrument* iObj) {
    if (!iObj) {
        AddLog(modMain::LoadResText(5538, nowText()));
        return false;
    }
    m_Cancel = false;
    bool ok = true;
    bool wrote = false;
    m_Instrument = iObj;
    clsInstrument& ins = *iObj;
    const platform::OleDate start = platform::now();
    AddLog(modMain::LoadResText(5536, platform::formatDate(start, QStringLiteral("General Date"))));

    // A field that does not fit its place is refused before anything goes out.
    QString refused;
    // Keeps the first reason only, because that is the one that stopped the write and goes to the
    // log.
    auto refuse = [&](const QString& why) {
        if (refused.isEmpty()) refused = why;
    };
    // Values are formatted while the body is being built, so a refusal found here is merely noted;
    // step acts on it before the frame is made. With one decimal 999.9 fills the five places,
    // while 1234.5 needs six and is refused. Negative values skip the width test.
    auto gasValue = [&](const char* cmd, int gas, float value, qint16 decimals) -> QByteArray {
        if (value >= 0 && gasValueText(value, decimals).size() > 5)
            refuse(QStringLiteral("<<< Value too wide >>> %1 gas %2: %3")
                       .arg(QLatin1String(cmd))
                       .arg(gas + 1)
                       .arg(gasValueText(value, decimals)));
        return modGasCommon::FormatValue5(value, decimals).toLatin1();
    };
    // The body has no way to name a single gas, so the values of all five go out even when one has
    // changed.
    auto fiveGas = [&](const char* cmd, float (clsInstrument::*get)(int) const) {
        QByteArray body = QByteArray(cmd) + ",W,";
        for (int i = 0; i < 5; ++i) {
            if (i) body += ',';
            body += gasValue(cmd, i, (ins.*get)(i), ins.GasPoint(i));
        }
        return body;
    };
    // Sends one write when ok; clears the flags when it was accepted.
    auto step = [&](bool when, const QByteArray& body, const std::function<void()>& clear) -> QByteArray {
        // The arguments are evaluated before this test. Bodies that can note a refusal are
        // therefore built only behind their own change test; otherwise an unchanged but unfitting
        // value would stop the whole write.
        if (!ok || !when) return {};
        // The first five characters are the command and its commas, as in "XZ,W,", so the search
        // starts at the data.
        if (refused.isEmpty() && holdsFrameControl(body.mid(5)))
            refuse(QStringLiteral("<<< Control character refused >>> ") + QString::fromLatin1(body.left(4)));
        // A refusal counts as a failure: this frame is not sent, and with ok false the remaining
        // steps, the closing DW,W included, are skipped as well.
        if (!refused.isEmpty()) {
            AddLog(refused);
            ok = false;
            return {};
        }
        const QByteArray frame = BuildFrame(body, EOT);
        // The frame is returned whether or not it was accepted, so a caller that compares it must
        // look at ok too.
        if (sendAndWait(ok, frame, wrote) && clear) clear();
        return frame;
    };
    auto anyOf = [](const std::function<bool(int)>& flag) {
        for (int i = 0; i < 5; ++i)
            if (flag(i)) return true;
        return false;
    };

    step(ins.Change_UserID(), "XZ,W," + TextField(ins.UserID(), kIdWidth),
         [&] { ins.setChange_UserID(false); });
    step(ins.Change_StationID(), "XS,W,****," + TextField(ins.StationID(), kIdWidth),
         [&] { ins.setChange_StationID(false); });
    step(ins.Change_SerialNo(), "IN,W," + TextField(ins.SerialNo(), kSerialNoWidth),
         [&] { ins.setChange_SerialNo(false); });
    // One GJ frame carries the records of all five gases, so a change to one of them sends the
    // whole table and acceptance clears all five flags.
    if (ok && anyOf([&](int i) { return ins.Change_GasEnable(i); })) {
        QByteArray body = "GJ,W,";
        for (int i = 0; i < 5; ++i) {
            if (i) body += ',';
            if (!ins.GasEnabled(i)) {
                // A disabled gas fills its place with stars of the same length as a real record:
                // name 11, two values of 5 each and unit 4 make 25 bytes.
                body += QByteArray(25, '*');
                continue;
            }
            body += TextField(ins.GasName(i), modGasCommon::kGasRecordNameWidth) +
                    gasValue("GJ", i, ins.GasFullScale(i), ins.GasPoint(i)) +
                    gasValue("GJ", i, ins.GasDesit(i), ins.GasPoint(i)) + TextField(ins.GasUnit(i), 4);
        }
        step(true, body, [&] {
            for (int i = 0; i < 5; ++i) ins.setChange_GasEnable(i, false);
        });
    }
    // Acceptance does not clear this flag, nor those of AM, BU, WB and AF, which pass no clear
    // action either. They fall when a read reply brings the value back.
    step(ins.Change_HCMode(), "LP,W," + dec(ins.HcMode()), {});
    step(ins.Change_AlarmMode(), "AP,W," + dec(ins.AlarmMode()), [&] { ins.setChange_AlarmMode(false); });
    step(ins.Change_DispCalLimit(), "SD,W," + bit(ins.DispCalLimit()),
         [&] { ins.setChange_DispCalLimit(false); });
    step(ins.Change_CalCheck(), "SM,W," + dec(ins.CalCheck()), [&] { ins.setChange_CalCheck(false); });
    step(ins.Change_Confermation(), "XB,W," + dec(ins.Confermation()),
         [&] { ins.setChange_Confermation(false); });
    step(ins.Change_LogOverWrite(), "XW,W," + dec(ins.LogOverWrite()),
         [&] { ins.setChange_LogOverWrite(false); });
    step(ins.Change_LcdBackLight(), "XT,W," + hex4(ins.LcdBackLight()),
         [&] { ins.setChange_LcdBackLight(false); });
    step(ins.Change_autoBackLight(), "UQ,W," + dec(ins.autoBackLight()),
         [&] { ins.setChange_autoBackLight(false); });
    step(ins.Change_StelTwaOnOff(), "AM,W," + dec(ins.StelTwaOnOff()), {});
    // The four bump settings share one frame, so a change to one sends them all. Their order in
    // the body is the order onBumpBarHole reads them in, with the calibration time before the
    // fail-after setting.
    step(ins.Change_BumpTime() || ins.Change_BumpThreshold() || ins.Change_BumpFailAfter() ||
             ins.Change_BumpFailCalTime(),
         "BU,W," + dec(ins.BumpTime()) + "," + dec(ins.BumpThreshold()) + "," + dec(ins.BumpFailCalTime()) +
             "," + dec(ins.BumpFailAfter()),
         {});
    step(ins.Change_LcBhMode() || ins.Change_BhTime() || ins.Change_LcBuzzer(),
         "WB,W," + dec(ins.LcBhMode()) + "," + dec(ins.BhTime()) + "," + dec(ins.LcBuzzer()), {});
    step(ins.Change_AlarmOnOff(), "AF,W," + dec(ins.AlarmOnOff()), {});
    step(ins.Change_AlarmO2(), "AT,W," + dec(ins.AlarmO2()), [&] { ins.setChange_AlarmO2(false); });

    // The alarm levels and calibration gas values go up to three times: a group counts as written
    // only when the instrument echoed the frame unchanged.
    struct Group {
        // The member pointers let one loop serve the three groups; getter, flag and flag setter in
        // a row must belong together, or the wrong flags would be cleared.
        const char* cmd;
        float (clsInstrument::*get)(int) const;
        bool (clsInstrument::*flag)(int) const;
        void (clsInstrument::*setFlag)(int, bool);
    };
    const Group groups[] = {
        {"A1", &clsInstrument::Warning, &clsInstrument::Change_Warn, &clsInstrument::setChange_Warn},
        {"A2", &clsInstrument::Alarm, &clsInstrument::Change_Alarm, &clsInstrument::setChange_Alarm},
        {"SA", &clsInstrument::AutoCalib, &clsInstrument::Change_AutoCal, &clsInstrument::setChange_AutoCal},
    };
    // A group whose flags were cleared drops out of the next pass. A write that fails sets ok to
    // false and ends the passes, so only a write that was accepted with a differing echo is
    // repeated.
    for (int pass = 1; pass <= 3 && ok; ++pass) {
        for (const Group& g : groups) {
            if (!ok || !anyOf([&](int i) { return (ins.*g.flag)(i); })) continue;
            const QByteArray frame = step(true, fiveGas(g.cmd, g.get), {});
            // onGasSet accepts a write echo if its five fields are stars or numbers, without
            // looking at the values. This comparison is what shows that the instrument took the
            // numbers sent.
            if (ok && !frame.isEmpty() && m_LastReply == frame)
                for (int i = 0; i < 5; ++i) (ins.*g.setFlag)(i, false);
        }
    }
    if (ok && anyOf([&](int i) { return ins.Change_Stel(i); }))
        step(true, fiveGas("AS", &clsInstrument::Stel), [&] {
            for (int i = 0; i < 5; ++i) ins.setChange_Stel(i, false);
        });
    if (ok && anyOf([&](int i) { return ins.Change_Twa(i); }))
        step(true, fiveGas("AW", &clsInstrument::Twa), [&] {
            for (int i = 0; i < 5; ++i) ins.setChange_Twa(i, false);
        });
    step(ins.Change_CalLimit(), "SC,W," + hex4(ins.CalLimit()), [&] { ins.setChange_CalLimit(false); });
    step(ins.Change_Interval(), "XP,W," + hex4(ins.Intervals()), [&] { ins.setChange_Interval(false); });
    step(ins.Change_AutoZero(), "SJ,W," + dec(ins.AutoZero()), [&] { ins.setChange_AutoZero(false); });
    step(ins.Change_DemandZero(), "SG,W," + dec(ins.DemandZero()), [&] { ins.setChange_DemandZero(false); });
    // The list number goes out in hexadecimal: entry 10 is written as "XS,W,000A,". Only changed
    // names are sent, and the loop ends at the first failure.
    for (int n = 0; n < 128 && ok; ++n)
        step(ins.Change_StationList(n), "XS,W," + hex4(n) + "," + TextField(ins.StationList(n), 16),
             [&] { ins.setChange_StationList(n, false); });
    // Sent through step as well, so a failed DW,W also makes the whole write fail.
    if (wrote) step(true, "DW,W,", {});

    if (ok)
        AddLog(modMain::LoadResText(
            5537, nowText(), platform::formatDate(platform::now() - start, QStringLiteral("hh:nn:ss"))));
    else
        AddLog(modMain::LoadResText(5538, nowText()));
    // False as well when no setting was changed, although the log then reports success: the result
    // tells whether something was written.
    return wrote && ok;
}

// ---- clock, erase, power-off ---------------------------------------------------------------

bool uclLmif::SetDateTime(platform::OleDate value) {
    m_Cancel = false;  // a cancelled download must not fail the clock
    const platform::DateParts p = platform::splitDate(value);
    // Twelve digits, two for each part: 5 March 2024, 14:07:09 becomes 240305140709. The century
    // is dropped here, and onClock adds 2000 when it reads the clock.
    const QByteArray digits = QStringLiteral("%1%2%3%4%5%6")
                                  .arg(p.year % 100, 2, 10, QLatin1Char('0'))
                                  .arg(p.month, 2, 10, QLatin1Char('0'))
                                  .arg(p.day, 2, 10, QLatin1Char('0'))
                                  .arg(p.hour, 2, 10, QLatin1Char('0'))
                                  .arg(p.minute, 2, 10, QLatin1Char('0'))
                                  .arg(p.second, 2, 10, QLatin1Char('0'))
                                  .toLatin1();
    m_Status = StatusWritePending;
    m_WaitTicks = 0;
    DataSend(BuildFrame("HC,W," + digits, EOT), true);
    waitWhileStatus(StatusWritePending);
    return m_Status == StatusDone;
}

// Starts an erase, then repeats the check command until the instrument reports the end. The number
// of polls has no limit here: the loop ends with completion or with a check that fails.
bool uclLmif::dataClear(const QByteArray& start, const QByteArray& check) {
    m_OpResult = true;
    m_Cancel = false;
    AddLog(modMain::LoadResText(5556));
    m_Status = StatusWritePending;
    DataSend(BuildFrame(start, EOT), true);
    waitWhileStatus(StatusWritePending);
    m_OpResult = m_Status == StatusDone;
    if (m_OpResult) {
        // Reset before the first poll, since a value left true by an earlier erase would end this
        // one at once.
        m_CommandDone = false;
        for (;;) {
            if (modMain::ClearPollDelay > 0) waitTicks(modMain::ClearPollDelay);
            m_Status = StatusWritePending;
            DataSend(BuildFrame(check, EOT), true);
            waitWhileStatus(StatusWritePending);
            // An accepted check does not mean that the erase is finished. onControl accepts it
            // under whatever status it bears and sets m_CommandDone only for ACK, so Done with the
            // flag still false leads to another poll.
            if (m_Status != StatusDone) {
                m_OpResult = false;
                break;
            }
            if (m_CommandDone) {
                m_OpResult = true;
                break;
            }
        }
    }
    AddLog(modMain::LoadResText(m_OpResult ? 5557 : 5558));
    return m_OpResult;
}

bool uclLmif::BodyDataClear() {
    return dataClear("XC,W,", "XC,C,");
}

bool uclLmif::PowerDataClear() {
    return dataClear("XY,W,", "XY,C,");
}

// The outcome of the RO command is not looked at: the links are closed and the state is reset even
// if no reply came, and the result is true.
bool uclLmif::BodyPowerOff() {
    m_OpResult = true;
    m_Cancel = false;
    AddLog(modMain::LoadResText(5506));
    m_Status = StatusWritePending;
    DataSend(BuildFrame("RO,W,", EOT), true);
    waitWhileStatus(StatusWritePending);
    if (mscComm->isOpen()) mscComm->setOpen(false);
    ZqIrDA1->setOpen(false);
    waitTicks(50);
    setLinkState(LinkNone);
    m_Status = StatusIdle;
    // Starts the away count for an instrument just switched off. onReadings sets it back to zero
    // when an RC,R reply finds an instrument again.
    m_AwayTicksLeft = kAwayAfterPowerOffTicks;
    // Only the infrared link is opened again here, and only when serial communication is not
    // selected; the serial port stays closed.
    if (!m_SerialComm) ZqIrDA1->setOpen(true);
    AddLog(modMain::LoadResText(5507));
    return true;
}
