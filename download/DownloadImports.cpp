// The import of every log kind from the memory-image file: a fresh collection per kind reads the
// image through the device control, every log found is given the current instrument as the
// instrument holds it (never an edit not yet written) and stores itself, and the information and
// serial logs tell how it went.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/IBinaryLogReader.h"
#include "core/IntervalRing.h"
#include "core/LocationTaken.h"
#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "core/modTrendFile.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "platform/Database.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Hourglass.h"
#include "records/LogBatch.h"
#include "records/LogType.h"
#include "records/UnstoredLogs.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"

namespace {

// Stands between the device control and a collection: the control reports every hand-over as
// done, so the collection's own answer (or its exception) is kept here, and a trend file that could
// not be written with it. A damaged image is not handed on at all.
class ReadProbe : public IBinaryLogReader {
public:
    ReadProbe(IBinaryLogReader& inner, bool imageUsable) : m_inner(inner), m_usable(imageUsable) {}
    bool ReadBinaryLog(const QString& fpath) override {
        try {
            m_ok = m_usable && m_inner.ReadBinaryLog(fpath);
        } catch (const modTrendFile::TrendFileError& e) {
            qCWarning(lcCaught) << "memory image" << fpath << "not read whole:" << e.what();
            m_trendFileFailure = e.failure();
            m_ok = false;
        } catch (...) {
            qCWarning(lcCaught) << "memory image" << fpath << "not read:" << platform::caughtText();
            m_ok = false;
        }
        m_called = true;
        return m_ok;
    }
    bool ok() const { return m_called && m_ok; }
    const std::optional<modTrendFile::TrendFileFailure>& trendFileFailure() const {
        return m_trendFileFailure;
    }

private:
    IBinaryLogReader& m_inner;
    bool m_usable;
    std::optional<modTrendFile::TrendFileFailure> m_trendFileFailure;
    bool m_ok = false;
    bool m_called = false;
};

// An image shorter than the log memory was cut: the regions past its end would read as zeros, which
// look like logs to some walks and like an empty ring to others. It is damaged, as a missing one is.
bool imageIsWhole(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.size() >= modBinaryDump::kImageSize;
}

// The trend rings answer False for an empty ring as for a damaged one: an empty ring is no data.
bool intervalRingEmpty(const modBinaryDump::RingInHand& ring) {
    return ring.range.start == -1 || ring.range.mode == 0;
}

bool alarmRingEmpty(const QString& path) {
    QByteArray image;
    if (!modBinaryDump::LoadDump(path, &image)) return false;
    const modBinaryDump::RingRange r = modBinaryDump::FindAlarmTrendRange(image);
    return r.start == -1 || r.mode == 0;
}

constexpr int kDamageText = 5473;          // damaged bytes in ~1 places, each named on the lines after it
constexpr int kNoNumberLeftText = 5786;    // the database holds the largest record number there is
constexpr int kNotAllStoredText = 5474;    // the kind's closing line: not every log stored, the others are
constexpr int kUnstoredAtText = 5475;      // a log not stored: kind, serial number, start, place, why
constexpr int kUnstoredText = 5476;        // the same where its place is not known
constexpr int kWrittenAgainText = 5488;    // a stored log's samples, incomplete on the disk, written again
constexpr int kStoredAgainText = 5489;     // a stored log that held less than the instrument, stored again
constexpr int kDatabaseFailedText = 5941;  // ~1 the database, ~2 the cause: it failed while logs were stored

struct ImportTexts {
    int start = 0, database = 0, complete = 0, noData = 0, failed = 0;  // information log; 0: none
    int serialStart = 0, serialFinish = 0, serialFailed = 0;            // serial log; 0: none
    bool snapshotLines = false;  // fixed serial-log texts of the snapshot import
    int kind = 0;                // the kind's name
    bool writtenAgain = true;    // stored logs written again are told
};

struct ImportContext {
    uclLmif& device;
    std::function<void(const QString&, long)> addInfo;
    QString path;
    std::shared_ptr<clsInstrument> instrument;
    // What the imports did not store, as the information log tells it.
    DownloadControl::NotStored& notStored;

    void tell(const QString& line, long colour) {
        addInfo(line, colour);
        notStored.add(line, colour);
    }
};

QString nowText() {
    return platform::formatDate(platform::now(), QStringLiteral("General Date"));
}

// The name of a log kind as the Data page shows it.
QString kindName(int kind) {
    switch (kind) {
        case records::kTypeBarHole:
            return modMain::LoadResText(5677);
        case records::kTypeAlarmTrend:
            return modMain::LoadResText(5625);
        case records::kTypeSnapShot:
            return modMain::LoadResText(5679);
        case records::kTypeHistory:
            return modMain::LoadResText(5626);
        case records::kTypeBump:
            return modMain::LoadResText(5678);
        case records::kTypeAlarmEvents:
            return modMain::LoadResText(5627);
        case records::kTypeTroubleEvents:
            return modMain::LoadResText(5628);
        case records::kTypePowerEvents:
            return modMain::LoadResText(5629);
        default:
            return modMain::LoadResText(5624);
    }
}

int whyText(records::UnstoredWhy why) {
    switch (why) {
        case records::UnstoredWhy::EndCutOff:
            return 5477;
        case records::UnstoredWhy::EndUntold:
            return 5478;
        case records::UnstoredWhy::Damaged:
            return 5479;
        case records::UnstoredWhy::FileTaken:
            return 5480;
        case records::UnstoredWhy::FileNotWritten:
            return 5487;
        case records::UnstoredWhy::DatabaseFailed:
            return 5940;
    }
    return 5479;
}

// One log not stored, as the person needs it: which log, where, and why.
QString unstoredLine(const records::UnstoredLog& log) {
    const QString start = platform::formatDate(log.start, QStringLiteral("General Date"));
    const QString why = modMain::LoadResText(whyText(log.why));
    if (log.place < 0)
        return modMain::LoadResText(kUnstoredText, kindName(log.kind), log.serialNo, start, why);
    return modMain::LoadResText(kUnstoredAtText, kindName(log.kind), log.serialNo, start,
                                QString::number(log.place, 16).toUpper(), why);
}

// The logs the walk did not store and the damage it named, on the screen; the serial log has every
// line of FailLine already.
void tellNotStored(ImportContext& c, const records::UnstoredLogs& unstored, const QStringList& named) {
    for (records::UnstoredLog log : unstored) {
        // A power page holds no identity: its events are the instrument's, as their head is.
        if (log.kind == records::kTypePowerEvents && c.instrument)
            log.serialNo = modMain::DashIfBlank(c.instrument->SerialNo(), 2);
        c.tell(unstoredLine(log), DownloadControl::kRed);
        c.notStored.logs.push_back(log);
    }
    QStringList damage;
    for (const QString& line : named)
        if (records::NamesDamage(line)) damage << line;
    if (damage.isEmpty()) return;
    c.notStored.damage = true;
    c.tell(modMain::LoadResText(kDamageText, QString::number(damage.size())), DownloadControl::kRed);
    for (const QString& line : damage) c.tell(QStringLiteral("  ") + line, DownloadControl::kRed);
}

// The logs stored before whose samples a power cut had left incomplete on the disk, or whose rows held
// less than the instrument holds, written again by this read and now stored whole: each told once, and
// again after the power-off reset.
template <class Collection>
void tellWrittenAgain(ImportContext& c, const Collection& logs) {
    if constexpr (requires { logs.WrittenAgain(); }) {
        for (const records::RewrittenLog& log : logs.WrittenAgain()) {
            const QString start = platform::formatDate(log.start, QStringLiteral("General Date"));
            const QString line =
                modMain::LoadResText(log.rowReplaced ? kStoredAgainText : kWrittenAgainText,
                                     kindName(log.kind), modMain::DashIfBlank(log.serialNo, 2), start);
            c.device.AddLog(line);
            c.addInfo(line, DownloadControl::kAutoStart);
            c.notStored.notes.emplace_back(line, DownloadControl::kAutoStart);
        }
    }
}

// Whether the location is still this program's; where another took it, told in both logs and kept
// with what was not stored: once in the run, or anew where tellAgain.
bool locationStillOurs(uclLmif& device, const std::function<void(const QString&, long)>& addInfo,
                       DownloadControl::NotStored& notStored, bool tellAgain) {
    const std::optional<QString> taken = modMain::LocationTakenText();
    if (!taken) return true;
    if (std::exchange(notStored.toldTaken, true) && !tellAgain) return false;
    device.AddLog(*taken);
    addInfo(*taken, DownloadControl::kRed);
    notStored.add(*taken, DownloadControl::kRed);
    return false;
}

// The location still this program's before the kind's walk writes its trend files and before its
// commit; else told once in the run, and nothing of the kind is written.
bool locationStillOurs(ImportContext& c) {
    return locationStillOurs(c.device, c.addInfo, c.notStored, false);
}

// One import. True when the kind was read whole and every log the walk found was stored. The logs
// it passed over as damaged (its FailLine) leave their notice in the context instead.
template <class Collection>
bool importKind(ImportContext& c, const ImportTexts& t, const std::function<bool(Collection&)>& store,
                const std::function<bool(const QString&)>& emptyIsNoData = {},
                const std::function<void(Collection&)>& setUp = {}) {
    auto text = [](int n) { return modMain::LoadResText(n); };
    if (t.start) c.addInfo(text(t.start), DownloadControl::kGreen);
    const platform::OleDate start = platform::now();
    auto elapsed = [start] {
        return platform::formatDate(platform::now() - start, QStringLiteral("hh:nn:ss"));
    };
    if (t.snapshotLines)
        c.device.AddLog(QStringLiteral("Snap Shot start ") + nowText());
    else if (t.serialStart)
        c.device.AddLog(modMain::LoadResText(t.serialStart, nowText()));

    if (!locationStillOurs(c)) {
        if (t.failed) c.addInfo(text(t.failed), DownloadControl::kRed);
        return false;
    }
    Collection logs;
    if (setUp) setUp(logs);
    const bool whole = imageIsWhole(c.path);
    ReadProbe probe(logs, whole);
    c.device.ReadBinDump(c.path, &probe);
    // Logs the walk passed over (and why) go to the serial log; the rest of the kind is imported.
    const QStringList passedOver = logs.FailLine().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : passedOver) c.device.AddLog(line);
    // The file that could not be written, and why, where the user looks; the walk stopped there.
    if (const auto& failure = probe.trendFileFailure()) {
        const QString line = modTrendFile::FailureText(*failure);
        c.device.AddLog(line);
        c.tell(line, DownloadControl::kRed);
    }
    const int count = logs.Count();
    bool ok = probe.ok() || (whole && count == 0 && emptyIsNoData && emptyIsNoData(c.path));
    int result = 0;  // the kind's closing line
    long resultColour = DownloadControl::kGreen;
    if (count < 1) {
        if (ok && t.noData) {
            result = t.noData;
            resultColour = DownloadControl::kNoData;
        }
    } else {
        if (t.database) c.addInfo(text(t.database), DownloadControl::kGreen);
        bool stored = false;
        try {
            stored = locationStillOurs(c) && store(logs);
        } catch (const modTrendFile::TrendFileError& e) {
            // The kind's trend files did not reach the disk: its logs are not counted as stored.
            const QString line = modTrendFile::FailureText(e.failure());
            c.device.AddLog(line);
            c.tell(line, DownloadControl::kRed);
        } catch (const platform::SeqNumbersExhausted& e) {
            qCWarning(lcCaught) << "logs read from" << c.path << "not stored:" << e.what();
            c.addInfo(text(kNoNumberLeftText), DownloadControl::kRed);
        } catch (...) {
            qCWarning(lcCaught) << "logs read from" << c.path << "not stored:" << platform::caughtText();
            stored = false;
        }
        ok = ok && stored;
        if (stored && t.writtenAgain) tellWrittenAgain(c, logs);
        if (ok && t.complete) result = t.complete;
    }
    // A database that failed under the logs is named once in the run, with its cause, above the logs it
    // could not take: they are listed for it, never as damage in the memory.
    if (!logs.DatabaseFailure().isEmpty() && !std::exchange(c.notStored.toldDatabase, true)) {
        const QString line =
            modMain::LoadResText(kDatabaseFailedText, modMain::DatabasePath, logs.DatabaseFailure());
        c.device.AddLog(line);
        c.tell(line, DownloadControl::kRed);
    }
    // A kind that could not be read or stored whole says so instead of reporting success.
    if (!ok && t.failed) {
        result = t.failed;
        resultColour = DownloadControl::kRed;
    }
    // A log passed over is missing from the database: the user is told which and why, not only the
    // serial log, and the kind does not end as complete.
    tellNotStored(c, logs.Unstored(), passedOver);
    if (!passedOver.isEmpty() && resultColour != DownloadControl::kRed && t.kind) {
        c.addInfo(modMain::LoadResText(kNotAllStoredText, text(t.kind)), DownloadControl::kRed);
    } else if (result) {
        c.addInfo(text(result), resultColour);
    }

    if (!ok && t.serialFailed)
        c.device.AddLog(modMain::LoadResText(t.serialFailed, nowText(), elapsed()));
    else if (t.snapshotLines)
        c.device.AddLog(QStringLiteral("Snap Shot finished[Time =") + elapsed() + QStringLiteral("]"));
    else if (t.serialFinish)
        c.device.AddLog(modMain::LoadResText(t.serialFinish, nowText(), elapsed()));
    return ok;
}

}  // namespace

namespace {

constexpr int kOthersStoredText = 5481;      // the other logs are stored; the memory is kept
constexpr int kNextLogAutomaticText = 5482;  // the next log settles it; the next automatic download erases
constexpr int kNextLogByHandText = 5483;     // the next log settles it; then "Clear Logger Data"
constexpr int kDownloadAgainText = 5484;     // damage: download again; damage named again is the memory's
constexpr int kEndNeverToldText = 5495;      // the memory itself leaves a log's end untold: kept until erased
constexpr int kDatabaseUnusableText = 5934;  // ~1 the database, ~2 the cause: no log stored
constexpr int kDatabaseBusyText = 5935;      // ~1 the database, ~2 the cause: held by another program
// How long a database another program holds for its writing is waited for, and the pause between tries.
constexpr qint64 kDatabaseBusyWaitMs = 10000;
constexpr qint64 kDatabaseBusyPauseMs = 250;

ImportContext contextOf(const DownloadHost& host, DownloadControl::NotStored& notStored,
                        clsInstrument instrument) {
    return ImportContext{*host.device, host.addInfo, *host.dumpFilePath,
                         std::make_shared<clsInstrument>(std::move(instrument)), notStored};
}

}  // namespace

bool DownloadControl::ImportIntervalTrends(const RingReadAgain* ring) {
    namespace bd = modBinaryDump;
    if (ring && !ring->alike()) {
        tellRingNotReadAlike(*ring);
        return false;
    }
    std::shared_ptr<const bd::RingInHand> first = ring ? ring->first : nullptr;
    if (!ring) {
        // An image not read twice: its bytes alone, by the rules that held before the second read.
        tellNotReadTwice();
        QByteArray image;
        if (bd::LoadDump(*m_host.dumpFilePath, &image))
            first = std::make_shared<const bd::RingInHand>(bd::RingInHandOf(std::move(image)));
    }
    if (ring && ring->later) tellRingGrown(*ring);
    const auto importRead = [&](std::shared_ptr<const bd::RingInHand> read, const ImportTexts& texts) {
        ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
        return importKind<clsIntervals>(
            c, texts,
            [&](clsIntervals& logs) {
                return records::StoreEachLog(logs, c.instrument,
                                             [](clsInterval& l, platform::Database& db) { l.StoreInto(db); });
            },
            [read](const QString&) { return read && intervalRingEmpty(*read); },
            [read](clsIntervals& logs) {
                if (read) logs.ReadRingInHand(read);
            });
    };
    const ImportTexts texts{5418, 5419, 5420, 5443, 5421, 5523, 5525, 5526, false, 5624};
    bool ok = true;
    if (ring && ring->later) {
        // The instrument wrote on between the reads. Where it erased a log's first page, that log is
        // whole only in the first read: stored from it, then the newest from the later read, which
        // takes the place of its shorter copy without a word.
        if (ring->firstHoldsMore) ok = importRead(first, texts);
        ImportTexts later =
            ring->firstHoldsMore ? ImportTexts{0, 0, 0, 0, 5421, 0, 0, 5526, false, 5624, false} : texts;
        ok = importRead(ring->later, later) && ok;
    } else {
        ok = importRead(first, texts);
    }
    *m_host.logTreeDirty = true;
    return ok;
}

bool DownloadControl::ImportSnapShots() {
    ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
    const bool ok = importKind<clsSnapShots>(
        c, {5467, 5468, 5469, 5471, 5470, 0, 0, 5565, true, 5679}, [&](clsSnapShots& logs) {
            return records::StoreEachLog(logs, c.instrument,
                                         [](clsSnapShot& l, platform::Database& db) { l.StoreInto(db); });
        });
    *m_host.logTreeDirty = true;
    return ok;
}

bool DownloadControl::ImportAlarmTrends() {
    ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
    const bool ok = importKind<clsAlarms>(
        c, {5423, 5424, 5425, 5444, 5426, 5530, 5531, 5532, false, 5625},
        [&](clsAlarms& logs) {
            return records::StoreEachLog(logs, c.instrument,
                                         [](clsAlarm& l, platform::Database& db) { l.StoreInto(db); });
        },
        alarmRingEmpty);
    *m_host.logTreeDirty = true;
    return ok;
}

bool DownloadControl::ImportAlarmEvents() {
    ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
    const bool ok = importKind<clsAlarmEvents>(
        c, {5447, 5448, 5449, 5451, 5450, 5571, 5573, 5574, false, 5627}, [&](clsAlarmEvents& logs) {
            logs.UpdateAll(c.instrument);
            return true;
        });
    *m_host.logTreeDirty = true;
    return ok;
}

bool DownloadControl::ImportTroubleEvents() {
    ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
    const bool ok = importKind<clsTroubleEvents>(
        c, {5452, 5453, 5454, 5456, 5455, 5577, 5579, 5580, false, 5628}, [&](clsTroubleEvents& logs) {
            logs.UpdateAll(c.instrument);
            return true;
        });
    *m_host.logTreeDirty = true;
    return ok;
}

bool DownloadControl::ImportCalHistory() {
    ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
    // Silent when it works; a failure is told like a failed memory read.
    return importKind<clsHistorys>(c, {0, 0, 0, 0, 5466, 0, 0, 5568, false, 5626}, [&](clsHistorys& logs) {
        return records::StoreEachLog(logs, c.instrument,
                                     [](clsHistory& l, platform::Database& db) { l.HistoryStoreInto(db); });
    });
}

bool DownloadControl::ImportPowerEvents() {
    ImportContext c = contextOf(m_host, m_notStored, ImageInstrument());
    const bool ok = importKind<clsPowerEvents>(
        c, {5457, 5458, 5459, 5461, 5460, 5583, 5585, 5586, false, 5629}, [&](clsPowerEvents& logs) {
            logs.UpdateAll(c.instrument);
            return true;
        });
    *m_host.logTreeDirty = true;
    return ok;
}

bool DownloadControl::DatabaseTakesLogs() {
    QElapsedTimer waited;
    waited.start();
    const std::optional<modMain::DatabaseUnusable> unusable =
        modMain::CheckLogDatabase(modMain::DatabasePath, [&waited] {
            if (waited.elapsed() >= kDatabaseBusyWaitMs) return false;
            // The window answers while another program holds the database.
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < kDatabaseBusyPauseMs) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(10);
            }
            return true;
        });
    if (!unusable) return true;
    const QString line = modMain::LoadResText(unusable->busy ? kDatabaseBusyText : kDatabaseUnusableText,
                                              modMain::DatabasePath, unusable->cause);
    m_host.device->AddLog(line);
    m_host.addInfo(line, kRed);
    m_notStored.add(line, kRed);
    return false;
}

bool DownloadControl::LocationStillOurs(bool tellAgain) {
    // The instrument's read, the first step of every download, and "Clear Logger Data" tell it anew;
    // the steps after them in the run do not.
    return locationStillOurs(*m_host.device, m_host.addInfo, m_notStored, tellAgain);
}

bool DownloadControl::ImportAll(const RingReadAgain* ring) {
    const bool toldTaken = std::exchange(m_notStored, NotStored()).toldTaken;
    // That another program took the location over, told by the instrument's read before, is told once
    // in the run and kept with what was not stored.
    if (toldTaken) {
        m_notStored.toldTaken = true;
        if (const std::optional<QString> taken = modMain::LocationTakenText()) m_notStored.add(*taken, kRed);
    }
    // A database that cannot take the logs is named once, not each log's failure taken for damage in
    // the memory: no kind is imported, and the logs stay in the instrument.
    if (!DatabaseTakesLogs()) return false;
    // A database that fails under one kind is not asked again by the kinds after it: their logs are
    // listed as not stored for it, and the window waits for another program's lock once at most.
    const platform::DatabaseFailuresKept failuresKept;
    // Every kind is imported even after one failed: what could be read is stored.
    bool ok = ImportIntervalTrends(ring);
    ok = ImportSnapShots() && ok;
    ok = ImportAlarmTrends() && ok;
    ok = ImportAlarmEvents() && ok;
    ok = ImportTroubleEvents() && ok;
    ok = ImportCalHistory() && ok;
    ok = ImportPowerEvents() && ok;
    // What no kind's commit synced (a kind that stored nothing); a failure a kind told is not told again.
    ok = TrendFilesOnDisk(false) && ok;
    tellWhatComesNext(ok);
    return ok;
}

void DownloadControl::tellWhatComesNext(bool importsWhole) {
    if (m_notStored.logs.empty() && !m_notStored.damage) return;
    auto tell = [this](int text) {
        const QString line = modMain::LoadResText(text);
        m_host.addInfo(line, kAutoStart);
        m_notStored.add(line, kAutoStart);
    };
    // Whether the others are stored, the kinds' own lines say when an import failed.
    if (importsWhole) tell(kOthersStoredText);
    m_notStored.toldKept = importsWhole;
    // The next log settles only a newest whose end it cut off; an end the memory itself leaves untold
    // stays so.
    const auto any = [&](records::UnstoredWhy why) {
        return std::any_of(m_notStored.logs.begin(), m_notStored.logs.end(),
                           [why](const records::UnstoredLog& log) { return log.why == why; });
    };
    if (any(records::UnstoredWhy::EndCutOff))
        tell(modMain::AutoLoad && modMain::AutoRemoveData ? kNextLogAutomaticText : kNextLogByHandText);
    if (any(records::UnstoredWhy::EndUntold)) tell(kEndNeverToldText);
    if (m_notStored.damage) tell(kDownloadAgainText);
}

bool DownloadControl::TrendFilesOnDisk(bool tellAgain) {
    const std::optional<modTrendFile::TrendFileFailure> failure = modTrendFile::SyncWrittenFiles();
    if (!failure) return true;
    const QString line = modTrendFile::FailureText(*failure);
    const auto told = std::find(m_notStored.lines.begin(), m_notStored.lines.end(), std::pair{line, kRed});
    if (!tellAgain && told != m_notStored.lines.end()) return false;
    m_host.device->AddLog(line);
    m_host.addInfo(line, kRed);
    m_notStored.add(line, kRed);
    return false;
}

void DownloadControl::cmdInportDat_Click() {
    // The imports store what the running sequence may be storing, from the image it may be writing.
    if (!platform::maySequenceStart()) return;
    Busy busy(*this);
    platform::Hourglass hourglass;
    m_notStored.toldTaken = false;  // no instrument's read before it: the imports tell it
    ImportAll();
}
