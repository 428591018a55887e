#pragma once
// Another instrument that may take the place of the one read behind a port that stays: its own
// serial number, IDs and memory. Its power events (which name no instrument) and its logs differ
// from those of every image of EveryKindImage.h, so anything of it stored under the first shows.

#include <QByteArray>

#include "tests/download/EveryKindImage.h"
#include "tests/support/simulator/InstrumentSimulator.h"

namespace otherinstrument {

inline constexpr const char* kSerialNo = "SIM0002";

inline QByteArray image() {
    using namespace testimage;
    MemoryImageBuilder b;
    for (int p = 0; p < 5; ++p)
        b.placePowerEvent(p, {quint16(p + 1), RawDate::of(2025, 9, 1 + p, 7, 30, 0), quint8(p % 2)});
    for (int p = 0; p < 2; ++p) {
        EventLog log = everykind::eventPage(p);
        log.header.serialNo = "SN-B";
        log.header.date = RawDate::of(2025, 9, 10 + p, 9, 0, 0);
        b.placeAlarmEventPage(p, log);
    }
    SnapshotLog snapshot = everykind::snapshotPage(0);
    snapshot.header.serialNo = "SN-B";
    snapshot.header.date = RawDate::of(2025, 9, 12, 11, 0, 0);
    b.placeSnapshotPage(0, snapshot);
    return b.image();
}

// The other instrument as it waits beside the port.
inline zdsim::InstrumentSimulator::Docked docked() {
    return {QByteArray(kSerialNo).leftJustified(20, ' '), QByteArray("USERB").leftJustified(16, ' '),
            QByteArray("STATION-B").leftJustified(16, ' '), image()};
}

}  // namespace otherinstrument
