#pragma once
// The set-up both the Data View tests and the alarm-trend window's tests start from: English texts,
// a fixed "now", a data location in a temporary folder with an empty log database, the export's
// fault injection off, an instrument to store logs for, scripted dialogs, and the grid readers.

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "records/LogStore.h"
#include "tests/view/DataLocation.h"
#include "view/ExportText.h"

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class LocationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("location"));
        ASSERT_TRUE(QDir().mkpath(root + "/Data"));
        testlocation::Use(root);
        records::RawExport = false;
        ExportText::Writer::FailAfterBytesForTesting = -1;
        // The heads of the per-instrument logs are dated at their import.
        platform::setNowForTesting(platform::makeDate(2024, 8, 1, 12, 0, 0));
        instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
    }
    void TearDown() override {
        platform::setUiLanguage(platform::UiLanguage::System);
        platform::setNowForTesting(-1);
    }

    platform::RecordSet query(const QString& sql, const platform::SqlParams& params = {}) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(sql, params);
    }
    static QStringList rowTexts(const platform::FlexGrid& g, int row, int firstCol = 0, int lastCol = -1) {
        QStringList out;
        const int last = lastCol < 0 ? g.cols() - 1 : lastCol;
        for (int c = firstCol; c <= last; ++c) out << g.textMatrix(row, c);
        return out;
    }
    static long colorAt(const platform::FlexGrid& g, int row, int col) {
        const auto c = g.cellBackColor(row, col);
        return c ? long(c->red()) + 256L * c->green() + 65536L * c->blue() : 0;
    }

    QString root;
    std::shared_ptr<clsInstrument> instrument;
    platform::ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
};
