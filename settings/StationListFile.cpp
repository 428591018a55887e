#include "settings/StationListFile.h"

#include "core/modMain.h"
#include "platform/CodePage.h"

namespace StationListFile {

QByteArray Format(const QStringList& names) {
    const platform::CodePage page = platform::instrumentCodePage();
    QByteArray out;
    for (int r = 0; r < names.size(); ++r) {
        out += QByteArray::number(r + 1);
        out += ',';
        out += platform::encode(names[r], page);
        out += "\r\n";
    }
    return out;
}

namespace {

// The lines of the file: each ends at CR LF, CR or LF; a last line without an end counts too.
QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines << bytes.mid(start, i - start);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines << bytes.mid(start);
    return lines;
}

}  // namespace

ReadResult Parse(const QByteArray& bytes) {
    const platform::CodePage page = platform::instrumentCodePage();
    ReadResult result;
    const QList<QByteArray> lines = splitLines(bytes);
    for (int n = 0; n < lines.size() && n < kStations; ++n) {
        const QString line = platform::decode(lines[n], page);
        QStringList fields;
        QString field;
        for (const QChar c : line) {
            if (c == QLatin1Char(',') || c == QLatin1Char('\t')) {
                if (!field.isEmpty()) fields << field;
                field.clear();
            } else {
                field += c;
            }
        }
        if (!field.isEmpty()) fields << field;
        // A name is read whatever it holds (a comma of joined fields, a byte with no character in
        // the code page read as "?"): the station list judges it and shows it red.
        if (fields.size() > kMaxFields) {
            result.names.clear();
            result.badLine = n + 1;
            return result;
        }
        result.names << (fields.size() < 2 ? QString() : fields.mid(1).join(QLatin1Char(',')));
    }
    return result;
}

bool IsValidStationName(const QString& name) {
    return name.size() <= kNameWidth && modMain::IsValidIdText(name);
}

}  // namespace StationListFile
