#pragma once
// The demo instrument of "scripts/run --demo" against the real main window on the real serial port:
// the simulated instrument, set up as the demo sets it up, at the other end of a pseudo-terminal, and
// the main window on the real ports.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <vector>

#include "drilldown/frmIntermittence.h"
#include "platform/widgets/FlexGrid.h"
#include "records/clsAlarm.h"
#include "tests/download/PtyWindowFixture.h"
#include "tests/support/simulator/DemoInstrument.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"

inline constexpr double kSecond = 1.0 / 86400.0;

// What the alarm-trend window showed before it was closed.
struct Drill {
    bool opened = false;
    qint64 seqNo = -1;
};

class DemoInstrumentFixture : public PtyWindowFixture {
protected:
    void SetUp() override {
        PtyWindowFixture::SetUp();
        pty.withSimulator([this](zdsim::InstrumentSimulator& s) { demoinstrument::setUp(s, m_started); });
    }

    // "Complete Download": every log of the instrument stored.
    bool connectAndDownload() {
        if (!connectAndRead()) return false;
        window->downloadControl()->cmdDown_Click(0);
        return rows("Log_Head") > 0;
    }
    platform::RecordSet query(const QString& sql, const platform::SqlParams& params = {}) const {
        return platform::Database::open(modMain::DatabasePath).query(sql, params);
    }
    std::vector<qint64> logsOf(std::initializer_list<int> types) const {
        std::vector<qint64> out;
        for (int t : types) {
            const platform::RecordSet rs =
                query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? ORDER BY Dates"), {t});
            for (int r = 0; r < rs.rowCount(); ++r) out.push_back(rs.toInt(r, QStringLiteral("SeqNo")));
        }
        return out;
    }

    // Opens a stored log on the Data View page, as "View Data" opens the one chosen on the Data page.
    void view(int types, qint64 seqNo) {
        window->SelectedDataType = types;
        window->SelectedSeqNo = seqNo;
        window->dataViewControl()->cmdDetail_Click();
    }

    // The stored interval trend with an alarm (the sewer), -1 when there is none.
    qint64 sewer() const {
        const platform::RecordSet rs =
            query(QStringLiteral("SELECT RelNo FROM Interval_Event WHERE Gas1Event = -104"));
        return rs.rowCount() > 0 ? rs.toInt(0, QStringLiteral("RelNo")) : -1;
    }
    // The Data View table's row of the first warning, -1 when there is none.
    int warningRow() const { return firstRow(*window->dataViewPage()->vfgBrowse, QStringLiteral("WARNING")); }
    // The first row whose gas column (column 2) ends in the text given.
    static int firstRow(const platform::FlexGrid& grid, const QString& end) {
        for (int row = 1; row < grid.rows(); ++row)
            if (grid.textMatrix(row, 2).endsWith(end)) return row;
        return -1;
    }

    // Clicks a cell of the Data View's table with the mouse; an alarm-trend window that opens is
    // noted, handed to `whileOpen` and closed.
    Drill clickCell(int row, int col, const std::function<void(frmIntermittence&)>& whileOpen = {}) {
        platform::FlexGrid& grid = *window->dataViewPage()->vfgBrowse;
        const QModelIndex at = grid.model()->index(row, col);
        grid.scrollTo(at);
        QCoreApplication::processEvents();
        const QPoint p = grid.visualRect(at).center();
        Drill d;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* w = qobject_cast<frmIntermittence*>(QApplication::activeModalWidget());
            if (!w || d.opened) return;
            d.opened = true;
            d.seqNo = w->AlarmData().SeqNo();
            if (whileOpen) whileOpen(*w);
            w->reject();
        });
        poll.start();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid.viewport(), &e);
        }
        poll.stop();
        return d;
    }

    const QDateTime m_started = QDateTime::currentDateTime();
};
