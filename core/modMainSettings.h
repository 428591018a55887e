#pragma once
// The settings file "ZD4410.ini" in the start folder, the program-wide values it carries from one
// run to the next, the gas master table and the program password.
//
// Values that belong to windows (the main window's state and size, the Data page's grouping
// boxes, the Data View graph's own colours) are held here; the windows copy them to and from
// their controls around LoadSettings and SaveSettings.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <stdexcept>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "platform/FontDescription.h"

namespace modMain {

// ---- Gas master table ----------------------------------------------------------------------

// One gas type that a gas channel can carry.
struct GasMasterEntry {
    bool Enabled = false;  // the entry is defined
    QString Name;
    bool Locked = false;
    QString Unit;
    float FullScale = 0;
    float Digit = 0;    // resolution step
    qint16 Points = 0;  // decimals
    float Warning = 0;
    float Alarm = 0;
    float STEL = 0;  // -101: no level
    float TWA = 0;   // -101: no level
    qint32 Ratio = 0;
    float AutoCal = 0;  // auto-calibration concentration
    bool Zero = false;

    friend bool operator==(const GasMasterEntry&, const GasMasterEntry&) = default;
};

inline constexpr int kGasChannels = 5;       // channels 1..5
inline constexpr int kGasMasterEntries = 9;  // entries 1..9
// Entries 1..8 are always written; a ninth only when the file gave one.
inline constexpr int kWrittenGasMasterEntries = 8;

// GasMasterTable[channel - 1][entry - 1].
using GasMasterChannel = std::array<GasMasterEntry, kGasMasterEntries>;
inline std::array<GasMasterChannel, kGasChannels> GasMasterTable{};

// Clears entries 1 to 8 of every channel (not defined, no name) and fills in the five built-in
// entries; the main window does this once at start-up, before the first read.
void FillGasMasterDefaults();

// ---- Program-wide settings values (zero, empty or off when the program starts) -------------

inline qint32 ExecuteCount = 0;      // grows by one with every save
inline bool SerialLogFile = false;   // rotate the serial logs at start-up
inline QString FactoryRecordSuffix;  // kept and written back unchanged
inline qint16 CommPortNo = 0;        // serial port found at start-up; written, never read
inline QString CommSettings = QStringLiteral("921600,n,8,1");  // written, never read
inline qint16 CommTimeout = 0;                                 // reply time-out, seconds
inline qint16 CommRetry = 0;                                   // resends and connect attempts
// ClearPollDelay ("Delay") lives in core/modMain.h.

// The automatic-mode boxes of the Download page.
inline bool AutoLoad = false;
inline bool AutoRemoveData = false;
inline bool AutoTerminate = false;

// The font of every window and grid.
inline FontDescription DisplayFont;

// Series colours of gases 1 to 5 in every graph (R + 256 G + 65536 B).
inline std::array<qint32, 5> GraphColor{};
// The Data View graph's frame-and-scale, background and cursor colours, as the graph starts.
inline qint32 GraphScaleColor = 0;
inline qint32 GraphBackColor = 0xFFFFFF;
inline qint32 GraphCursorColor = 0x0000FF;

inline std::array<float, 4> CalibRange{};   // gases 1 to 4; kept and written back
inline std::array<bool, 5> GasLocked{};     // per gas: enable a locked gas an instrument reports off
inline std::array<float, 5> FactAutoCal{};  // per gas: auto-calibration concentration of the Set page

inline qint16 CalUnitOnWait = 0;
inline qint16 CalSpanOnWait = 0;
inline qint16 CalSpanOffWait = 0;

// The Data page's grouping boxes chkLog(0..2): Serial No., Station ID, User ID; 1 ticked, 0 clear.
inline std::array<qint16, 3> ChkLogValue{};

// The main window: state (0 normal, 1 minimized, 2 maximized), width and height in twips.
inline qint16 MainWindowState = 0;
inline float MainWindowWidth = 0;
inline float MainWindowHeight = 0;

inline std::array<float, 2> PrtWidth{};  // printed graphs: data line width, scale line width

inline bool CompletelyView = false;   // the Data View opens showing every sample
inline bool CompletelyRead = false;   // the download reads all 1024 blocks
inline qint16 TrendSearchBefore = 0;  // seconds around a clicked event to look for an alarm trend
inline qint16 TrendSearchAfter = 0;
inline qint16 LimitDays = 0;  // days before a due date that count as due soon; set only in the file

// The program-wide instrument that holds the instrument defaults.
clsInstrument& SettingsInstrument();

// Applies the built-in defaults to the gases of SettingsInstrument whose full scale is exactly
// 0: gases 1 to 4 get their default gas (GasLocked cleared, FactAutoCal set to its
// auto-calibration concentration), gas 5 only the resolution step 1.
void ApplyInstrumentGasDefaults();

// Every value of this block back to its state at program start, SettingsInstrument and the
// gas master table included.
void ClearSettingsValues();

// ---- Program password ----------------------------------------------------------------------

// The program password that guards deletions, held as the standard record of a key derived from
// its upper-case form (Argon2id: scheme, cost, salt and key); empty while no password is set.
// The salted SHA-256 record of earlier runs is still taken until the first right entry.
inline QString Password;

// True when text matches the password, letter case ignored; with no password set only an
// empty text matches. A right entry against a record of earlier runs replaces that record with
// the standard one.
bool PasswordMatches(const QString& text);
// Sets the password; an empty text clears it.
void SetPassword(const QString& text);
// The built-in default password of the interface language (text 101): English for "EN" or when
// the text cannot be read, Japanese otherwise.
QString DefaultPassword();

// ---- Settings file -------------------------------------------------------------------------

// A save that could not be completed; the previous file is left as it was.
class SettingsSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The line that tells that the settings were not saved, with the file and the cause.
    QString Told() const;
};

// ProgramFolder + "/ZD4410.ini".
QString SettingsFilePath();

// Reads the settings file over the values held, when it exists. Skips lines it does not know
// and gives a value that is not a number its default. A value that cannot be taken (out of its
// range, or refused by its target) leaves its setting as it was, and so does a line whose gas,
// channel or entry number is out of range; the reader goes on with the rest of the file, and each
// such line is noted once in SettingsLinesNotTaken. A value out of its setting's sense (a reply
// time-out or a retry count below one) is taken as the setting's default, and noted there too.
void LoadSettings();

// The serial-log texts of the lines that the last LoadSettings could not take whole, one per
// line; the main window logs them once the serial log of the run is in place.
inline QStringList SettingsLinesNotTaken;

// Rewrites the whole settings file from the values held. The new file replaces the old one
// only once it is complete; throws SettingsSaveError when it cannot be written.
void SaveSettings();
// What a write of the settings file or the memory image killed before its rename left in the
// program's folder, removed (files of the program's mark only): run once this copy of the program is
// the only one (its instance lock held).
void RemoveUnfinishedWrites();

// The password scrambler of older settings files: every byte of the text (system encoding)
// becomes two capital letters from "F" to "U".
QString ScrambleText(const QString& text);
// Its inverse; a last letter without a partner is ignored. *ok (when given) turns false for a
// letter outside "F" to "U" or bytes that are no valid text; the result is then empty.
QString UnscrambleText(const QString& text, bool* ok = nullptr);

}  // namespace modMain
