#pragma once
// Set-up of the trend-record tests: the common record-test set-up on the real clock, with the raw
// export and condensed view off, and small file helpers.

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstring>

#include "records/LogStore.h"
#include "tests/records/RecordsTestBase.h"

class TrendRecordsTest : public RecordsDbTest {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        if (HasFatalFailure()) return;
        records::RawExport = false;
        records::CondensedView = false;
    }
    void TearDown() override {
        records::RawExport = false;
        records::CondensedView = false;
        RecordsDbTest::TearDown();
    }

    platform::RecordSet rows(const QString& sql, const platform::SqlParams& params = {}) const {
        return query(sql, params);
    }
    // Every file under the temporary folder, relative to it, so a test sees what landed where.
    QStringList allFiles() const {
        QStringList out;
        QDirIterator it(tempDir().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(tempDir().path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    QByteArray fileBytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool save(const testimage::MemoryImageBuilder& b, qint64 size = -1) const {
        return b.saveTo(imagePath, size);
    }
};

// The date and values of record n (from 1) of a trend file, as stored (no mapping).
struct StoredRecord {
    double date = 0;
    float values[5] = {};
};
inline StoredRecord storedRecord(const QByteArray& file, int n) {
    StoredRecord r;
    const qsizetype at = qsizetype(n - 1) * 28;
    if (at + 28 > file.size()) return r;
    std::memcpy(&r.date, file.constData() + at, 8);
    std::memcpy(r.values, file.constData() + at + 8, 20);
    return r;
}
