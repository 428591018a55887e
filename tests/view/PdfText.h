#pragma once
// The text of a printed PDF file as pdftotext lays it out, every run of white space made one blank, so a
// test reads what reached the page without depending on column positions or line breaks.

#include <QProcess>
#include <QString>

inline QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}
