// Writes the benchmarks' fixed inputs into a folder (bench/data/) with the test image builder of this
// build, so that two builds compared read the same bytes:
//   cmake --build build --target bench_data && build/bench/bench_data bench/data
// EveryKind.DAT: every log kind of a busy instrument, as a sound instrument writes it (every gas a log
// lists sampled each interval, events beside the samples, each trailer dated at its log's end); the
// interval ring written round as the instrument writes it, each page erased as it is reached.
// FullRingOfOnePageLogs.DAT: the same with an interval ring written round by logs of one page each,
// every log begun on a page of its own, so every page holds a header and every interval block is
// read twice.
#include <QDir>
#include <QFile>

#include <cstdio>

#include "tests/download/EveryKindImage.h"

namespace {

// More logs than the ring's pages: written round.
constexpr int kOnePageLogs = 300;

bool write(const QString& path, const QByteArray& image) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(image) != image.size() ||
        !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("EveryKind.DAT"));
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image(30);
    b.fill(0x40000, 0x10000, 0xFF);
    qint32 address = 0x40000;
    for (int n = 0; n < 90; ++n) {
        testimage::IntervalLog log = everykind::intervalLog(n, 400);
        log.header.logNo = quint16(n);
        log.startOnNewPage = n % 3 == 0;
        log.dateTrailerAsWritten();
        address = everykind::placeAsInstrument(b, log, address).next;
    }
    if (!write(path, b.image())) return 1;

    testimage::MemoryImageBuilder onePage;
    onePage.image() = b.image();
    onePage.fill(0x40000, 0x10000, 0xFF);
    address = 0x40000;
    for (int n = 0; n < kOnePageLogs; ++n) {
        testimage::IntervalLog log = everykind::intervalLog(n, 8);
        log.header.logNo = quint16(n);
        log.startOnNewPage = true;
        log.dateTrailerAsWritten();
        const testimage::IntervalPlacement placed = everykind::placeAsInstrument(onePage, log, address);
        if ((placed.next - 1) / 0x100 != placed.header / 0x100) {
            std::fprintf(stderr, "log %d is longer than a page\n", n);
            return 1;
        }
        address = placed.next;
    }
    return write(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("FullRingOfOnePageLogs.DAT")),
                 onePage.image())
               ? 0
               : 1;
}
