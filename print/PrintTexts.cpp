#include "print/PrintTexts.h"

#include "core/modGasCommon.h"
#include "platform/VbFormat.h"
#include "records/LogHeader.h"

namespace PrintTexts {

QString generalDate(platform::OleDate date) {
    return platform::formatDate(date, QStringLiteral("General Date"));
}

QString gasCaption(const records::LogHeader& header, int slot) {
    const records::HeaderGasList gases(header);
    return modGasCommon::GasCaption(&gases, qint16(slot));
}

QString limitedText(const records::GasRecord& gas, float value) {
    return modGasCommon::WithUnit(
        modGasCommon::TextOrOver(modGasCommon::GasValueText(value, gas.Point), gas.Full), gas.Unit);
}

QString readingText(const records::GasRecord& gas, float value) {
    return gas.Enable ? limitedText(gas, value) : QStringLiteral("-----");
}

}  // namespace PrintTexts
