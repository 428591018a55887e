#pragma once
// The settings the person changed in an instrument model and has not yet written to the
// instrument: flagged for the write and unlike the model as the program left it after its last
// read. Such an edit was confirmed (a box, the set-point grid, Detail Settings' OK), so a read that
// fills the model anew from the instrument must not drop it unseen: the reader takes the edits
// apart before the read and, once the run has stored what it read, puts them back flagged or names
// them as replaced. No log stored meanwhile carries an edit: the model then holds what the
// instrument reported.
//
// The settings are those the write sends when flagged and that the person can change: the identity
// texts, the interval, the set points, the detail settings and the station names.

#include <QString>
#include <QStringList>

#include <vector>

#include "core/clsInstrument.h"

class PendingEdits {
public:
    PendingEdits() = default;

    // The edits of `model` against `asRead`, the model as the program left it after its last read
    // (a new instance when there was none).
    static PendingEdits Of(const clsInstrument& model, const clsInstrument& asRead);
    // Those of these edits that `read` does not hold already.
    PendingEdits NotHeldBy(const clsInstrument& read) const;
    // `model` as the instrument holds it: every setting flagged for the write takes `asRead`'s value
    // (kept current by TakeWritten). What is filed under the instrument's identity is filed under this,
    // never under an edit the instrument does not hold.
    static clsInstrument Unedited(const clsInstrument& model, const clsInstrument& asRead);
    // After a write: every setting of `model` no longer flagged is what the instrument holds now.
    static void TakeWritten(const clsInstrument& model, clsInstrument& asRead);

    bool empty() const { return m_settings.empty(); }
    int size() const { return int(m_settings.size()); }

    // Puts the edits into `model` through its setters, which flag them for the write.
    void ApplyTo(clsInstrument& model) const;
    // One text per edit: the setting, the value edited and the value `instrument` holds
    // (text 5825: "Station List 3: DESKST1 (ZD-4410: ST002)").
    QStringList Describe(const clsInstrument& instrument) const;

private:
    clsInstrument m_values;
    std::vector<int> m_settings;  // into the table of settings, in its order
};
