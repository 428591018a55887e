#pragma once
// The text of a printed PDF file as pdftotext lays it out, every run of white space made one blank, so a
// test reads what reached the page without depending on column positions or line breaks.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/support/ProcessWait.h"

inline QString pdfText(const QString& file) {
    return QString::fromUtf8(testsupport::runTied("pdftotext", {"-layout", file, "-"}).out).simplified();
}

// The value columns of a printed graph: each word that heads a column of at least two numbers
// right-aligned with it below it (a series' name over its scale), with those numbers from the top.
inline std::map<QString, QStringList> pdfColumns(const QString& file) {
    struct Word {
        QString text;
        double right, top, bottom;
    };
    std::vector<Word> words;
    static const QRegularExpression word(
        R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">([^<]*)</word>)re");
    for (const auto& m : word.globalMatch(
             QString::fromUtf8(testsupport::runTied("pdftotext", {"-bbox", file, "-"}).out)))
        words.push_back(
            {m.captured(4), m.captured(2).toDouble(), m.captured(1).toDouble(), m.captured(3).toDouble()});
    auto isNumber = [](const QString& t) {
        bool ok = false;
        t.toDouble(&ok);
        return ok;
    };
    std::map<QString, QStringList> columns;
    for (const Word& head : words) {
        if (isNumber(head.text)) continue;
        std::vector<const Word*> below;
        for (const Word& w : words)
            if (isNumber(w.text) && w.top > head.bottom && std::abs(w.right - head.right) < 0.5)
                below.push_back(&w);
        if (below.size() < 2) continue;
        std::sort(below.begin(), below.end(), [](const Word* a, const Word* b) { return a->top < b->top; });
        QStringList& column = columns[head.text];
        for (const Word* w : below) column << w->text;
    }
    return columns;
}
