#pragma once
// The text of the Data View's "Export": the log shown on the page as comma- or tab-separated lines,
// each ending CR LF, no quoting. Trend logs (interval, bar hole, alarm) come from the page's loaded
// log objects, calibration histories, bump tests and snapshots too; the event logs and the sensor
// history are read from the database. Numbers keep "." and dates "yyyy/mm/dd hh:nn:ss" whatever
// the locale.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <functional>
#include <stdexcept>

#include "platform/SeqNumber.h"

class QIODevice;
class clsInterval;
class clsAlarm;
class clsHistory;
class clsSnapShot;

namespace ExportText {

// A write that did not land whole (full disk, lost share): the export stops where it stands.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One buffered writer over the output: UTF-8 (the system encoding), handed to the device in large
// blocks. A test may make it fail after a number of bytes, as a full disk would.
class Writer {
public:
    explicit Writer(QIODevice& device) : m_device(device) {}
    ~Writer() = default;
    void write(const QString& text);
    // Hands what is buffered to the device; throws WriteError when it does not take it whole.
    void flush();
    // The next write beyond this many bytes fails (negative: never).
    static inline qint64 FailAfterBytesForTesting = -1;

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

// What the export reads: the data kind, the log's Log_Head.SeqNo, the page's log objects (only the
// one of the kind is needed), the database, and the "-DEBUG" switch.
struct Source {
    qint32 kind = 0;
    platform::SeqNumber seqNo = 0;
    clsInterval* interval = nullptr;  // kinds 1 and 9; its merge cursor is used
    const clsAlarm* alarm = nullptr;
    const clsHistory* history = nullptr;
    const clsSnapShot* snapShot = nullptr;
    QString databasePath;
    bool debug = false;
};

// The choice of the save dialog's entry: value and unit in separate cells; the combustible gas
// converted to %LEL.
struct Variant {
    bool unitColumns = false;
    bool lel = false;
};

// The export text. With an output writer, kinds 1 and 9 write their lines into it as they go and
// return an empty text; every other kind returns its whole text and writes nothing. `yield` is called
// every few milliseconds of a long interval-trend export. Throws platform::DatabaseError when the
// database cannot be read (or lacks the head row or the sensor table), WriteError from the writer.
QString MakeExportText(const Source& source, QChar separator, Variant variant, Writer* out,
                       const std::function<void()>& yield = {});

// The first line of a kind's export ("ZD-4410 Data Sample (...)"); empty for a kind without one.
QString TitleLine(qint32 kind);

}  // namespace ExportText
