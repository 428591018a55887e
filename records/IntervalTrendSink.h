#pragma once
// Where the interval walk stores what it reads: the trend file of each log's data sections. The walk
// parses; the sink opens, writes and closes the files, each written whole by one log, keeps a file
// that another stored log owns, or another log of this walk writes, from being written over (that
// log's records are passed over, the log refused; one of the same head row is passed as stored), and
// takes away a file a log made when the log is not stored. A stored copy's file is written again beside
// it, for the log's store to put in its place. A file that cannot be made or written fails here,
// as a modTrendFile::TrendFileError that the import names.

#include <QHash>
#include <QString>

#include <functional>

#include "core/modTrendFile.h"

class clsInterval;

namespace records {

class DatabaseOnce;

class IntervalTrendSink {
public:
    // `refuse` is told of a log whose trend file belongs to another stored log; `db` is the import's
    // one connection, for the files' owners.
    IntervalTrendSink(std::function<void(clsInterval&)> refuse, DatabaseOnce& db)
        : m_refuse(std::move(refuse)), m_db(db) {}

    // The log's trend file, open for its data sections from here until close (once a log: a second
    // section writes on). Throws TrendFileError when it cannot be made or opened.
    void open(clsInterval& log);
    // False while the open log's records are passed over: its file is another stored log's, or its
    // own as a read before stored it.
    bool writing() const { return m_open && !passing(); }
    modTrendFile::TrendFileWriter& file() { return m_file; }
    // Throws TrendFileError when what was written cannot be flushed.
    void close();

    // The log will not be stored: what it wrote is not put in place and, where this walk made its file
    // already and `takeAway` allows (no other log shares its name), that file is taken away.
    void drop(clsInterval& log, bool takeAway);
    // Writing the log's file failed: the file is closed without writing what the cache holds and,
    // where this walk made it, taken away.
    void fail(clsInterval* log);
    // True when this walk made the log's file.
    bool made(const clsInterval& log) const;

private:
    bool passing() const { return m_barred || m_storedAlready; }

    std::function<void(clsInterval&)> m_refuse;
    DatabaseOnce& m_db;
    modTrendFile::TrendFileWriter m_file;
    bool m_open = false;
    bool m_barred = false;
    bool m_storedAlready = false;
    // The open log, where it writes again the file of a stored copy: one stored without its summary,
    // or one whose file is not whole. Its file waits beside the stored one for the log's store.
    clsInterval* m_rewriting = nullptr;
    bool m_rewritingUnclosed = false;
    // The trend files this walk writes, each with the one log that writes it: no other log of the walk
    // writes it, and a dropped log's file that it made is taken away again, as nothing will read it.
    QHash<QString, clsInterval*> m_writers;
};

}  // namespace records
