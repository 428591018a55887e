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
    // with False. Damage the walk passes over is named in FailLine, one line per lost log: bytes other
    // than FFh where a mark should begin a header, section or trailer, and a section or trailer with
    // no log open (save before the first header of a ring written round, which may continue a log
    // the instrument wrote over); a header dated with bytes that form no date (stored as 1900-01-01)
    // is named too. Lets the message loop run every few milliseconds of work.
    bool ReadBinaryLog(const QString& fpath) override;

    // How much work runs between two turns of the message loop.
    static constexpr int kYieldEveryMs = 8;

private:
    class Walk;
    void yieldNow(QElapsedTimer& sinceYield);
    void dropDamagedLog(clsInterval& log, bool madeItsTrendFile, const char* why);
    void refuseLog(clsInterval& log);
    bool m_reading = false;
    bool m_refused = false;  // a log of this walk was refused its trend file
};
