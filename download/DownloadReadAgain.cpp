// The second read of the blocks the interval ring's reading rests on. The line is the suspect, the
// instrument's memory the truth: a byte the line changed does not come back the same, so the ring is
// stored only where its deciding blocks read alike twice.

#include <QStringList>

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

QString placesOf(const std::vector<int>& blocks) {
    QStringList places;
    for (int block : blocks)
        places << QString::number(block * modBinaryDump::kBlockSize, 16).toUpper() + QLatin1Char('h');
    return places.join(QStringLiteral(", "));
}

}  // namespace

DownloadControl::RingReadAgain DownloadControl::ReadRingAgain(const QString& path) {
    RingReadAgain r;
    uclLmif& d = *m_host.device;
    QByteArray image;
    if (!modBinaryDump::LoadDump(path, &image)) {
        r.read = false;
        return r;
    }
    const std::vector<int> blocks = modBinaryDump::IntervalBlocksToReadAgain(image);
    if (blocks.empty()) return r;
    const std::optional<std::vector<QByteArray>> again = d.ReadBlocksAgain(blocks);
    if (!again) {
        r.read = false;
        // A block that timed out ends this read, not the person's run: the checks after it still ask.
        if (d.BinaryRetry()) d.setCancel(false);
        return r;
    }
    std::vector<QByteArray> last;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (modBinaryDump::CompareSecondRead(image, blocks[i], (*again)[i]) !=
            modBinaryDump::SecondRead::Differs)
            continue;
        r.changed.push_back(blocks[i]);
        last.push_back((*again)[i]);
    }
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

void DownloadControl::tellRingNotReadAlike(const RingReadAgain& again) {
    const auto tell = [this](const QString& line, long colour) {
        m_host.device->AddLog(line);
        m_host.addInfo(line, colour);
        m_notStored.add(line, colour);
    };
    if (!again.read) {
        tell(modMain::LoadResText(kNotReadAgainText), kRed);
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
