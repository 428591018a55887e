#pragma once
// Whether the pages show an instrument's data, and whether "Update" may write: one rule for the
// Download, Instrument Information and Set pages.

class clsInstrument;
class uclLmif;

namespace InstrumentData {

// The model holds what an instrument reported: the link has exchanged and the settings were read.
bool Held(const uclLmif& device, const clsInstrument& instrument);
// "Update" writes only what the Set page shows: the link is up and the page shows an instrument
// read. Edits kept without a read are written after the next read has shown them (and named them
// replaced when another instrument answered).
bool MayUpdate(const uclLmif& device, const clsInstrument& instrument);

}  // namespace InstrumentData
