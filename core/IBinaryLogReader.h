#pragma once
// What the memory-image download hands an image to: each log collection reads its own kind.

#include <QString>

class IBinaryLogReader {
public:
    virtual ~IBinaryLogReader() = default;
    // Reads every log of the collection's kind out of the memory-image file; false when an error stopped the
    // walk. A trend file that cannot be written stops it with modTrendFile::TrendFileError.
    virtual bool ReadBinaryLog(const QString& fpath) = 0;
};
