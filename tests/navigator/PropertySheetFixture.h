#pragma once
// The property grid of the Data page with its two buttons and the current log, over a real log
// database in a temporary data location that the real import of a memory image fills.

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>
#include <vector>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "navigator/LogPropertySheet.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "records/LogType.h"
#include "tests/navigator/NavigatorFixture.h"

using navtest::dashes;

class PropertySheetFixture : public RecordsDbTest {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        if (HasFatalFailure()) return;
        context.vfgLog = &grid;
        context.cmdDetail = &cmdDetail;
        context.cmdLogInst = &cmdLogInst;
        context.databasePath = modMain::DatabasePath;
        context.dataLocation = root;
        context.selectedDataType = &selectedDataType;
        context.selectedSeqNo = &selectedSeqNo;
        context.formResize = [this] { ++layouts; };
    }

    // The import of every kind the image holds, as a download stores them.
    void import(const testimage::MemoryImageBuilder& memoryImage) {
        ASSERT_TRUE(memoryImage.saveTo(imagePath));
        // A fresh instrument each time, as each download attaches its own.
        auto importer = std::make_shared<clsInstrument>();
        importer->setRomNumber(4410);
        navtest::storeEveryKind(imagePath, importer);
    }

    // The SeqNo of the nth stored log of a kind, oldest first.
    qint64 seqNoOf(int kind, int nth = 0) const {
        const platform::RecordSet rs =
            query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? ORDER BY Dates, SeqNo"), {kind});
        if (nth >= rs.rowCount()) {
            ADD_FAILURE() << "no log " << nth << " of kind " << kind;
            return -1;
        }
        return rs.toInt(nth, QStringLiteral("SeqNo"));
    }
    // One column of a stored head row changed in place (the column name is the test's own).
    void setHead(qint64 seqNo, const char* column, const platform::SqlParam& value) const {
        execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(QLatin1String(column)),
                {value, seqNo});
    }

    // A copy of a stored row under a new SeqNo, so a case can change it without touching others.
    void cloneRow(const char* table, qint64 seqNo, qint64 newSeqNo) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        const QString t = QLatin1String(table);
        db.execute(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM %1 WHERE SeqNo = ?").arg(t),
                   {seqNo});
        db.execute(QStringLiteral("UPDATE copied SET SeqNo = ?"), {newSeqNo});
        db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM copied").arg(t));
        db.execute(QStringLiteral("DROP TABLE copied"));
    }
    // One column of a stored row changed in place (table and column names are the test's own).
    void setColumn(const char* table, qint64 seqNo, const char* column,
                   const platform::SqlParam& value) const {
        execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE SeqNo = ?")
                    .arg(QLatin1String(table), QLatin1String(column)),
                {value, seqNo});
    }

    // One stored column a case changes (table and column names are the test's own).
    struct Change {
        const char* table;
        const char* column;
        platform::SqlParam value;
    };
    // A copy of the log's head row and of one of its detail rows under newSeqNo, tied together, with
    // the changes of one case applied; a case never touches the imported rows.
    void cloneLog(qint64 log, const char* detailTable, qint64 detail, qint64 newSeqNo,
                  const std::vector<Change>& changes) const {
        cloneRow("Log_Head", log, newSeqNo);
        cloneRow(detailTable, detail, newSeqNo);
        setColumn(detailTable, newSeqNo, "RelNo", newSeqNo);
        for (const Change& c : changes) setColumn(c.table, newSeqNo, c.column, c.value);
    }

    // ---- the detail rows of one log (the table name is the test's own)

    int detailCount(const char* table, qint64 relNo) const {
        return int(
            query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE RelNo = ?").arg(QLatin1String(table)),
                  {relNo})
                .toInt(0, "n"));
    }
    // Keeps the newest n detail rows of the log.
    void keepNewestDetails(const char* table, qint64 relNo, int n) const {
        execute(QStringLiteral("DELETE FROM %1 WHERE RelNo = ? AND SeqNo NOT IN "
                               "(SELECT SeqNo FROM %1 WHERE RelNo = ? ORDER BY Dates DESC LIMIT ?)")
                    .arg(QLatin1String(table)),
                {relNo, relNo, n});
    }
    qint64 newestDetail(const char* table, qint64 relNo) const {
        return query(QStringLiteral("SELECT SeqNo FROM %1 WHERE RelNo = ? ORDER BY Dates DESC")
                         .arg(QLatin1String(table)),
                     {relNo})
            .toInt(0, "SeqNo");
    }

    platform::RecordSet headRow(qint64 seqNo) const {
        return query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo});
    }
    // A property row: the label and the value in every gas column.
    static QStringList across(const QString& label, const QString& value) {
        return QStringList{label, value, value, value, value};
    }

    void show(const QString& key) { LogPropertySheet::ShowLogProperties(context, key); }
    void show(qint64 seqNo, const char* letter) { show(QString::number(seqNo) + ' ' + letter); }

    QStringList row(int r) const {
        QStringList texts;
        for (int c = 0; c < grid.cols(); ++c) texts << grid.textMatrix(r, c);
        return texts;
    }
    std::vector<QStringList> rows() const {
        std::vector<QStringList> out;
        for (int r = 0; r < grid.rows(); ++r) out.push_back(row(r));
        return out;
    }
    std::vector<int> hiddenCols() const {
        std::vector<int> out;
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.colHidden(c)) out.push_back(c);
        return out;
    }
    bool centred(int r, int c) const { return grid.cellAlignment(r, c) == Qt::AlignCenter; }
    bool left(int r, int c) const { return grid.cellAlignment(r, c) == (Qt::AlignLeft | Qt::AlignVCenter); }
    // The cells of a row that show as one: the grid's span at that cell.
    int span(int r, int c) const { return grid.columnSpan(r, c); }

    platform::FlexGrid grid;
    QPushButton cmdDetail, cmdLogInst;
    qint32 selectedDataType = 0;
    qint64 selectedSeqNo = 0;
    int layouts = 0;
    LogPropertySheet::Context context;
};
