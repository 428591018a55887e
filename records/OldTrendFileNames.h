#pragma once
// Trend files written before log names were escaped in file names carry their old name, in which
// "/", "\", "*" and control characters all became "_" (a leading "." too) and "%" stayed as it was:
// two logs could share one file that way, and one log's old name can be another log's present name
// ("..._A%2A1.Dat" is the old name of "..._A%2A1" and the present name of "..._A*1"). When the data
// location opens, each such file takes its log's present name, so the log finds its samples again.
// A file stays where it is, named in the trace, when another stored log owns that name today or when
// more than one stored log could claim it: its readings cannot be told apart, and giving them to
// either log would show one instrument's readings as another's. No log reads such a file as its own,
// writes it, or makes its own present file while another log claims its old one, which would leave
// that file to the other log alone (records::TrendFileOfAnotherLog).

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"

namespace platform {
class Database;
}

namespace records {

// The trend file of a log of kind `types` (Log_Head.Types): modTrendFile::TrendFilePath of its Names,
// but a bar-hole measurement, whose Names is made as an interval trend's ("iv", its start, its serial
// number), has "bh" in the place of that "iv": the two kinds begun in the same second by one
// instrument keep a file each, as two instruments do. Its "iv" file is its old-named one.
QString TrendFilePath(const QString& dataFolder, const QString& folderId, const QString& names, int types);

// The file name (with ".Dat") a log's trend file had under the old naming.
QString OldTrendFileName(const QString& names);
// The path of the file a log's trend file had before: of a bar-hole measurement, its "iv" file; of any
// other kind, its file under the old naming beside its present one. Empty when the log has no present
// path.
QString OldTrendFilePath(const QString& dataFolder, const QString& folderId, const QString& names, int types);

// What a trend log's file is named from: its month folder and its name, both made from its start.
struct TrendLogName {
    platform::OleDate dates = 0;
    QString folderId;
    QString names;
    int types = 0;  // Log_Head.Types
};

// A stored trend log that claims a trend file.
struct TrendFileClaim {
    platform::SeqNumber seqNo = 0;
    QString names;
    bool byOldName = false;  // the file is its old-named one and its present file is missing
};

// The stored trend logs (interval, alarm, bar-hole) started at dates that claim the trend file at path
// under dataFolder: each whose present path it is, and each whose old-named file it is while its present
// file is missing, as that file may hold its readings. Paths are compared, not names. A log's name and
// month folder are made from its start, so only logs started in the same second can name one file: the
// log whose file it is tells dates. Throws on database errors.
std::vector<TrendFileClaim> TrendFileClaims(platform::Database& db, const QString& dataFolder,
                                            platform::OleDate dates, const QString& path);

// The stored trend logs of some starts, read once for many logs (a deletion's): the claims on their
// files without a query per claim. Each start holds the trend logs started in that second.
class TrendLogsByStart {
public:
    // The trend logs started at those dates (in the same second), one indexed query per date;
    // `eachStart` is called for each date given (a long reading may tell its progress). Throws on
    // database errors.
    static TrendLogsByStart Read(platform::Database& db, const std::vector<platform::OleDate>& starts,
                                 const std::function<void()>& eachStart = {});

    // TrendFileClaims among the logs read.
    std::vector<TrendFileClaim> Claims(const QString& dataFolder, platform::OleDate dates,
                                       const QString& path) const;

private:
    struct Log {
        platform::SeqNumber seqNo = 0;
        QString folderId, names;
        int types = 0;
    };
    std::map<platform::OleDate, std::vector<Log>> m_byStart;
};

// OwnTrendFile and OldTrendFileToDelete among logs read before (TrendLogsByStart::Read with the
// log's start among the dates).
QString OwnTrendFile(const TrendLogsByStart& logs, const QString& dataFolder, platform::SeqNumber seqNo,
                     const TrendLogName& log);
QString OldTrendFileToDelete(const TrendLogsByStart& logs, const QString& dataFolder,
                             platform::SeqNumber seqNo, const TrendLogName& log);

// The trend file of stored log seqNo, to read its samples from or to delete with it: its present path,
// or an empty text (traced) when that file is another stored log's old-named file, whose readings it
// may hold instead. Throws on database errors.
QString OwnTrendFile(platform::Database& db, const QString& dataFolder, platform::SeqNumber seqNo,
                     const TrendLogName& log);

// The old-named file to delete with stored log seqNo besides its own (OwnTrendFile): while its present
// file is missing, the file its old name names, which may hold its readings, unless another stored log
// claims it by its old name too. A log whose present name it is has no part in it, as it is the
// old-named log's. Empty when there is none. Throws on database errors.
QString OldTrendFileToDelete(platform::Database& db, const QString& dataFolder, platform::SeqNumber seqNo,
                             const TrendLogName& log);

// Renames the old-named trend files of the trend logs stored in the database to their present names;
// a file whose present name is there already is left alone, and a file more than one log could own
// is left alone and traced. A file that cannot take its present name for another cause is told in
// notRenamed, when given: a line naming both names and the system's cause. Returns how many were
// renamed. Throws on database errors.
int RenameOldTrendFiles(const QString& databasePath, const QString& dataFolder,
                        QStringList* notRenamed = nullptr);

}  // namespace records
