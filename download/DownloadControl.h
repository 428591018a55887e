#pragma once
// The behaviour of the Download and Instrument Information pages: the download commands and
// their sequences, the import of every log kind from the memory image, the automatic mode, the
// answers to the device control's notifications, the two pages' fill routines and the return to
// the start state after a power-off. Everything runs on the user-interface thread; the device
// waits yield to the event loop, so a sequence keeps its own commands locked while it runs.
//
// While any instrument sequence runs (one of these or a write of the Set page), no command here
// starts a second one, the main window's close and every window the user asks for are refused
// (either would wait above the sequence's waits), and a connect is handled after it ends, never
// inside it; so is a connect that arrives while the user has a window or question open (whatever
// window: platform/widgets/OpenWindowHold.h), which the information log tells once. A refusal is
// told in the information log and, until the run is over, in the main window's status line, on
// whatever page the user looks at.

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/IntervalRing.h"
#include "core/PendingEdits.h"
#include "device/InstrumentData.h"
#include "download/DownloadHost.h"
#include "platform/OleDate.h"
#include "platform/RunningSequence.h"
#include "records/UnstoredLogs.h"

class frmUpload;
class IBinaryLogReader;

class DownloadControl : public QObject {
    Q_OBJECT
public:
    // Colours of the information log (R + 256 G + 65536 B).
    static constexpr long kGreen = 0 + 256L * 192;
    static constexpr long kRed = 255;
    static constexpr long kNoData = 192 + 256L * 64 + 65536L * 64;
    static constexpr long kBlue = 65536L * 255;
    static constexpr long kProgress = 65536L * 192;
    static constexpr long kAutoStart = 128 + 256L * 32;
    static constexpr long kAutoDone = 32 + 256L * 128;

    // Wires itself to the host's controls and device notifications; the download commands and
    // the Set page's clock button start disabled.
    explicit DownloadControl(DownloadHost host, QObject* parent = nullptr);
    ~DownloadControl() override;

    frmUpload& Upload() { return *m_upload; }
    // True while an instrument sequence runs: one of this control's, the power-off reset, or a
    // write of the Set page.
    bool SequenceRunning() const { return platform::sequenceRunning(); }

    // ---- the program's end
    // Holds connects for its scope: the automatic download must not start inside a question the
    // main window asks ("End ?"), where the answer would wait for the whole run.
    class ConnectHold {
    public:
        explicit ConnectHold(DownloadControl&) {}

    private:
        platform::StartHold m_hold;
    };
    // "End ?" was answered Yes: no connect is handled any more. True when the program may end now;
    // while a sequence runs, the user is told that the program ends once it is over, and the main
    // window is closed again then.
    bool EndWhenIdle();
    bool Ending() const { return m_ending; }

    // ---- download commands and sequences
    // The commands by their index in cmdDown.
    enum : int {
        kCompleteDownload = 0,
        kInstrumentInformation = 1,
        kDownloadLoggerData = 2,
        kClearLoggerData = 3,
        kPowerOff = 4
    };
    void cmdDown_Click(int index);
    void LockDownloadButtons();
    // The saved states back, but "Download Logger Data" and "Clear Logger Data" only while the
    // instrument read is still the one on the link (InstrumentData::ReadOnLink).
    void RestoreDownloadButtons();
    // "Automatic Download" enabled; the two other boxes enabled exactly when it is ticked.
    void ReArmAutoModeBoxes();
    void EndAllDownload();
    // The instrument's settings and latest calibration read into the current instrument. What the
    // person edited there and has not written is taken apart for the read (the run stores what the
    // instrument reports) and given back or named by SettleEditsAfterRead at the run's end.
    bool DownloadInstrumentInfo();
    // Puts the person's edits taken apart by the read back into the current instrument, flagged for
    // the write, and names them in the information log; when the read found another instrument, names
    // them as replaced by its values instead. Nothing when there were none.
    void SettleEditsAfterRead();
    // The memory read and, after a good read, every import. Each attempt (the repeat after a time-out
    // too) reads the memory only when the instrument read answers just before it, and its image is
    // imported only when the serial number right after it is still its own (CheckInstrumentOnLink).
    // A cancel at any step before the imports stores nothing. True when the read and every import
    // succeeded.
    bool DownloadLogData();
    // Text 5591 in red when the instrument clock is more than one day off the PC clock.
    void ClockCheck();
    // Whatever the pages show belongs to the instrument connected now: after a lost link, a new
    // connection or another instrument on the link, they show none and "Update" is not offered
    // until a read. Edits the person confirmed and has not written stay in the model, flagged: the
    // next read shows them again, or names them replaced when another instrument answered.
    void ForgetInstrumentShown();
    // What a command on the instrument read tells when the instrument on the link is not it: the
    // text when another answered (~1 the serial number that answered, ~2 the one read), the text when
    // none answered, and the command's own failure line of the serial log (0: none).
    struct NotTheInstrumentRead {
        int another;
        int noAnswer;
        int serialLine;
    };
    // Just before a memory read or an erase, and right after a memory read: the serial number of the
    // instrument on the link, read anew, is that of the instrument the pages show as read (the
    // automatic download: the one whose logs it just stored). When another answered, the information
    // and serial logs say so and the pages show none until a read; when none answered (or, asked
    // with the identity, did not answer its user ID and station ID), that is told. Nothing else is
    // sent here.
    InstrumentData::OnLink CheckInstrumentOnLink(
        const NotTheInstrumentRead& texts, InstrumentData::Asked asked = InstrumentData::Asked::SerialNo);
    // The serial number of the instrument last read; empty before any read.
    QString SerialNoAsRead() const { return m_asRead ? m_asRead->SerialNo() : QString(); }
    // A write into the instrument read ended: the settings it took (their flags down) are what the
    // instrument holds now.
    void InstrumentWritten();
    // What the logs of the image file are filed under where they carry no identity of their own (power
    // events): the instrument the image was read from, its serial number, user ID and station ID as
    // it answered them just before the read, whatever the pages hold (an edit not yet written, one
    // whose write is in doubt, or the IDs of another instrument with the same serial number). An
    // image read before this run of the program: the current instrument as the instrument holds it.
    clsInstrument ImageInstrument() const;

    // The interval ring of the memory read, decoded once, with its deciding blocks read a second time
    // right after it (modBinaryDump::IntervalBlocksToReadAgain, from that decode), and how the two
    // reads compare (modBinaryDump::CompareSecondReads): which came back otherwise (the line changed
    // them), which the instrument wrote on between the reads, whether the image could be loaded and the
    // second read was whole, and how the reads after a difference ended. It goes with the image to the
    // imports: what stores the ring knows how its deciding blocks were read.
    struct RingReadAgain {
        bool loaded = true;          // the image file read back
        bool read = true;            // every block was read again
        std::vector<int> changed{};  // blocks whose second read differs from the first: the line's
        std::vector<int> grown{};    // blocks the instrument wrote on between the two reads
        int moreReads = 0;           // reads of the changed blocks after the second, up to Retry
        bool settled = false;        // the last two of them came back the same
        // The first read, and where the instrument wrote on, the ring as the later read saw it; where that
        // writing erased a log's first page, the first read holds that log whole (firstHoldsMore).
        std::shared_ptr<const modBinaryDump::RingInHand> first{}, later{};
        bool firstHoldsMore = false;
        bool alike() const { return loaded && read && changed.empty(); }
    };
    RingReadAgain ReadRingAgain(const QString& path);

    // ---- imports of the memory image (each true when its kind was read and stored whole)
    // The interval trends store nothing of a ring whose deciding blocks did not read alike twice.
    // `ring`: the memory read's ring as read twice; none for an image not read twice (the debug import
    // of the image file), which is judged by its bytes alone and says so.
    bool ImportIntervalTrends(const RingReadAgain* ring = nullptr);
    bool ImportSnapShots();
    bool ImportAlarmTrends();
    bool ImportAlarmEvents();
    bool ImportTroubleEvents();
    bool ImportCalHistory();
    bool ImportPowerEvents();
    // The seven, in the order of the download, then their trend files synced to the disk; true when
    // every one succeeded. A log passed over as damaged does not make its kind fail, but keeps the
    // instrument's memory from the erase. When any log was left unstored, the information log then
    // says that the others are stored, that the memory is kept, and what comes next.
    bool ImportAll(const RingReadAgain* ring = nullptr);
    // Every trend file written since the last call is on the disk, with its folder: stored means on
    // disk, so no erase is sent before this. A failure is named in both logs (the file and the cause)
    // and kept with the notices that hold the erase; told again only when asked (a failure a kind's
    // commit told is the same file and cause).
    bool TrendFilesOnDisk(bool tellAgain = true);
    // "LOCAL BIN.DAT IMPORT": the seven imports on the image file present now.
    void cmdInportDat_Click();

    // What imports did not store, as the information log told it: each log not stored (its
    // kind, serial number, start and why), the damaged places, a trend file not written or synced, and
    // what that means for the person; shown again after the power-off reset, which empties the log.
    struct NotStored {
        std::vector<std::pair<QString, long>> lines;  // text, colour
        records::UnstoredLogs logs;
        bool damage = false;
        bool toldKept = false;      // that the others are stored and the memory kept
        bool toldDatabase = false;  // that the database failed while logs were stored, and why
        bool toldTaken = false;     // that another program took the data location over
        // Told and shown again, but holding nothing: stored logs whose samples were written again.
        std::vector<std::pair<QString, long>> notes;
        bool empty() const { return lines.empty(); }
        void add(const QString& text, long colour) { lines.emplace_back(text, colour); }
    };

    // ---- automatic mode
    void chkAutoLoad_Click(int index);
    void RunAutomaticDownload();

    // ---- device-control notifications
    void OnConnect();
    void ConnectRetry(qint16 RetryCount);
    void InstMessage(const QString& MessageString);
    void InterMessage(const QString& MessageString);
    void AlarmMessage(const QString& MessageString);
    void DumpMessage(const QString& MessageString);
    void LinkLost();
    void IrDAError(qint16 ErrorNumber);

    // ---- the Download page's status labels and the Instrument Information page
    void ShowDownloadStatus();
    void ShowInstrumentInfo(clsInstrument& instrument);
    void RefreshInstrumentPages();
    // "General Date" for a date after 0 in the year 2000 or later, a reset clock's date named as
    // such; else empty.
    static QString FormatCalDate(platform::OleDate date);
    // The due rule of every page: 2 due now (overdue, dated after now or by a reset clock), 1 due
    // within limitDays, 0 otherwise; days receives the rounded day count.
    static int CalDueState(platform::OleDate calibDate, int calLimit, int limitDays, platform::OleDate now,
                           int* days = nullptr);

    // ---- power-off reset
    void ResetAfterPowerOff();

signals:
    // A sequence ended (tests wait for it).
    void sequenceFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Marks a running sequence of this control for its whole scope. A run starts with no Cancel
    // pressed: an Exit is taken for after the run only once the user cancelled this one.
    class Busy {
    public:
        explicit Busy(DownloadControl& c);
        ~Busy() {
            if (--m_c.m_busy == 0) emit m_c.sequenceFinished();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        DownloadControl& m_c;
        platform::RunningSequence m_running;
    };

    void wire();
    static bool actsOnInstrumentRead(int index);
    // A question about the instrument on the link was answered after the link changed: told, the
    // answer not acted on, the commands restored.
    void linkChangedWhileAsked();
    // A change of an automatic-mode box, handled from the event loop after the change.
    void autoModeBoxChanged(int index, bool ticked);
    void setLamps(long fill0, long border0, long fill1, long border1);
    void waitMainTicks(int ticks);
    void info(int text, long colour);
    // Tells the user in red that a step was cancelled, and keeps the text for the end of the run.
    void tellCancelled(int text);
    void serialLog(const QString& text);
    QString nowText() const;
    // No sequence runs and none is held back any more: what waited for that goes on, and the
    // refusal shown meanwhile goes.
    void whenIdle();
    // The progress window offers its Cancel: a refusal says to press it or wait.
    bool cancelOffered() const;
    // A refusal while a sequence runs: its line in the information log, in red, and its short
    // text in the main window's status line until the run is over.
    void tellRefusal(int logText, int statusText);
    // The refusal of a close while a sequence runs; after a Cancel of this run, the close is
    // taken for the end of the run instead.
    void refuseClose();
    // A command, window or question the user asked for while a sequence runs.
    void refuse(platform::Refused what, const QString& text);

    DownloadHost m_host;
    std::unique_ptr<frmUpload> m_upload;
    std::array<bool, 6> m_savedDown{};
    bool m_savedSet = false;
    int m_busy = 0;
    bool m_connectDeferred = false;
    // The information log said that the automatic download waits for the open window, for the
    // connection held now: until it is handled or lost.
    bool m_toldHeld = false;
    bool m_ending = false;
    // The main window closes again once no sequence runs ("End ?" answered during a run, or an
    // Exit after a Cancel).
    bool m_closeWhenIdle = false;
    int m_idleHandler = 0;
    // The instrument on the present link has been read: a new link may carry another instrument,
    // whose logs must not be stored under the one read before.
    bool m_instrumentReadOnLink = false;
    // The last memory step read every part of the memory that may hold logs and stored every kind
    // whole, no log passed over: the one condition under which the automatic download erases the
    // instrument.
    bool m_logsAllStored = false;
    // What the last imports did not store.
    NotStored m_notStored;
    // A ring not read alike twice, in the information and serial logs, with what comes next.
    void tellRingNotReadAlike(const RingReadAgain& again);
    // The instrument logged between the two reads (its newest written on at the places grown): told
    // truly, as a note, every log being stored.
    void tellRingGrown(const RingReadAgain& again);
    // An image not read twice (the debug import) is judged by its bytes alone: said so in the serial log.
    void tellNotReadTwice();
    // The last memory download was read and left some log unstored: it ends with a red line that says so.
    bool m_leftUnstored = false;
    // Tells that the other logs are stored, that the memory is kept, and what comes next.
    void tellWhatComesNext(bool importsWhole);
    // Before the kinds are imported: false, the database and the cause told once, when the database
    // cannot take their logs.
    bool DatabaseTakesLogs();
    // Before a store or an erase: false, and told (once in a run unless tellAgain), when another
    // program has taken the data location over; nothing more is stored or erased then.
    bool LocationStillOurs(bool tellAgain = false);
    // A memory download read the memory of the instrument shown on the present link (one refused
    // before or right after its read, by another instrument or none answering, read none of it): when
    // it did not store every log, whatever the reason, "Clear Logger Data" on that instrument says so
    // before it asks.
    bool m_downloadedOnLink = false;
    QString m_downloadedSerialNo;
    bool m_downloadedWhole = false;
    bool lastDownloadNotWhole() const {
        return m_downloadedOnLink && m_downloadedSerialNo == serialNoShown() && !m_downloadedWhole;
    }
    // An image read but not stored (refused, failed, cancelled) is taken away: no later import stores it.
    void removeImageNotStored(const QString& path);
    // The image file the memory read could not make or write, and the system's cause, in the
    // information and serial logs (and again after the automatic run's reset); nothing when the read
    // failed otherwise.
    void tellImageFailure();
    // The text that told of a cancelled step, 0 when none: the automatic download tells it again
    // after the reset that empties the information log.
    int m_cancelledText = 0;
    // The current instrument as the last good read left it: what differs from it and is flagged is
    // the person's edit.
    std::optional<clsInstrument> m_asRead;
    // The instrument the image file was last read from, with the identity it answered just before
    // the attempt that made the file (ImageInstrument).
    std::optional<clsInstrument> m_imageReadFrom;
    // Just before each attempt of a memory read (the repeat after a time-out too): the instrument on
    // the link is the one read. The identity it answers now, which the image the attempt makes is
    // filed under (m_imageReadFrom); none, told, when another or none answered.
    std::optional<clsInstrument> InstrumentProvedBeforeRead();
    // The current instrument as the instrument holds it: every edit not yet written taken back.
    clsInstrument heldByInstrument() const;
    // The person's edits taken apart for the read of the run going on, and whether that read found
    // another instrument than the one they were made on.
    PendingEdits m_editsOverRead;
    bool m_editsForAnother = false;
    // What the automatic download's checks of the instrument on the link told: told again after the
    // reset, which empties the information log.
    QStringList m_notTheInstrumentRead;
    // The serial number of the instrument the pages show as read.
    QString serialNoShown() const;
};
