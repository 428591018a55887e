#pragma once
// The text of a printed PDF file as pdftotext lays it out, every run of white space made one blank, so a
// test reads what reached the page without depending on column positions or line breaks.

#include <QString>

#include "tests/support/ProcessWait.h"

inline QString pdfText(const QString& file) {
    return QString::fromUtf8(testsupport::runTied("pdftotext", {"-layout", file, "-"}).out).simplified();
}
