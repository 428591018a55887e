#include "print/PrintTexts.h"

#include "core/IGasListInfo.h"
#include "core/modGasCommon.h"
#include "platform/VbFormat.h"
#include "records/LogHeader.h"

namespace PrintTexts {

namespace {

// The gas table of a log header as the caption routine reads it.
class HeaderGasList final : public IGasListInfo {
public:
    explicit HeaderGasList(const records::LogHeader& header) : m_header(header) {}
    QVariant GasListInfo(int gas, int field) const override {
        return records::GasListInfoValue(m_header, gas, field);
    }

private:
    const records::LogHeader& m_header;
};

}  // namespace

QString generalDate(platform::OleDate date) {
    return platform::formatDate(date, QStringLiteral("General Date"));
}

QString gasCaption(const records::LogHeader& header, int slot) {
    const HeaderGasList gases(header);
    return modGasCommon::GasCaption(&gases, qint16(slot));
}

QString withUnit(const QString& text, const QString& unit) {
    return platform::isNumeric(text) ? text + QLatin1Char(' ') + unit : text;
}

QString limitedText(const records::GasRecord& gas, float value) {
    return withUnit(modGasCommon::TextOrOver(modGasCommon::GasValueText(value, gas.Point), gas.Full),
                    gas.Unit);
}

QString readingText(const records::GasRecord& gas, float value) {
    return gas.Enable ? limitedText(gas, value) : QStringLiteral("-----");
}

}  // namespace PrintTexts
