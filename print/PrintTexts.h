#pragma once
// The value texts the printed reports share: dates, gas captions and readings with their unit.

#include <QString>

#include "platform/OleDate.h"

namespace platform {
class RecordSet;
}
namespace records {
struct GasRecord;
struct LogHeader;
}  // namespace records

namespace PrintTexts {

// The date in the "General Date" form; "*****" for the bad-date marker.
QString generalDate(platform::OleDate date);
// A date column of a stored row so: nothing for a null, as the Data View's table shows it.
QString storedDate(const platform::RecordSet& rs, int row, const QString& column);
// "CO(500ppm)", or "----(---)" for a slot without a gas.
QString gasCaption(const records::LogHeader& header, int slot);
// A reading of an enabled gas: its display text limited by the full scale ("OVER" outside 0 to
// the full scale), with a blank and the unit when it is a number; "-----" for a disabled gas.
QString readingText(const records::GasRecord& gas, float value);
// As readingText without the enabled test.
QString limitedText(const records::GasRecord& gas, float value);

}  // namespace PrintTexts
