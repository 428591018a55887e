#pragma once
// The instrument of "scripts/run --demo": the simulated instrument set up as one in use, so that a
// newcomer meets what a real one holds.
//
// - Its gases are those the program's pages show: the combustible gas in %LEL (gas 1), oxygen
//   (gas 2) and the combustible gas's vol% range (gas 5), which reads while gas 1 is at its full
//   scale; gases 3 and 4 have no sensor.
// - Its settings pass the program's own checks (Update writes a changed user ID and nothing else).
// - Its memory holds what it logged over the six weeks before a given day: calibrations and bump tests
//   (one failed, then a calibration), working days of interval trends, a bar-hole measurement,
//   snapshots, alarm, trouble and power events. Every reading comes from one course of gas per
//   working day, so each log agrees with itself (summaries with samples, events with readings) and
//   with the others (an alarm trend and the alarm events at each interval-trend alarm, the newest
//   calibration as the instrument reports its latest one).
// - Its clock runs from `now`, and a few seconds after a power-off it is switched on again, its
//   memory as the erase left it (zd_instrument_sim --demo: after kPowerOnAfterInHandMs).
// - Its erase is done when the program first asks (zd_instrument_sim --demo: kEraseChecks).

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include "tests/support/simulator/InstrumentSimulator.h"

namespace demoinstrument {

// How long the instrument stays off after a power-off: the program closes its port for five
// seconds after the power-off and tries to connect for three more once it has opened it again.
inline constexpr int kPowerOnAfterMs = 3000;

// The demo instrument of "scripts/run --demo" is in a person's hand: after a power-off it stays off
// long enough for the person to act between two automatic downloads (untick the automatic mode,
// exit) before it is switched on again.
inline constexpr int kPowerOnAfterInHandMs = 20000;

// Erase checks the demo instrument answers as still erasing: none, its memory is small.
inline constexpr int kEraseChecks = 0;

// The pause before each erase check that suits the demo instrument, in the program's 100 ms ticks
// (its settings file's "Delay"; the program writes 300, 30 s, when it holds none).
inline constexpr int kEraseCheckDelayTicks = 10;

// Sets the simulator up as the demo instrument, its clock at `now` and its logs dated back from
// the day before `logsUntil` (today when invalid or later than `now`).
void setUp(zdsim::InstrumentSimulator& sim, const QDateTime& now, const QDate& logsUntil = {});

// The demo instrument's memory image under the identity given, its logs dated back from the day
// before `logsUntil`.
QByteArray image(const QByteArray& serial, const QByteArray& station, const QByteArray& user,
                 const QDate& logsUntil);

}  // namespace demoinstrument
