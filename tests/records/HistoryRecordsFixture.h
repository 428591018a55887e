#pragma once
// Shared set-up of the calibration-history and snapshot tests: a real database file in a temporary
// folder, a pinned clock, the instrument the download control attaches, and a memory image to place
// pages in.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "tests/support/image/MemoryImageBuilder.h"

class HistoryRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        modMain::DataLocation = m_dir.path();
        modMain::DataFolder = m_dir.filePath(QStringLiteral("Data"));
        modMain::DatabasePath = m_dir.filePath(QStringLiteral("ZD4410.db"));
        modMain::CreateLogDatabase(modMain::DatabasePath);
        imagePath = m_dir.filePath(QStringLiteral("ZD4410.DAT"));
        platform::setNowForTesting(firstImport());
        instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
    }
    void TearDown() override { platform::setNowForTesting(-1); }

    void saveImage(qint64 size = -1) { ASSERT_TRUE(image.saveTo(imagePath, size)); }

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
    QString dirPath(const QString& name) const { return m_dir.filePath(name); }

    // Functions, not constants: dates are made after static start-up, whose order across files is open.
    static platform::OleDate firstImport() { return platform::makeDate(2024, 5, 1, 12, 0, 0); }
    static platform::OleDate secondImport() { return platform::makeDate(2024, 5, 2, 8, 30, 15); }

    testimage::MemoryImageBuilder image;
    std::shared_ptr<clsInstrument> instrument;
    QString imagePath;

private:
    QTemporaryDir m_dir;
};
