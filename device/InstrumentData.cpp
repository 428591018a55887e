#include "device/InstrumentData.h"

#include "core/clsInstrument.h"
#include "device/uclLmif.h"

namespace InstrumentData {

bool Held(const uclLmif& device, const clsInstrument& instrument) {
    return device.Status() != 0 && instrument.CommFlags();
}

bool MayUpdate(const uclLmif& device, const clsInstrument& instrument) {
    return device.Connected() && Held(device, instrument);
}

}  // namespace InstrumentData
