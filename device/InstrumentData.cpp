/*
 * Decides whether an instrument's data may be shown or acted on, from the link state, the settings
 * model and a fresh identity answer. ReadOnLink narrows Held to a live link, and the text from
 * SerialNoShown is what InstrumentOnLink compares with the new answer.
 */
#include "device/InstrumentData.h"

#include "core/clsInstrument.h"
#include "device/uclLmif.h"
#include "platform/VbFormat.h"

namespace InstrumentData {

bool Held(const uclLmif& device, const clsInstrument& instrument) {
    return device.Status() != 0 && instrument.CommFlags();
}

bool ReadOnLink(const uclLmif& device, const clsInstrument& instrument) {
    return device.Connected() && Held(device, instrument);
}

QString SerialNoShown(const clsInstrument& instrument, const std::optional<QString>& serialNoAsRead) {
    return platform::trimBlanks(instrument.Change_SerialNo() && serialNoAsRead ? *serialNoAsRead
                                                                               : instrument.SerialNo());
}

OnLink InstrumentOnLink(uclLmif& device, const QString& serialNoShown, Asked asked) {
    OnLink on;
    QString answered;
    if (!device.GetSerialNo(&answered)) return on;
    on.serialNo = platform::trimBlanks(answered);
    on.answer = on.serialNo == platform::trimBlanks(serialNoShown) ? OnLink::Shown : OnLink::Another;
    if (asked == Asked::SerialNo || on.answer != OnLink::Shown) return on;
    QString userId, stationId;
    // A fresh OnLink drops the serial number already matched, so the caller sees NotRead and never
    // a half-read identity.
    if (!device.GetIds(&userId, &stationId)) return OnLink{};
    on.userId = platform::trimBlanks(userId);
    on.stationId = platform::trimBlanks(stationId);
    return on;
}

// Keeps a reference, so the device must outlive this object.
LinkAsked::LinkAsked(const uclLmif& device) : m_device(device), m_generation(device.LinkGeneration()) {}

bool LinkAsked::Changed() const {
    return m_device.LinkGeneration() != m_generation;
}

}  // namespace InstrumentData
