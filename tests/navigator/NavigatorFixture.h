#pragma once
// What the navigator fixtures share: the records tests' data location with a fresh log database
// (tests/records/RecordsTestBase.h), the import of every kind a memory image holds as a download
// stores them, and readable texts in failure messages.

#include <QString>

#include <memory>
#include <ostream>

#include "core/clsInstrument.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

namespace navtest {

inline QString dashes(int n) {
    return QString(n, QLatin1Char('-'));
}

template <class Collection, class Store>
void storeEach(const QString& path, const std::shared_ptr<clsInstrument>& instrument, Store store) {
    Collection logs;
    logs.ReadBinaryLog(path);
    for (int i = 1; i <= logs.Count(); ++i) {
        const auto log = logs.Item(i);
        log->setInstrument(instrument);
        store(*log);
    }
}

// Every kind of the memory image file stored into the database at modMain::DatabasePath, as a
// download from that instrument stores them.
inline void storeEveryKind(const QString& path, const std::shared_ptr<clsInstrument>& instrument) {
    storeEach<clsIntervals>(path, instrument, [](clsInterval& l) { l.Update(); });
    storeEach<clsSnapShots>(path, instrument, [](clsSnapShot& l) { l.Update(); });
    storeEach<clsAlarms>(path, instrument, [](clsAlarm& l) { l.Update(); });
    storeEach<clsHistorys>(path, instrument, [](clsHistory& l) { l.HistoryUpdate(); });
    clsAlarmEvents alarms;
    alarms.ReadBinaryLog(path);
    alarms.UpdateAll(instrument);
    clsTroubleEvents troubles;
    troubles.ReadBinaryLog(path);
    troubles.UpdateAll(instrument);
    clsPowerEvents powers;
    powers.ReadBinaryLog(path);
    powers.UpdateAll(instrument);
}

}  // namespace navtest

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
