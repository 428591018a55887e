// The memory-image download of the device control: blocks of 512 raw bytes, each stored at its
// own offset of the image file, and the hand-over of the file to the log collections.

#include <QFile>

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
    emit DumpMessage(QStringLiteral("Get FLASH Image ") + QString::fromLatin1(hex4(block)));
}

bool uclLmif::finishDump(bool ok) {
    if (ok && m_Status == StatusDone) return true;
    m_Status = StatusReady;
    emit Beep();
    return false;
}

bool uclLmif::GetBinDump(const QString& FilePath, int sb, int eb) {
    m_Cancel = false;
    m_LogsAllRead = false;
    emit DumpMessage(QStringLiteral("Initialize Local Image"));
    m_BlockSize = kBlockBytes;
    const bool prepare = !QFile::exists(FilePath) || (sb == 0 && eb == 1023);
    bool ready = true;
    if (useIrDA()) {
        ZqIrDA1->setImagePath(FilePath);
        if (prepare) ready = ZqIrDA1->createImage(kImageSize);
    } else if (prepare) {
        ready = modBinaryDump::CreateBlankDump(FilePath, kImageSize);
    }
    if (!ready) return finishDump(false);
    emit DumpMessage(QStringLiteral("Get FLASH Image"));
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

bool uclLmif::GetBinDump2(int sb, int eb, int recsize) {
    m_Cancel = false;
    int blankRun = 0;
    bool complete = true;
    for (int block = sb; block <= eb; ++block) {
        requestBlock(block);
        if (m_Status != StatusDone || m_Cancel) {
            complete = false;
            break;
        }
        if (recsize != 0) {
            if (inRecord(block * kBlockBytes, recsize, true) == 2)
                blankRun = 0;
            else if (++blankRun >= 3)
                break;  // the third block in a row holding a blank record ends the used part
        }
    }
    return finishDump(complete);
}

int uclLmif::inRecord(qint32 address, int recsize, bool brk) {
    QByteArray block;
    {
        QFile file(m_BinDumpPath);
        if (file.open(QIODevice::ReadOnly)) block = modBinaryDump::ReadDumpBytes(file, address, kBlockBytes);
    }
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
    ZqIrDA1->setImagePath(FilePath);
    if (!ZqIrDA1->createImage(kImageSize)) return finishDump(false);
    emit DumpMessage(QStringLiteral("Get FLASH Image"));
    AddLog(modMain::LoadResText(5569, nowText()));
    const platform::OleDate start = platform::now();
    m_BinDumpPath = FilePath;
    m_BinaryRetry = false;

    // Every range must be read whole: a range that stopped short ends the download as failed.
    bool ok = true;
    auto range = [&](int a, int b, int recsize) {
        if (ok && !GetBinDump2(a, b, recsize)) ok = false;
        return ok && !m_Cancel;
    };
    auto regionDone = [&] {
        if (!ok || m_Cancel) return false;
        AddLog(QStringLiteral("---"));
        return true;
    };
    // The four event regions (power events, alarm and trouble events, calibration history with
    // bump tests) are page rings: the pages in use may lie anywhere, wrap from the last page to the
    // first or follow blank pages, so no blank page tells where they end. Such a region is read whole.
    auto wholeRegion = [&](int first, int last) {
        if (!range(first, last, 0)) return false;
        return regionDone();
    };
    // A region read from its last block: full when that block is used throughout.
    auto fromLast = [&](int first, int last) {
        if (!range(last, last, 0)) return false;
        const int r = inRecord(last * kBlockBytes, 512, false);
        range(first, last - 1, r == 2 ? 0 : 256);
        return regionDone();
    };
    auto alarmTrends = [&] {
        for (int k = 0; k < 10; ++k) {
            const int f = 128 + 24 * k;
            if (!range(f, f, 0)) return false;
            const int r = inRecord(f * kBlockBytes, 256, true);
            if (r == 2 || r == 3) {
                if (!range(f + 1, f + 12, 0)) return false;
                if (!range(f + 13, f + 23, 16)) return false;
            }
        }
        return regionDone();
    };

    const bool complete = wholeRegion(0, 127) && alarmTrends() && fromLast(384, 511) && fromLast(512, 639) &&
                          wholeRegion(640, 767) && wholeRegion(768, 895) && wholeRegion(896, 1023);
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
