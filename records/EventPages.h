#pragma once
// The page walk shared by the three event-log collections: 256 pages of 256 bytes from the start of
// a region of the memory-image file, each handed over with only the bytes the file really holds.

#include <QByteArray>
#include <QString>

#include <functional>

namespace records {

inline constexpr int kEventPageSize = 256;
inline constexpr int kEventRegionPages = 256;

// Calls visit(page address, page bytes) for every page of the region in address order. A page the
// file ends inside comes shorter than 256 bytes, one past the file's end comes empty, so no parser
// ever sees bytes that are not in the file. Returns false, without visiting further pages, when the
// file cannot be opened or read or when visit throws; true after the last page.
bool WalkEventPages(const QString& fpath, qint32 regionStart,
                    const std::function<void(qint32 address, const QByteArray& page)>& visit);

// True when the page holds both mark bytes EE EE at its start.
bool PageStartsWithMark(const QByteArray& page);

}  // namespace records
