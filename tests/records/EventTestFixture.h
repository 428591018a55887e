#pragma once
// Shared set-up of the event-log tests: a real database file in a temporary folder, a pinned clock,
// the instrument the download control would attach, and a memory image to place pages in.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "tests/support/image/MemoryImageBuilder.h"

class EventDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        modMain::DataLocation = m_dir.path();
        modMain::DataFolder = m_dir.filePath(QStringLiteral("Data"));
        modMain::DatabasePath = m_dir.filePath(QStringLiteral("ZD4410.db"));
        modMain::CreateLogDatabase(modMain::DatabasePath);
        imagePath = m_dir.filePath(QStringLiteral("ZD4410.DAT"));
        setNow(kFirstImport());
        instrument = std::make_shared<clsInstrument>();
        instrument->setUserID(QStringLiteral("INSTR-USER"));
        instrument->setStationID(QStringLiteral("INSTR-STATION"));
        instrument->setSerialNo(QStringLiteral("INSTR-SN"));
        instrument->setRomNumber(4410);
    }
    void TearDown() override { platform::setNowForTesting(-1); }

    static void setNow(platform::OleDate date) { platform::setNowForTesting(date); }

    // Saves the image (cut at size bytes when given) for the collections to read.
    void saveImage(qint64 size = -1) { ASSERT_TRUE(image.saveTo(imagePath, size)); }

    // What the download control does with a collection: scan, then attach the instrument and store
    // each log in position order. Returns the scan's result.
    template <class Collection>
    bool import(Collection& logs) {
        const bool ok = logs.ReadBinaryLog(imagePath);
        for (int i = 1; i <= logs.Count(); ++i) {
            logs.Item(i)->setInstrument(instrument);
            logs.Item(i)->Update();
        }
        return ok;
    }
    template <class Collection>
    bool importNew() {
        Collection logs;
        return import(logs);
    }

    // The same through the collection's one-transaction store.
    template <class Collection>
    bool importBatched() {
        Collection logs;
        const bool ok = logs.ReadBinaryLog(imagePath);
        logs.UpdateAll(instrument);
        return ok;
    }

    platform::RecordSet query(const QString& sql, const platform::SqlParams& params = {}) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(sql, params);
    }
    void execute(const QString& sql, const platform::SqlParams& params = {}) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(sql, params);
    }
    int rowCount(const char* table) {
        return int(
            query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))).toInt(0, "n"));
    }

    // Functions, not constants: dates are made after static initialisation has finished.
    static platform::OleDate kFirstImport() { return platform::makeDate(2024, 5, 1, 12, 0, 0); }
    static platform::OleDate kSecondImport() { return platform::makeDate(2024, 5, 2, 8, 30, 15); }

    testimage::MemoryImageBuilder image;
    std::shared_ptr<clsInstrument> instrument;
    QString imagePath;

private:
    QTemporaryDir m_dir;
};
