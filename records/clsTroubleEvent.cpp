#include "records/clsTroubleEvent.h"

// Bounds-checks event dates on reading, where a bad index gives 0.0, and caps the event count at
// kIndexedRows.
platform::OleDate clsTroubleEvent::DateTimes(int index) const {
    return index >= 0 && index < kIndexedRows ? m_rows[size_t(index)].Dates : 0.0;
}

void clsTroubleEvent::setDateTimes(int index, platform::OleDate value) {
    setDates(index, value);
}

void clsTroubleEvent::setDataCount(qint32 value) {
    m_dataCount = value < kIndexedRows ? value : kIndexedRows;
}
