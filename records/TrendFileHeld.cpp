#include "records/TrendFileHeld.h"

#include "core/modMain.h"

namespace records {

TrendFileHeld TrendFileReading::held() const {
    if (read && damaged) return TrendFileHeld::Damaged;
    if (stored > 0 && (!read || records == 0)) return TrendFileHeld::Unread;
    if (!read) return TrendFileHeld::AsStored;  // a log without samples never had a file
    if (records < stored) return TrendFileHeld::Fewer;
    if (records > stored) return TrendFileHeld::More;
    return TrendFileHeld::AsStored;
}

QString TrendFileNote(const TrendFileReading& reading) {
    switch (reading.held()) {
        case TrendFileHeld::Unread:
            return modMain::LoadResText(5798);
        case TrendFileHeld::Damaged:
            return modMain::LoadResText(5165);
        case TrendFileHeld::Fewer:
            return modMain::LoadResText(5808, reading.records, reading.stored);
        case TrendFileHeld::More:
            return modMain::LoadResText(5809, reading.records, reading.stored);
        case TrendFileHeld::AsStored:
            break;
    }
    return QString();
}

}  // namespace records
