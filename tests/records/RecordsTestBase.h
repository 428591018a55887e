#pragma once
// Common set-up of the record tests: a data location with a fresh log database and data folder in a
// temporary folder, the program-wide paths pointing into it, the instrument the download control would
// attach, a memory image to place pages in, an optionally pinned clock, and small database helpers.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "tests/support/image/MemoryImageBuilder.h"

class RecordsDbTest : public ::testing::Test {
protected:
    // pinnedNow: the clock every test starts with; negative keeps the real clock.
    explicit RecordsDbTest(platform::OleDate pinnedNow = -1) : m_pinnedNow(pinnedNow) {}

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A subfolder, so a test can see that nothing lands beside the data location.
        root = m_dir.filePath(QStringLiteral("location"));
        ASSERT_TRUE(QDir().mkpath(root + "/Data"));
        modMain::ProgramFolder = root;
        modMain::DataLocation = root;
        modMain::DataFolder = root + "/Data";
        modMain::DatabasePath = root + "/ZD4410.db";
        modMain::CreateLogDatabase(modMain::DatabasePath);
        imagePath = root + "/ZD4410.DAT";
        platform::setNowForTesting(m_pinnedNow);
        instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
    }
    void TearDown() override { platform::setNowForTesting(-1); }

    // Saves the image (cut at size bytes when given) for the collections to read.
    void saveImage(qint64 size = -1) const { ASSERT_TRUE(image.saveTo(imagePath, size)); }
    // The image to read saved with these bytes, and the data folder empty for the trend files a read
    // writes.
    void freshImage(const QByteArray& bytes) {
        image.image() = bytes;
        saveImage();
        QDir(modMain::DataFolder).removeRecursively();
        QDir().mkpath(modMain::DataFolder);
    }

    platform::RecordSet query(const QString& sql, const platform::SqlParams& params = {}) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(sql, params);
    }
    void execute(const QString& sql, const platform::SqlParams& params = {}) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(sql, params);
    }
    int rowCount(const char* table) const {
        return int(
            query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))).toInt(0, "n"));
    }

    // The temporary folder that holds the data location.
    const QTemporaryDir& tempDir() const { return m_dir; }

    QString root;  // the data location
    QString imagePath;
    testimage::MemoryImageBuilder image;
    std::shared_ptr<clsInstrument> instrument;

private:
    QTemporaryDir m_dir;
    platform::OleDate m_pinnedNow;
};
