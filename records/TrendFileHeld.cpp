/*
 * Turns the counts and flags of one trend file reading into a single verdict, and the verdict into
 * the text shown to the person. held() decides by the order of its tests, and TrendFileNote builds
 * on its result.
 */
#include "records/TrendFileHeld.h"

#include "core/modMain.h"

namespace records {

TrendFileHeld TrendFileReading::held() const {
    // Damage is tested before the counts, so a damaged file is not reported as merely shorter or
    // longer.
    if (read && damaged) return TrendFileHeld::Damaged;
    if (stored > 0 && (!read || records == 0)) return TrendFileHeld::Unread;
    if (!read) return TrendFileHeld::AsStored;  // a log without samples never had a file
    if (records < stored) return TrendFileHeld::Fewer;
    if (records > stored) return TrendFileHeld::More;
    return whole ? TrendFileHeld::AsStored : TrendFileHeld::NotWhole;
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
            // The default shown of -1 means no limit was noted, so the wording without a shown
            // count is used.
            if (reading.shown >= 0 && reading.shown < reading.records)
                return modMain::LoadResText(5960, reading.records, reading.stored, reading.shown);
            return modMain::LoadResText(5809, reading.records, reading.stored);
        case TrendFileHeld::NotWhole:
            return modMain::LoadResText(5961);
        case TrendFileHeld::AsStored:
            break;
    }
    return QString();
}

}  // namespace records
