#pragma once
// Whether the pages show an instrument's data, whether a command may act on the instrument read,
// and whether the instrument on the link is still that one: one rule for the Download, Instrument
// Information and Set pages.

#include <QString>

#include <optional>

class clsInstrument;
class uclLmif;

namespace InstrumentData {

// The model holds what an instrument reported: the link has exchanged and the settings were read.
bool Held(const uclLmif& device, const clsInstrument& instrument);
// The link is up and the pages show the instrument read on it. "Update" writes only what the Set
// page shows, and "Download Logger Data" and "Clear Logger Data" act only on the instrument read:
// edits kept without a read are written after the next read has shown them (and named them replaced
// when another instrument answered).
bool ReadOnLink(const uclLmif& device, const clsInstrument& instrument);

// The serial number of the instrument the pages show as read. An edited serial number is not yet
// the instrument's: the one read is (serialNoAsRead, where the caller keeps it).
QString SerialNoShown(const clsInstrument& instrument, const std::optional<QString>& serialNoAsRead);

// The instrument on the link now, by its serial number read anew (uclLmif::GetSerialNo): what every
// command that reads the memory or writes into the instrument asks just before it acts (and a memory
// read again right after it), so that it reaches only the instrument shown. A port that stays (a
// cradle, a hub) can change instrument without any change on the line.
//
// A download asks the whole identity just before it reads the memory: the records that name no
// instrument (power events) are filed under what the instrument answers then, never under the
// page's values, which may hold an edit whose write is in doubt, or be those of another instrument
// with the same serial number. The user ID and station ID are asked only of the instrument shown,
// after its serial number (uclLmif::GetIds); when they are not read, nothing was read.
struct OnLink {
    enum Answer { NotRead, Shown, Another };
    Answer answer = NotRead;
    QString serialNo;  // as the instrument answered, blanks trimmed; empty when not read
    // Read with Asked::Identity of the instrument shown, blanks trimmed; else empty.
    QString userId, stationId;
};
enum class Asked { SerialNo, Identity };
OnLink InstrumentOnLink(uclLmif& device, const QString& serialNoShown, Asked asked = Asked::SerialNo);

// A question about the instrument on the link, taken when it is asked: answered after the link was
// made or lost (uclLmif::LinkGeneration), it acts on nothing, as the instrument it was about may be
// gone.
class LinkAsked {
public:
    explicit LinkAsked(const uclLmif& device);
    bool Changed() const;

private:
    const uclLmif& m_device;
    quint32 m_generation;
};

}  // namespace InstrumentData
