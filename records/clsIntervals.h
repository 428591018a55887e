#pragma once
// The interval-trend and bar-hole logs of one memory image: ReadBinaryLog walks the interval ring page
// by page through headers, data sections and trailers, makes one clsInterval per header and writes the
// samples into each log's trend file.

#include <QElapsedTimer>
#include <QString>

#include "records/LogCollection.h"
#include "records/clsInterval.h"

class clsIntervals : public records::LogCollection<clsInterval> {
public:
    // True when the walk ended normally; False when the ring holds nothing, the image cannot be read or
    // a log runs over the bytes of its page (its log is marked Error when its header was cut; the logs
    // before are kept). A log whose samples or events fall past 9999-12-31 is damaged: the walk ends
    // with False, the log is marked Error, its trend file (when this walk made it and no other log
    // shares it) removed and a line put in FailLine. A log whose trend file another stored log owns
    // is marked Error, its records passed over and a line put in FailLine; the walk goes on and ends
    // with False. Lets the message loop run every few milliseconds of work.
    bool ReadBinaryLog(const QString& fpath) override;

    // How much work runs between two turns of the message loop.
    static constexpr int kYieldEveryMs = 8;

private:
    void yieldNow(QElapsedTimer& sinceYield);
    void dropDamagedLog(clsInterval& log, bool madeItsTrendFile, const char* why);
    void refuseLog(clsInterval& log);
    bool m_reading = false;
    bool m_refused = false;  // a log of this walk was refused its trend file
};
