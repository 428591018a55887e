/*
 * The region is read in one go and the file closed before the first callback, so visitors work on
 * memory alone. An exception from a visitor ends the walk with false, but pages already visited
 * are not undone.
 */
#include "records/EventPages.h"

#include <QFile>

#include <exception>

#include "core/modBinaryDump.h"
#include "platform/Trace.h"

namespace records {

bool WalkEventPages(const QString& fpath, qint32 regionStart,
                    const std::function<void(qint32 address, const QByteArray& page)>& visit) {
    QFile file(fpath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // One read of the region: the bytes past the file's end are simply absent.
    QByteArray region;
    if (file.size() > regionStart) {
        if (!file.seek(regionStart)) return false;
        region = file.read(qint64(kEventPageSize) * kEventRegionPages);
        // A failed read may return fewer bytes just as a short file does; only error() tells them
        // apart.
        if (file.error() != QFileDevice::NoError) return false;
    }
    file.close();

    try {
        for (int i = 0; i < kEventRegionPages; ++i) {
            const qsizetype offset = qsizetype(i) * kEventPageSize;
            // With 300 bytes in the region, page 0 gets 256, page 1 gets 44 and the rest are
            // empty.
            const QByteArray page =
                offset < region.size() ? region.mid(offset, kEventPageSize) : QByteArray();
            visit(regionStart + qint32(offset), page);
        }
    } catch (const std::exception& e) {
        qCWarning(lcCaught) << "event pages of" << fpath << "not read:" << e.what();
        return false;
    }
    return true;
}

bool PageStartsWithMark(const QByteArray& page) {
    return modBinaryDump::MarkAt(page, 0);
}

}  // namespace records
