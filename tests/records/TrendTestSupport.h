#pragma once
// Shared fixture of the trend-record tests: a temporary data location with a fresh log database and
// data folder, the program-wide paths pointing into it, and small database and file helpers.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "records/LogStore.h"
#include "tests/support/image/MemoryImageBuilder.h"

class TrendRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path() + "/location";
        QDir().mkpath(root + "/Data");
        modMain::ProgramFolder = root;
        modMain::DataLocation = root;
        modMain::DataFolder = root + "/Data";
        modMain::DatabasePath = root + "/ZD4410.db";
        modMain::CreateLogDatabase(modMain::DatabasePath);
        imagePath = root + "/ZD4410.DAT";
        records::RawExport = false;
        records::CondensedView = false;
        instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
    }
    void TearDown() override {
        records::RawExport = false;
        records::CondensedView = false;
    }

    qint64 rowCount(const char* table) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .toInt(0, "n");
    }
    platform::RecordSet rows(const QString& sql, const platform::SqlParams& params = {}) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(sql, params);
    }
    // Every file under the temporary folder, relative to it, so a test sees what landed where.
    QStringList allFiles() const {
        QStringList out;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(m_dir.path()).relativeFilePath(it.next());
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

    QString root;
    QString imagePath;
    std::shared_ptr<clsInstrument> instrument;

private:
    QTemporaryDir m_dir;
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
