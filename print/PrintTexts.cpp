/*
 * Turns dates, gas captions and readings into printed strings. storedDate ends in generalDate and
 * readingText in limitedText, so each pair formats alike.
 */
#include "print/PrintTexts.h"

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"
#include "records/LogHeader.h"

namespace PrintTexts {

QString generalDate(platform::OleDate date) {
    return modMain::DateText(date, QStringLiteral("General Date"));
}

QString storedDate(const platform::RecordSet& rs, int row, const QString& column) {
    // The null test comes before the conversion, so an empty column prints as nothing, not as some
    // date.
    return rs.isNull(row, column) ? QString() : generalDate(rs.toDate(row, column));
}

QString gasCaption(const records::LogHeader& header, int slot) {
    const records::HeaderGasList gases(header);
    return modGasCommon::GasCaption(&gases, qint16(slot));
}

QString limitedText(const records::GasRecord& gas, float value) {
    return modGasCommon::WithUnit(modGasCommon::ReadingText(value, gas.Point, gas.Full), gas.Unit);
}

QString readingText(const records::GasRecord& gas, float value) {
    return gas.Enable ? limitedText(gas, value) : QStringLiteral("-----");
}

}  // namespace PrintTexts
