#pragma once
// Whether the samples a trend log's view loaded from its trend file are what its row stored: the file
// read, no damaged record in it, and as many whole records as the row counts. A log whose file is
// missing, damaged, cut or longer than its row is told so wherever it is shown (on the screen, in the
// export and on paper) in one wording, as a person reading any of them must know the samples are not
// the log's whole record.

#include <QString>

namespace records {

enum class TrendFileHeld {
    AsStored,  // every record the row counts, and no more
    Unread,    // the row counts records, and the file gave none: missing, unreadable or empty
    Damaged,   // a damaged record ended the read: the samples before it are shown
    Fewer,     // fewer whole records than the row counts
    More,      // more records than the row counts
    NotWhole,  // as many readable records as the row counts, yet not the log's (records::TrendFileWhole)
};

struct TrendFileReading {
    bool read = false;     // the file could be opened
    bool damaged = false;  // a damaged record ended the read
    qint64 records = 0;    // whole records in the file
    qint64 stored = 0;     // records its row counts
    qint64 shown = -1;     // records the view shows, when it shows fewer than it read
    // The download's own judgement of the file (records::TrendFileWhole): one it would write again is
    // never shown as the log's record without a word.
    bool whole = true;

    TrendFileHeld held() const;
};

// The words that tell the person, empty for a file as stored. No comma or tab: the export writes it as
// one cell.
QString TrendFileNote(const TrendFileReading& reading);

}  // namespace records
