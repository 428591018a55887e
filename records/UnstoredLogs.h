#pragma once
// The logs an import found in the memory image and left unstored, each with what the person must be
// told of it: its kind, the instrument's serial number, when it began, why it was not stored and
// where in the log memory it lies. A walk adds a log here where it decides not to store it; the
// download shows each on the screen. The lines of FailLine still name every place for the serial log.

#include <QString>

#include <vector>

#include "platform/OleDate.h"
#include "records/Damage.h"
#include "records/LogHeader.h"

namespace records {

enum class UnstoredWhy {
    EndCutOff,       // its recording stopped without its end and runs into the log it wrote over
    EndUntold,       // where it ends cannot be told: the log memory's witnesses disagree on it
    Damaged,         // damaged bytes in it
    FileTaken,       // its trend file belongs to another stored log
    FileNotWritten,  // its trend file could not be made, written or synced (the import names why)
    DatabaseFailed,  // the database could not take it (the import names the database and the cause)
};

struct UnstoredLog {
    int kind = 0;  // LogType
    QString serialNo;
    platform::OleDate start = platform::kBadDate;
    UnstoredWhy why = UnstoredWhy::Damaged;
    qint64 place = -1;  // image address of its header, -1 when unknown

    static UnstoredLog Of(int kind, const LogHeader& header, UnstoredWhy why, qint64 place = -1) {
        return UnstoredLog{kind, header.SerialNo, header.Dates, why, place};
    }
    // Recorded without its end: the instrument's next log shows where it ended.
    bool endUntold() const { return why == UnstoredWhy::EndCutOff || why == UnstoredWhy::EndUntold; }
};

using UnstoredLogs = std::vector<UnstoredLog>;

// A stored log whose samples were incomplete on the disk (a power cut before they reached it), or whose
// row held less than the instrument holds (stored while the log was open, or cut short by a read), and
// that a sound read wrote again from the instrument: which log, as the person is told.
struct RewrittenLog {
    int kind = 0;  // LogType
    QString serialNo;
    platform::OleDate start = platform::kBadDate;
    bool rowReplaced = false;  // its row, summary and events too, not only its samples
};

// How a FailLine line ends that names a log refused its trend file.
inline constexpr const char* kTrendFileOfAnotherLog = "not stored: its trend file belongs to another log";

// True when a line of FailLine names damage. The lines that name a log kept because its end cannot
// be told, the places that dispute it, and a log refused its trend file name none: the memory there
// is as the instrument wrote it.
inline bool NamesDamage(const QString& failLine) {
    for (const char* sound : {kNewestEndUnknown, kLogEndUntold, kSeamDisputed, kTrendFileOfAnotherLog})
        if (failLine.contains(QLatin1String(sound))) return false;
    return true;
}

}  // namespace records
