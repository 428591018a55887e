#pragma once
// Text in the instrument's 8-bit code pages: CP1252, or CP932 when the interface is Japanese.

#include <QByteArray>
#include <QString>

namespace platform {

enum class CodePage { Cp1252, Cp932 };

QString decode(const QByteArray& bytes, CodePage page);
QByteArray encode(const QString& text, CodePage page);

// The code page of instrument and memory-image text for the interface language in use.
CodePage instrumentCodePage();

}  // namespace platform
