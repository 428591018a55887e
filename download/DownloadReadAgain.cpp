// The second read of the blocks the interval ring's reading rests on. The line is the suspect, the
// instrument's memory the truth: a byte the line changed does not come back the same, so the ring is
// stored only where its deciding blocks read alike twice, or differ only by what the instrument wrote
// between the two reads (its open newest log writing on), which is its own and true at each moment.

#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/IntervalRingReadAgain.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"

namespace {

constexpr int kLineChangedText = 5490;    // ~1 the places read twice that came back different
constexpr int kNotReadAgainText = 5491;   // the second read failed
constexpr int kSettledText = 5492;        // ~1 reads more: the places came back the same
constexpr int kStillChangedText = 5493;   // ~1 reads more: they still came back different
constexpr int kDownloadAgainText = 5494;  // no read more: download again
constexpr int kImageNotLoadedText = 5905;   // ~1 the image file, which could not be read back
constexpr int kLoggedMeanwhileText = 5906;  // ~1 the places: the instrument logged between the two reads
constexpr int kNotReadTwiceText = 5907;     // an image file not read twice: judged by its bytes alone

QString placesOf(const std::vector<int>& blocks) {
    QStringList places;
    for (int block : blocks)
        places << QString::number(block * modBinaryDump::kBlockSize, 16).toUpper() + QLatin1Char('h');
    return places.join(QStringLiteral(", "));
}

}  // namespace

DownloadControl::RingReadAgain DownloadControl::ReadRingAgain(const QString& path) {
    namespace bd = modBinaryDump;
    RingReadAgain r;
    uclLmif& d = *m_host.device;
    QByteArray image;
    if (!bd::LoadDump(path, &image)) {
        r.loaded = false;
        return r;
    }
    // Decoded once: the blocks to read again, their comparison and the walk all go by this decode.
    r.first = std::make_shared<const bd::RingInHand>(bd::RingInHandOf(std::move(image)));
    const bd::RingInHand& first = *r.first;
    const std::vector<int> blocks = bd::IntervalBlocksToReadAgain(first.image, first.ring, first.range);
    if (blocks.empty()) return r;
    const std::optional<std::vector<QByteArray>> again = d.ReadBlocksAgain(blocks);
    if (!again) {
        r.read = false;
        // A block that timed out ends this read, not the person's run: the checks after it still ask.
        if (d.BinaryRetry()) d.setCancel(false);
        return r;
    }
    bd::SecondReadOfRing compared =
        bd::CompareSecondReads(first.image, first.ring, first.range, blocks, *again);
    r.changed = std::move(compared.changed);
    r.grown = std::move(compared.grown);
    if (!r.grown.empty()) {
        // What each read shows is true at its moment: the later one holds the newest as far as it got.
        r.later = std::make_shared<const bd::RingInHand>(
            bd::RingInHandOf(std::move(compared.later), std::move(compared.laterRing)));
        r.firstHoldsMore = compared.firstHoldsMore;
    }
    std::vector<QByteArray> last;
    for (int block : r.changed)
        last.push_back(
            (*again)[size_t(std::lower_bound(blocks.begin(), blocks.end(), block) - blocks.begin())]);
    // Nothing of them is stored this time, whatever follows; read again, as a request is sent again, up
    // to the resends allowed, they tell whether the line has settled and what the person can do.
    while (!r.changed.empty() && !r.settled && r.moreReads < d.Retry()) {
        const std::optional<std::vector<QByteArray>> next = d.ReadBlocksAgain(r.changed);
        if (!next) {
            if (d.BinaryRetry()) d.setCancel(false);
            break;
        }
        ++r.moreReads;
        r.settled = *next == last;
        last = *next;
    }
    return r;
}

void DownloadControl::tellRingGrown(const RingReadAgain& again) {
    const QString line = modMain::LoadResText(kLoggedMeanwhileText, placesOf(again.grown));
    m_host.device->AddLog(line);
    m_host.addInfo(line, kAutoStart);
    // Told and shown again after the reset, holding nothing: every log is stored.
    m_notStored.notes.emplace_back(line, kAutoStart);
}

void DownloadControl::tellNotReadTwice() {
    // The debug import's own record: the serial log, beside the lines of each kind it imports.
    m_host.device->AddLog(modMain::LoadResText(kNotReadTwiceText));
}

void DownloadControl::tellRingNotReadAlike(const RingReadAgain& again) {
    const auto tell = [this](const QString& line, long colour) {
        m_host.device->AddLog(line);
        m_host.addInfo(line, colour);
        m_notStored.add(line, colour);
    };
    if (!again.loaded || !again.read) {
        tell(again.loaded ? modMain::LoadResText(kNotReadAgainText)
                          : modMain::LoadResText(kImageNotLoadedText, *m_host.dumpFilePath),
             kRed);
        tell(modMain::LoadResText(kDownloadAgainText), kAutoStart);
        return;
    }
    tell(modMain::LoadResText(kLineChangedText, placesOf(again.changed)), kRed);
    const QString reads = QString::number(again.moreReads);
    if (again.settled)
        tell(modMain::LoadResText(kSettledText, reads), kAutoStart);
    else if (again.moreReads > 0)
        tell(modMain::LoadResText(kStillChangedText, reads), kAutoStart);
    else
        tell(modMain::LoadResText(kDownloadAgainText), kAutoStart);
}
