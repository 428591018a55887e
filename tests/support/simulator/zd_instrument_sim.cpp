// Runs the simulated instrument on a pseudo-terminal and prints the terminal's device path as
// the first line of its output; serves until its standard input closes or it is terminated.
//
//   zd_instrument_sim [--baud N] [--full | --pattern | --demo] [--image FILE] [--erase-checks N]
//                     [--demo-day YYYY-MM-DD] [--power-on-after MS] [--frames CMD:N]
//                     [--line-chunks SIZE[:PAUSE_MS]]
//                     [--fault KIND:MATCH[:COUNT[:SKIP[:PAUSE_MS[:CHUNK[:EVERY]]]]]]...
//                     [--text KEY:HEX]... [--changed-byte ADDRESS:VALUE]...
//                     [--logged-between-reads FILE]
//   KIND: noanswer, noise, split, wrongecho, badreply, late, linkloss, badchecksum, flipbit,
//         dropbyte, noisebefore (these four damage text replies only), lost (the request is
//         carried out, a write taken, and its reply lost)
//   --baud 0 sends without pacing; the default is 921600.
//   --text sets a text the instrument holds to the bytes HEX (so that any code page passes):
//         KEY "****" is the station ID, four hexadecimal digits a station name, a two-letter
//         command the data of its read reply (XZ the user ID, IN the serial number).
//   --demo: the demo instrument (DemoInstrument.h): settings, a memory of six weeks of use and a
//         running clock from the computer's time, its erase done at the first check; switched on
//         again 20 s after a power-off, as a person would (--power-on-after changes that).
//   --demo-day YYYY-MM-DD: the demo's logs lead up to the day before this one (by default today).
//   --power-on-after MS: switched on again MS milliseconds after a power-off (by default it stays
//         off, or as --demo has it), wherever it stands among the switches.
//   --changed-byte ADDRESS:VALUE (hexadecimal): the block holding ADDRESS answered once with that
//         byte changed to VALUE on the line, then as the memory holds it.
//   --other FILE:SERIAL: another instrument waits beside the port that stays, its memory the image
//         FILE, its serial number SERIAL, user ID USERB at STATION-B.
//   --change MATCH:NTH[:lost]: at the NTH request that begins with MATCH (counted from the change
//         before), the instrument waiting takes the place of the one docked, which waits in its
//         turn; with "lost" that request went while the cable was out and nothing answers it, else
//         the instrument now docked answers it (no gap). Changes come in the order given, each once.
//   --logged-between-reads FILE: the instrument logs between two reads of its memory: FILE (a whole
//         memory image) is its memory once it has written on, taken in when a memory block is asked
//         for a second time (the download's second read), once.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "tests/support/simulator/DemoInstrument.h"
#include "tests/support/simulator/PtySimulator.h"

namespace {

bool parseFault(const QString& text, zdsim::SimFault* fault) {
    const QStringList p = text.split(QLatin1Char(':'));
    static const QStringList kinds = {
        QStringLiteral("noanswer"),  QStringLiteral("noise"),       QStringLiteral("split"),
        QStringLiteral("wrongecho"), QStringLiteral("badreply"),    QStringLiteral("late"),
        QStringLiteral("linkloss"),  QStringLiteral("badchecksum"), QStringLiteral("flipbit"),
        QStringLiteral("dropbyte"),  QStringLiteral("noisebefore"), QStringLiteral("lost")};
    const int k = kinds.indexOf(p.value(0).toLower());
    if (k < 0) return false;
    fault->kind = zdsim::SimFault::Kind(k);
    fault->match = p.value(1).toLatin1();
    if (p.size() > 2) fault->count = p[2].toInt();
    if (p.size() > 3) fault->skip = p[3].toInt();
    if (p.size() > 4) fault->pauseMs = p[4].toInt();
    if (p.size() > 5) fault->chunkSize = p[5].toInt();
    if (p.size() > 6) fault->every = p[6].toInt();
    return true;
}

bool setText(const QString& text, zdsim::InstrumentSimulator& sim) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return false;
    const QString key = text.left(colon);
    const QByteArray bytes = QByteArray::fromHex(text.mid(colon + 1).toLatin1());
    if (key == QLatin1String("****")) {
        sim.setStationId(bytes);
    } else if (key.size() == 4) {
        bool ok = false;
        const int n = key.toInt(&ok, 16);
        if (!ok) return false;
        sim.setStation(n, bytes);
    } else if (key.size() == 2) {
        sim.setValue(key.toLatin1(), bytes);
    } else {
        return false;
    }
    return true;
}

bool readOther(const QString& text, zdsim::InstrumentSimulator::Docked* other) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    QFile f(text.left(colon));
    if (!f.open(QIODevice::ReadOnly)) return false;
    other->image = f.readAll();
    other->serialNo = text.mid(colon + 1).toLatin1().leftJustified(20, ' ', true);
    other->userId = QByteArray("USERB").leftJustified(16, ' ');
    other->stationId = QByteArray("STATION-B").leftJustified(16, ' ');
    return true;
}

bool parseChange(const QString& text, zdsim::InstrumentSimulator::Change* change) {
    const QStringList p = text.split(QLatin1Char(':'));
    bool ok = false;
    change->match = p.value(0).toLatin1();
    change->nth = p.value(1).toInt(&ok);
    change->lost = p.value(2) == QLatin1String("lost");
    return ok && change->nth > 0 && p.size() <= 3 && (p.size() < 3 || change->lost);
}

int usage() {
    std::fprintf(
        stderr,
        "usage: zd_instrument_sim [--baud N] [--full|--pattern|--demo] [--image FILE] [--erase-checks N]\n"
        "       [--demo-day YYYY-MM-DD] [--power-on-after MS] [--frames CMD:N] [--line-chunks "
        "SIZE[:PAUSE_MS]]\n"
        "       [--fault KIND:MATCH[:COUNT[:SKIP[:PAUSE_MS[:CHUNK[:EVERY]]]]]] [--text KEY:HEX]\n"
        "       [--changed-byte ADDRESS:VALUE] [--other FILE:SERIAL] [--change MATCH:NTH[:lost]]...\n"
        "       [--logged-between-reads FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int baud = 921600;
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QDate demoDay;
    int powerOnAfterMs = -2;  // not given
    bool ok = true;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--baud")) baud = args[i + 1].toInt();
        if (args[i] == QLatin1String("--demo-day")) demoDay = QDate::fromString(args[i + 1], Qt::ISODate);
        if (args[i] == QLatin1String("--power-on-after")) powerOnAfterMs = args[i + 1].toInt(&ok);
    }

    zdsim::PtySimulator pty(baud);
    zdsim::InstrumentSimulator::Docked other;
    std::vector<zdsim::InstrumentSimulator::Change> changes;
    pty.withSimulator([&](zdsim::InstrumentSimulator& sim) {
        for (int i = 0; i < args.size() && ok; ++i) {
            const QString& a = args[i];
            const QString next = args.value(i + 1);
            if (a == QLatin1String("--baud") || a == QLatin1String("--demo-day") ||
                a == QLatin1String("--power-on-after")) {
                ++i;
            } else if (a == QLatin1String("--full")) {
                sim.fillFullInstrument();
            } else if (a == QLatin1String("--pattern")) {
                sim.fillImageWithPattern();
            } else if (a == QLatin1String("--demo")) {
                demoinstrument::setUp(sim, QDateTime::currentDateTime(), demoDay);
                sim.setPowerOnAfter(demoinstrument::kPowerOnAfterInHandMs);
                sim.setEraseChecks(demoinstrument::kEraseChecks);
            } else if (a == QLatin1String("--image")) {
                QFile f(next);
                ok = f.open(QIODevice::ReadOnly);
                if (ok) sim.setImage(f.readAll());
                ++i;
            } else if (a == QLatin1String("--logged-between-reads")) {
                QFile f(next);
                ok = f.open(QIODevice::ReadOnly);
                if (ok) {
                    const QByteArray after = f.readAll();
                    ok = after.size() == zdsim::kImageSize;
                    if (ok) sim.setLoggedBetweenReads(after);
                }
                ++i;
            } else if (a == QLatin1String("--erase-checks")) {
                sim.setEraseChecks(next.toInt());
                ++i;
            } else if (a == QLatin1String("--frames")) {
                const QStringList p = next.split(QLatin1Char(':'));
                sim.setReplyFrames(p.value(0).toLatin1(), p.value(1).toInt());
                ++i;
            } else if (a == QLatin1String("--line-chunks")) {
                const QStringList p = next.split(QLatin1Char(':'));
                sim.setLineChunks(p.value(0).toInt(), p.value(1).toInt());
                ++i;
            } else if (a == QLatin1String("--text")) {
                ok = setText(next, sim);
                ++i;
            } else if (a == QLatin1String("--changed-byte")) {
                const QStringList p = next.split(QLatin1Char(':'));
                bool okAddress = false, okValue = false;
                const int address = p.value(0).toInt(&okAddress, 16);
                const int value = p.value(1).toInt(&okValue, 16);
                ok = p.size() == 2 && okAddress && okValue && address >= 0 && address < zdsim::kImageSize &&
                     value >= 0 && value <= 0xFF;
                if (ok) sim.addFault(zdsim::changedByteOnce(address, char(value)));
                ++i;
            } else if (a == QLatin1String("--other")) {
                ok = readOther(next, &other);
                ++i;
            } else if (a == QLatin1String("--change")) {
                zdsim::InstrumentSimulator::Change c;
                ok = parseChange(next, &c);
                changes.push_back(c);
                ++i;
            } else if (a == QLatin1String("--fault")) {
                zdsim::SimFault f;
                ok = parseFault(next, &f);
                if (ok) sim.addFault(f);
                ++i;
            } else {
                ok = false;
            }
        }
        if (powerOnAfterMs != -2) sim.setPowerOnAfter(powerOnAfterMs);
        if (!changes.empty()) {
            ok = ok && !other.image.isEmpty();
            sim.setChanges(other, changes);
        }
    });
    if (!ok) return usage();
    if (!pty.start()) {
        std::fprintf(stderr, "zd_instrument_sim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%s\n", pty.slavePath().toLocal8Bit().constData());
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    pty.stop();
    return 0;
}
