/*
 * Compares, copies and describes the settings of two instrument models through one table, whose
 * entries hold small functions bound to the model's getters, setters and flags. Of and NotHeldBy
 * keep only positions in that table, next to a full copy of the edited model, and ApplyTo and
 * Describe later go back to the table with those positions. Unedited and TakeWritten walk the
 * whole table instead. Copies go through the model's setters, so the receiving model ends up
 * flagged as well as changed.
 */
#include "core/PendingEdits.h"

#include <functional>
#include <type_traits>

#include "core/modGasCommon.h"
#include "core/modMain.h"

namespace {

// The model itself has 256 slots. Names 128 to 255 get no table entry, so an edit there is not
// carried, described or undone by this class.
constexpr int kStations = 128;  // the names the instrument keeps
constexpr int kEditText = 5825;

// One setting of the model: its name for the person, whether it is flagged, whether two models
// hold the same value, that value as the person reads it, and the copy of it from one model to
// another through the setter, which flags it there.
struct Setting {
    // Takes a model because a set point's caption is built from the gas in that slot; scalar
    // settings and station names ignore the argument.
    std::function<QString(const clsInstrument&)> name;
    std::function<bool(const clsInstrument&)> flagged;
    std::function<bool(const clsInstrument&, const clsInstrument&)> same;
    std::function<QString(const clsInstrument&)> shown;
    std::function<void(const clsInstrument&, clsInstrument&)> copy;
};

// The branch must be chosen at compile time: QString::number has no overload for a QString, so an
// ordinary if would not compile for the text settings.
template <typename T>
QString valueText(const T& value) {
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else
        return QString::number(value);
}

// T and S are deduced separately because a text getter returns QString while its setter takes
// const QString&. The caption is looked up when asked for, not when the table is built.
template <typename T, typename S>
Setting scalar(int nameText, T (clsInstrument::*get)() const, void (clsInstrument::*set)(S),
               bool (clsInstrument::*flag)() const) {
    return {[nameText](const clsInstrument&) { return modMain::LoadResText(nameText); },
            [flag](const clsInstrument& i) { return (i.*flag)(); },
            [get](const clsInstrument& a, const clsInstrument& b) { return (a.*get)() == (b.*get)(); },
            [get](const clsInstrument& i) { return valueText((i.*get)()); },
            [get, set](const clsInstrument& from, clsInstrument& to) { (to.*set)((from.*get)()); }};
}

// A set point of a gas, shown in the gas's decimals.
Setting setPoint(int gas, int nameText, float (clsInstrument::*get)(int) const,
                 void (clsInstrument::*set)(int, float), bool (clsInstrument::*flag)(int) const) {
    return {
        [gas, nameText](const clsInstrument& i) {
            return modGasCommon::GasCaption(i, qint16(gas)) + QLatin1Char(' ') +
                   modMain::LoadResText(nameText);
        },
        [gas, flag](const clsInstrument& i) { return (i.*flag)(gas); },
        [gas, get](const clsInstrument& a, const clsInstrument& b) { return (a.*get)(gas) == (b.*get)(gas); },
        [gas, get](const clsInstrument& i) {
            // Decimals come from the model being shown, so Describe formats the edited value with
            // the edited model's decimals and the held value with the instrument's.
            return modGasCommon::GasValueText((i.*get)(gas), i.GasPoint(gas));
        },
        [gas, get, set](const clsInstrument& from, clsInstrument& to) { (to.*set)(gas, (from.*get)(gas)); }};
}

// A station name; names read from the instrument keep their trailing blanks, which the person does
// not read.
Setting station(int n) {
    return {
        [n](const clsInstrument&) {
            // Slots count from 0 but people count from 1: n = 2 reads as number 3.
            return modMain::LoadResText(8038) + QLatin1Char(' ') + QString::number(n + 1);
        },
        [n](const clsInstrument& i) { return i.Change_StationList(n); },
        [n](const clsInstrument& a, const clsInstrument& b) { return a.StationList(n) == b.StationList(n); },
        [n](const clsInstrument& i) { return i.StationList(n).trimmed(); },
        [n](const clsInstrument& from, clsInstrument& to) { to.setStationList(n, from.StationList(n)); }};
}

// Built once, on the first call, and unchanged afterwards, which is what lets m_settings hold
// plain positions. The order of the entries is also the order in which edits are applied and
// described.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> table = [] {
        using C = clsInstrument;
        std::vector<Setting> t = {
            scalar(5103, &C::UserID, &C::setUserID, &C::Change_UserID),
            scalar(5104, &C::StationID, &C::setStationID, &C::Change_StationID),
            scalar(5102, &C::SerialNo, &C::setSerialNo, &C::Change_SerialNo),
            scalar(8036, &C::HcMode, &C::setHcMode, &C::Change_HCMode),
            scalar(8004, &C::AlarmMode, &C::setAlarmMode, &C::Change_AlarmMode),
            scalar(8010, &C::DispCalLimit, &C::setDispCalLimit, &C::Change_DispCalLimit),
            scalar(8011, &C::CalCheck, &C::setCalCheck, &C::Change_CalCheck),
            scalar(8009, &C::LogOverWrite, &C::setLogOverWrite, &C::Change_LogOverWrite),
            scalar(8023, &C::LcdBackLight, &C::setLcdBackLight, &C::Change_LcdBackLight),
            scalar(8027, &C::autoBackLight, &C::setautoBackLight, &C::Change_autoBackLight),
            scalar(8028, &C::StelTwaOnOff, &C::setStelTwaOnOff, &C::Change_StelTwaOnOff),
            scalar(8029, &C::BumpTime, &C::setBumpTime, &C::Change_BumpTime),
            scalar(8030, &C::BumpThreshold, &C::setBumpThreshold, &C::Change_BumpThreshold),
            scalar(8032, &C::BumpFailCalTime, &C::setBumpFailCalTime, &C::Change_BumpFailCalTime),
            scalar(8031, &C::BumpFailAfter, &C::setBumpFailAfter, &C::Change_BumpFailAfter),
            scalar(8033, &C::LcBhMode, &C::setLcBhMode, &C::Change_LcBhMode),
            scalar(8034, &C::BhTime, &C::setBhTime, &C::Change_BhTime),
            scalar(8035, &C::LcBuzzer, &C::setLcBuzzer, &C::Change_LcBuzzer),
            scalar(8037, &C::AlarmOnOff, &C::setAlarmOnOff, &C::Change_AlarmOnOff),
            scalar(8022, &C::AlarmO2, &C::setAlarmO2, &C::Change_AlarmO2),
        };
        // Five entries for each gas follow the 20 scalars, so the alarm of gas slot 2 sits at 20 +
        // 2 * 5 + 1 = 31.
        for (int g = 0; g < clsInstrument::kGasSlots; ++g) {
            t.push_back(setPoint(g, 5650, &C::Warning, &C::setWarning, &C::Change_Warn));
            t.push_back(setPoint(g, 5651, &C::Alarm, &C::setAlarm, &C::Change_Alarm));
            t.push_back(setPoint(g, 5654, &C::AutoCalib, &C::setAutoCalib, &C::Change_AutoCal));
            t.push_back(setPoint(g, 5652, &C::Stel, &C::setStel, &C::Change_Stel));
            t.push_back(setPoint(g, 5653, &C::Twa, &C::setTwa, &C::Change_Twa));
        }
        t.push_back(scalar(8007, &C::CalLimit, &C::setCalLimit, &C::Change_CalLimit));
        t.push_back(scalar(5223, &C::Intervals, &C::setIntervals, &C::Change_Interval));
        t.push_back(scalar(8019, &C::AutoZero, &C::setAutoZero, &C::Change_AutoZero));
        t.push_back(scalar(8020, &C::DemandZero, &C::setDemandZero, &C::Change_DemandZero));
        // The station names fill positions 49 to 176, after 20 scalars, 25 set points and 4 more
        // scalars.
        for (int n = 0; n < kStations; ++n) t.push_back(station(n));
        return t;
    }();
    return table;
}

}  // namespace

// Both tests are needed. A flag alone may come from typing the same value again, and a difference
// alone was not marked for the write.
PendingEdits PendingEdits::Of(const clsInstrument& model, const clsInstrument& asRead) {
    PendingEdits edits;
    edits.m_values = model;
    const std::vector<Setting>& table = settings();
    for (int s = 0; s < int(table.size()); ++s)
        if (table[size_t(s)].flagged(model) && !table[size_t(s)].same(model, asRead))
            edits.m_settings.push_back(s);
    return edits;
}

PendingEdits PendingEdits::NotHeldBy(const clsInstrument& read) const {
    PendingEdits edits;
    edits.m_values = m_values;
    const std::vector<Setting>& table = settings();
    for (const int s : m_settings)
        if (!table[size_t(s)].same(m_values, read)) edits.m_settings.push_back(s);
    return edits;
}

// Settings without a flag keep the model's value, and so do those outside the table, flagged or
// not. The result's flags stay as they are in the model.
clsInstrument PendingEdits::Unedited(const clsInstrument& model, const clsInstrument& asRead) {
    clsInstrument unedited = model;
    for (const Setting& setting : settings())
        if (setting.flagged(model)) setting.copy(asRead, unedited);
    return unedited;
}

// Suppose 30 replaces an interval of 10 and the write clears the flag: asRead becomes 30, so a
// later edit back to 10 still counts as a difference in Of. A setting still flagged was not
// written and is left alone.
void PendingEdits::TakeWritten(const clsInstrument& model, clsInstrument& asRead) {
    for (const Setting& setting : settings())
        if (!setting.flagged(model) && !setting.same(model, asRead)) setting.copy(model, asRead);
}

// An interval the model already holds raises no flag, because setIntervals ignores an equal value;
// the other setters in the table flag regardless.
void PendingEdits::ApplyTo(clsInstrument& model) const {
    const std::vector<Setting>& table = settings();
    for (const int s : m_settings) table[size_t(s)].copy(m_values, model);
}

QStringList PendingEdits::Describe(const clsInstrument& instrument) const {
    QStringList lines;
    const std::vector<Setting>& table = settings();
    for (const int s : m_settings) {
        const Setting& setting = table[size_t(s)];
        lines << modMain::LoadResText(kEditText, setting.name(m_values), setting.shown(m_values),
                                      setting.shown(instrument));
    }
    return lines;
}
