// The memory-image download of the device control: blocks of 512 raw bytes, each stored at its
// own offset of the image file, and the hand-over of the file to the log collections.

#include <QFile>

#include <array>
#include <exception>

#include "core/IBinaryLogReader.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"

namespace {

QByteArray hex4(int v) {
    return QByteArray::number(quint16(v), 16).toUpper().rightJustified(4, '0');
}

// "Get FLASH Image" in the language of the texts.
QString flashImageText() {
    return modMain::LoadResText(6024);
}

// count bytes of the image file from address (00h past its end); none when it cannot be opened.
QByteArray imageBytes(const QString& path, qint32 address, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return modBinaryDump::ReadDumpBytes(file, address, count);
}

}  // namespace

void uclLmif::requestBlock(int block) {
    m_BlockOffset = block * kBlockBytes;
    m_BlockReceived = 0;
    ZqIrDA1->setBlockSize(kBlockBytes);
    // Late bytes of an earlier request must never land in this block. Those already here go
    // through the text buffer, which the request empties: the start of a late reply is then known
    // when its tail comes.
    if (!useIrDA()) {
        m_RxBuffer += mscComm->takeInput();
        mscComm->discardInput();
    }
    m_BlockLead.clear();
    DataSend(BuildFrame("EP,R," + hex4(block), EOT), true);
    m_Status = StatusBlockPending;
    while (m_Status == StatusBlockPending && !m_Cancel) yieldOnce();
    emit DumpMessage(flashImageText() + QLatin1Char(' ') + QString::fromLatin1(hex4(block)));
}

bool uclLmif::finishDump(bool ok) {
    if (ok && m_Status == StatusDone) return true;
    m_Status = StatusReady;
    emit Beep();
    return false;
}

bool uclLmif::makeImage(const QString& FilePath, bool prepare) {
    m_ImageFailure = {};
    // The image-file service makes the blank image on either link: a new file takes the place once
    // whole, so a disk without room for it keeps the image there, and its failure has its cause.
    ZqIrDA1->setImagePath(FilePath);
    m_ImageMade = !prepare || ZqIrDA1->createImage(kImageSize);
    if (!m_ImageMade) m_ImageFailure = ZqIrDA1->imageFailure();
    return m_ImageMade;
}

bool uclLmif::GetBinDump(const QString& FilePath, int sb, int eb) {
    m_Cancel = false;
    m_LogsAllRead = false;
    emit DumpMessage(QStringLiteral("Initialize Local Image"));
    m_BlockSize = kBlockBytes;
    const bool prepare = !QFile::exists(FilePath) || (sb == 0 && eb == 1023);
    if (!makeImage(FilePath, prepare)) return finishDump(false);
    emit DumpMessage(flashImageText());
    AddLog(modMain::LoadResText(5569, nowText()));
    m_Cancel = false;
    m_BinaryRetry = false;
    m_BinDumpPath = FilePath;
    bool complete = true;
    for (int block = sb; block <= eb; ++block) {
        requestBlock(block);
        AddLog(modMain::LoadResText(5570, nowText(), QString()));
        // A block that was not read leaves a hole: the download has failed, whatever follows.
        if (m_Status != StatusDone || m_Cancel) {
            complete = false;
            break;
        }
    }
    const bool done = finishDump(complete);
    // Only a read of the whole memory leaves no log behind.
    m_LogsAllRead = done && sb <= 0 && eb >= kImageSize / kBlockBytes - 1;
    return done;
}

bool uclLmif::readBlocks(int sb, int eb) {
    for (int block = sb; block <= eb; ++block) {
        requestBlock(block);
        if (m_Status != StatusDone || m_Cancel) return false;
    }
    return m_Status == StatusDone;
}

bool uclLmif::GetBinDump2(int sb, int eb) {
    m_Cancel = false;
    return finishDump(readBlocks(sb, eb));
}

std::optional<std::vector<QByteArray>> uclLmif::ReadBlocksAgain(const std::vector<int>& blocks) {
    m_BlockSize = kBlockBytes;
    m_BinaryRetry = false;
    std::vector<QByteArray> read;
    for (int block : blocks) {
        QByteArray bytes;
        m_BlockSink = &bytes;
        requestBlock(block);
        m_BlockSink = nullptr;
        if (m_Status != StatusDone || m_Cancel || bytes.size() != kBlockBytes) {
            finishDump(false);
            return std::nullopt;
        }
        read.push_back(std::move(bytes));
    }
    return read;
}

int uclLmif::inRecord(qint32 address, int recsize, bool brk) {
    const QByteArray block = imageBytes(m_BinDumpPath, address, kBlockBytes);
    if (recsize <= 0 || block.size() < kBlockBytes) return 0;
    bool used = false, blank = false;
    for (int at = 0; at + recsize <= kBlockBytes; at += recsize) {
        bool recordBlank = true;
        for (int i = 0; i < recsize && recordBlank; ++i) recordBlank = quint8(block[at + i]) == 0xFF;
        if (recordBlank) {
            blank = true;
            if (brk) break;
        } else {
            used = true;
        }
        if (used && blank) break;
    }
    return (used ? 2 : 0) + (blank ? 1 : 0);
}

bool uclLmif::GetFastBinDump(const QString& FilePath) {
    m_Cancel = false;
    m_LogsAllRead = false;
    emit DumpMessage(QStringLiteral("Initialize Local Image"));
    m_BlockSize = kBlockBytes;
    if (!makeImage(FilePath, true)) return finishDump(false);
    emit DumpMessage(flashImageText());
    AddLog(modMain::LoadResText(5569, nowText()));
    const platform::OleDate start = platform::now();
    m_BinDumpPath = FilePath;
    m_BinaryRetry = false;

    // Every range must be read whole: a range that stopped short ends the download as failed. The
    // ranges are parts of one read: only its end beeps.
    bool ok = true;
    auto range = [&](int a, int b) {
        if (ok && !readBlocks(a, b)) ok = false;
        return ok && !m_Cancel;
    };
    auto regionDone = [&] {
        if (!ok || m_Cancel) return false;
        AddLog(QStringLiteral("---"));
        return true;
    };
    // The event regions (power events, alarm and trouble events, calibration history with bump
    // tests), the snapshots and the interval trends are page rings: the pages in use may lie
    // anywhere, wrap from the last page to the first or follow blank pages (the snapshot scan visits
    // every page, the interval walk starts after a blank start of any length), so no blank page
    // tells where they end. Such a region is read whole.
    auto wholeRegion = [&](int first, int last) {
        if (!range(first, last)) return false;
        return regionDone();
    };
    // The alarm-trend reader takes a log only from a header at the head of a ring block, and its
    // 720 samples, whatever they hold, from the ring block the header's block word names. So a ring
    // block is read whole when its head holds data or a header names it; no other is ever read.
    auto alarmTrends = [&] {
        constexpr int kRingBlocks = 10, kBlocksEach = 24;
        auto firstBlock = [](int k) { return 128 + kBlocksEach * k; };
        std::array<bool, kRingBlocks> whole{};
        auto readRest = [&](int k) {
            whole[size_t(k)] = true;
            return range(firstBlock(k) + 1, firstBlock(k) + kBlocksEach - 1);
        };
        for (int k = 0; k < kRingBlocks; ++k) {
            if (!range(firstBlock(k), firstBlock(k))) return false;
            if ((inRecord(firstBlock(k) * kBlockBytes, 256, true) & 2) && !readRest(k)) return false;
        }
        for (int k = 0; k < kRingBlocks; ++k) {
            const QByteArray head = imageBytes(m_BinDumpPath, firstBlock(k) * kBlockBytes, 4);
            if (head.size() < 4 || quint8(head[0]) != modBinaryDump::kMarkByte ||
                quint8(head[1]) != modBinaryDump::kMarkByte)
                continue;
            const int named = (quint8(head[2]) << 8) | quint8(head[3]);
            if (named < kRingBlocks && !whole[size_t(named)] && !readRest(named)) return false;
        }
        return regionDone();
    };

    const bool complete = wholeRegion(0, 127) && alarmTrends() && wholeRegion(384, 511) &&
                          wholeRegion(512, 639) && wholeRegion(640, 767) && wholeRegion(768, 895) &&
                          wholeRegion(896, 1023);
    if (complete && ok && m_Status == StatusDone) {
        m_LogsAllRead = true;
        AddLog(modMain::LoadResText(
            5570, nowText(), platform::formatDate(platform::now() - start, QStringLiteral("hh:nn:ss"))));
        return true;
    }
    return finishDump(false);
}

bool uclLmif::ReadBinDump(const QString& FilePath, IBinaryLogReader* obj) {
    AddLog(modMain::LoadResText(5569, nowText()));
    if (obj) {
        try {
            obj->ReadBinaryLog(FilePath);  // the collection reports its own failures
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "logs of" << FilePath << "not read:" << e.what();
        }
    }
    AddLog(modMain::LoadResText(5570, nowText(), QString()));
    return true;
}
