/*
 * Shows the table cLatestHist in the page's grid and lets a row of it be printed or deleted.
 * Choosing an option leads through ShowCalHistory to fillList (views 0 and 1, one row per record)
 * or fillRecords (view 2, five rows per record), and both read the table afresh. fillList also
 * records in m_rowIdentity which database record stands in each grid row; mnuHistDel_Click relies
 * on that, so the two must stay in step row by row. After a deletion the grid is filled again from
 * the table.
 */
#include "settings/LastCalibrationControl.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <optional>
#include <vector>

#include "core/LocationTaken.h"
#include "core/modCalDue.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "navigator/frmPassword.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/VbColor.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "settings/LastCalibrationPage.h"

namespace {

const QString kDashes = QStringLiteral("-----");
constexpr int kRecordGases = 5;  // rows per instrument in the record view: every gas

// The texts of a head row of the list for one gas set (text 5661 with the set's five names).
QVariantList gasSetHead(const QVariantList& names) {
    QVariantList texts;
    // The same text with its bars goes whole to setFormatString for row 0; a head row further down
    // needs it cut into one text per column.
    for (const QString& t : modMain::LoadResTextArgs(5661, names).split(QLatin1Char('|'))) texts << t;
    return texts;
}

// Builds a column name of the table: gas 3 with "CalDate" gives "Gas3CalDate".
QString gasColumn(int gas, const char* what) {
    return QStringLiteral("Gas%1%2").arg(gas).arg(QLatin1String(what));
}

void emptyTableMessage() {
    platform::dialogs().msgBox(modMain::LoadResText(5352), platform::vbCritical, modMain::LoadResText(5353));
}

// The whole table, most recently written first; throws platform::DatabaseError.
platform::RecordSet readLatest() {
    // The connection lasts only for this call; callers work on the returned rows after it has
    // gone.
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    return db.query(QStringLiteral("SELECT * FROM cLatestHist ORDER BY WriteDates DESC"));
}

// Both views read the same table and say the same when it cannot be read or is empty;
// nothing when they have said so.
std::optional<platform::RecordSet> readLatestOrSay() {
    platform::RecordSet rs;
    try {
        rs = readLatest();
    } catch (const std::exception& e) {
        platform::dialogs().msgBox(
            modMain::LoadResText(5321) + QStringLiteral("\r\n") + QString::fromLocal8Bit(e.what()),
            platform::vbCritical, modMain::LoadResText(5322));
        return std::nullopt;
    }
    if (rs.rowCount() == 0) {
        emptyTableMessage();
        return std::nullopt;
    }
    return rs;
}

}  // namespace

LastCalibrationControl::LastCalibrationControl(LastCalibrationHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host)) {
    // The page must be set, as it is used without a check here and in the handlers; firstActivate,
    // historyEditBusy and layout may be null.
    LastCalibrationPage& p = *m_host.page;
    for (int i = 0; i < 3; ++i)
        connect(p.optHistory[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of option toggles two buttons, the one going off and the one coming on;
            // acting on the latter alone fills the grid once.
            if (on) optHistory_Click(i);
        });
    connect(p.cmdLastCal, &QPushButton::clicked, this, &LastCalibrationControl::cmdLastCal_Click);
    connect(p.mnuHistDel, &QAction::triggered, this, &LastCalibrationControl::mnuHistDel_Click);
    // With this policy Qt emits customContextMenuRequested instead of opening a menu itself.
    p.vfgHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.vfgHistory, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        vfgHistory_MouseDown(2, m_host.page->vfgHistory->viewport()->mapToGlobal(at));
    });
    connect(p.vfgHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { vfgHistory_SelChange(); });
    p.vfgHistory->setEditable(false);
}

int LastCalibrationControl::View() const {
    for (int i = 0; i < 3; ++i)
        if (m_host.page->optHistory[size_t(i)]->isChecked()) return i;
    // With no option checked ShowCalHistory fills nothing and only runs the layout.
    return -1;
}

void LastCalibrationControl::ShowCalHistory() {
    platform::Hourglass wait;
    const int view = View();
    if (view == 0 || view == 1)
        fillList(view == 0);
    else if (view == 2)
        fillRecords();
    if (m_host.layout) m_host.layout();
}

void LastCalibrationControl::fillList(bool dueOnly) {
    platform::FlexGrid& g = *m_host.page->vfgHistory;
    // Reset before the read: if it fails or finds nothing, only the head's entry is left and no
    // row can be deleted.
    m_rowIdentity.assign(1, Identity{});
    {
        // This batch ends before the read, which may open a message box; a second one covers the
        // fill.
        platform::FlexGrid::Update batch(g);
        g.clear();
        // Number, serial number, user, station, five gases and the write date: columns 0 to 9.
        g.setCols(10);
        g.setRows(1);
        // Every gas of the record is shown, gases 3 and 4 too.
        for (int c = 0; c < g.cols(); ++c) g.setColHidden(c, false);
    }
    // vfgHistory_SelChange tests this setting to tell the list views from the record view.
    g.setSelectionBehavior(QAbstractItemView::SelectRows);
    g.setSelectionMode(QAbstractItemView::SingleSelection);

    const std::optional<platform::RecordSet> latest = readLatestOrSay();
    if (!latest) return;
    const platform::RecordSet& rs = *latest;
    const int n = rs.rowCount();
    // Taken once, so that all rows are judged against the same moment.
    const platform::OleDate now = platform::now();

    struct Listed {
        int k;
        // Indexed by gas number 1 to 5; element 0 is not used.
        std::array<long, 6> colours;
    };
    std::vector<Listed> listed;
    for (int k = 0; k < n; ++k) {
        const int calLimit = int(rs.toInt(k, QStringLiteral("CalLimit")));
        Listed row{k, {}};
        bool anyDue = false;
        for (int gas = 1; gas <= 5; ++gas) {
            row.colours[size_t(gas)] =
                modCalDue::GetCalDueColor(rs.toDate(k, gasColumn(gas, "CalDate")), calLimit,
                                          rs.toBool(k, gasColumn(gas, "Enable")), modMain::LimitDays, now);
            anyDue = anyDue || row.colours[size_t(gas)] != 0;
        }
        // View 0 keeps a record as soon as one of its gases has a due colour; view 1 keeps every
        // record.
        if (!dueOnly || anyDue) listed.push_back(row);
    }

    // Rows are grouped by gas set: the head names the gases of the first row listed, and where a row's
    // gases differ from those of the row above, a head row of its own names them, so every date
    // stands under its own instrument's gas name.
    auto headTexts = [&rs](int k) {
        QVariantList names;
        for (int gas = 1; gas <= 5; ++gas) names << rs.toText(k, gasColumn(gas, "Name"));
        return names;
    };
    platform::FlexGrid::Update batch(g);
    // In view 0 nothing may be due. The head then takes the names of record 0, which exists
    // because an empty table has already returned above.
    QVariantList shownNames = headTexts(listed.empty() ? 0 : listed.front().k);
    g.setFormatString(modMain::LoadResTextArgs(5661, shownNames));
    // Must count exactly the rows the loop below writes. Three records with gas sets A, A and B
    // need 1 + 1 + 1 + 2 = 5 rows: the head, two records, a head row for B and its record.
    int rows = 1;
    for (size_t i = 0; i < listed.size(); ++i)
        rows += i > 0 && headTexts(listed[i].k) != headTexts(listed[i - 1].k) ? 2 : 1;
    g.setRows(rows);
    int r = 0;
    for (const Listed& row : listed) {
        const int k = row.k;
        const QVariantList names = headTexts(k);
        // shownNames holds the names of the record listed before, so this is the same comparison
        // as in the count above.
        if (names != shownNames) {
            shownNames = names;
            ++r;
            platform::SetGridRowTexts(g, r, 0, false, gasSetHead(names));
            for (int c = 0; c < g.cols(); ++c) g.setCellBackColor(r, c, g.palette().color(QPalette::Button));
            m_rowIdentity.resize(size_t(r) + 1);
            // The mark makes mnuHistDel_Click pass over this row, which stands for no record.
            m_rowIdentity[size_t(r)].gasSetHead = true;
        }
        ++r;
        // Kept as read from the table, because the grid shows dashes for blank values and its text
        // could not find the record again.
        Identity id{rs.toInt(k, QStringLiteral("SeqNo")), rs.toText(k, QStringLiteral("SerialNo")),
                    rs.toText(k, QStringLiteral("UserID")), rs.toText(k, QStringLiteral("StationID"))};
        // The number is the record's place in the whole table, so view 0 may skip some: records 0
        // and 3 show as 1 and 4.
        QVariantList texts{QString::number(k + 1), modMain::DashIfBlank(id.serialNo, 2),
                           modMain::DashIfBlank(id.userId, 0), modMain::DashIfBlank(id.stationId, 1)};
        for (int gas = 1; gas <= 5; ++gas)
            texts << (rs.toBool(k, gasColumn(gas, "Enable"))
                          ? modCalDue::FormatCalDate(rs.toDate(k, gasColumn(gas, "CalDate")))
                          : kDashes);
        texts << modCalDue::FormatCalDate(rs.toDate(k, QStringLiteral("WriteDates")));
        platform::SetGridRowTexts(g, r, 0, false, texts);
        for (int gas = 1; gas <= 5; ++gas)
            if (row.colours[size_t(gas)] > 0 && rs.toBool(k, gasColumn(gas, "Enable")))
                g.setCellBackColor(r, 3 + gas, platform::toQColor(row.colours[size_t(gas)]));
        // The due check is borrowed for the age of the download: the write date takes the place of
        // the calibration date and kDownloadAgeDays that of the limit. Only whether a colour
        // results matters; the cell itself turns kPink.
        if (modCalDue::GetCalDueColor(rs.toDate(k, QStringLiteral("WriteDates")), kDownloadAgeDays, true,
                                      modMain::LimitDays, now) > 0)
            g.setCellBackColor(r, 9, platform::toQColor(kPink));
        m_rowIdentity.resize(size_t(r) + 1);
        m_rowIdentity[size_t(r)] = id;
    }
}

void LastCalibrationControl::fillRecords() {
    platform::FlexGrid& g = *m_host.page->vfgHistory;
    // Nothing more is added in this view, so mnuHistDel_Click refuses all of its rows.
    m_rowIdentity.assign(1, Identity{});
    {
        platform::FlexGrid::Update batch(g);
        g.clear();
        g.setRows(1);
        g.setFormatString(modMain::LoadResText(5662));
        for (int c = 0; c < g.cols(); ++c) g.setColHidden(c, false);
    }
    g.setSelectionBehavior(QAbstractItemView::SelectItems);
    g.setSelectionMode(QAbstractItemView::NoSelection);

    const std::optional<platform::RecordSet> latest = readLatestOrSay();
    if (!latest) return;
    const platform::RecordSet& rs = *latest;
    const int n = rs.rowCount();
    const platform::OleDate now = platform::now();
    platform::FlexGrid::Update batch(g);
    g.clear();
    g.setCols(9);
    g.setRows(kRecordGases * n + 1);
    g.setFormatString(modMain::LoadResText(5662));
    for (int k = 0; k < n; ++k) {
        const int calLimit = int(rs.toInt(k, QStringLiteral("CalLimit")));
        for (int i = 0; i < kRecordGases; ++i) {
            const int gas = i + 1;
            // Row 0 is the head and each record takes five rows: record k = 2 with i = 3 (gas 4)
            // lands in row 5 * 2 + 1 + 3 = 14.
            const int row = kRecordGases * k + 1 + i;
            QVariantList texts;
            if (i == 0)
                texts << QString::number(k + 1)
                      << modMain::DashIfBlank(rs.toText(k, QStringLiteral("SerialNo")), 2)
                      << modMain::DashIfBlank(rs.toText(k, QStringLiteral("UserID")), 0)
                      << modMain::DashIfBlank(rs.toText(k, QStringLiteral("StationID")), 1);
            else
                texts << QString() << QString() << QString() << QString();
            texts << rs.toText(k, gasColumn(gas, "Name"));
            const bool enabled = rs.toBool(k, gasColumn(gas, "Enable"));
            const platform::OleDate calDate = rs.toDate(k, gasColumn(gas, "CalDate"));
            if (enabled) {
                const qint16 point = qint16(rs.toInt(k, gasColumn(gas, "Point")));
                // These three fill columns 5 to 7 and the due text column 8; a gas not enabled
                // gets four dashes to match.
                for (const char* what : {"Before", "After", "AutoCal"})
                    texts << modGasCommon::GasValueText(float(rs.toDouble(k, gasColumn(gas, what))), point);
                texts << modCalDue::GetCalDueText(calDate, calLimit, now);
            } else {
                texts << kDashes << kDashes << kDashes << kDashes;
            }
            platform::SetGridRowTexts(g, row, 0, false, texts);
            if (enabled) {
                const long colour =
                    modCalDue::GetCalDueColor(calDate, calLimit, true, modMain::LimitDays, now);
                if (colour > 0) g.setCellBackColor(row, 8, platform::toQColor(colour));
            }
        }
    }
}

void LastCalibrationControl::optHistory_Click(int index) {
    // While the flag is set a change of option does not read the table; without a flag from the
    // host it always does.
    if (!(m_host.firstActivate && *m_host.firstActivate)) ShowCalHistory();
    // Only the two list views can be printed.
    m_host.page->cmdLastCal->setEnabled(index == 0 || index == 1);
}

void LastCalibrationControl::cmdLastCal_Click() {
    platform::FlexGrid& g = *m_host.page->vfgHistory;
    if (g.rows() <= 0) return;
    frmPrint form;
    form.setDataType(records::kTypeLastCalibration);
    form.setPrintType(0);
    form.setHistoryGrid(&g);
    form.GoPrinter();
}

void LastCalibrationControl::vfgHistory_MouseDown(int button, const QPoint& globalPos) {
    const int view = View();
    // popup returns at once; the deletion starts later, from the action's triggered signal.
    if (button == 2 && (view == 0 || view == 1)) m_host.page->mnuHistDels->popup(globalPos);
}

void LastCalibrationControl::vfgHistory_SelChange() {
    // selectRow below can change the selection and bring this handler in again; the flag ends that
    // second call.
    if (editBusy()) return;
    editBusy() = true;
    platform::FlexGrid& g = *m_host.page->vfgHistory;
    if (g.selectionBehavior() == QAbstractItemView::SelectRows && g.currentIndex().isValid())
        g.selectRow(g.currentIndex().row());
    editBusy() = false;
}

void LastCalibrationControl::mnuHistDel_Click() {
    platform::FlexGrid& g = *m_host.page->vfgHistory;
    // Without a current cell the row counts as 0, the head, which the next test refuses.
    const int row = g.currentIndex().isValid() ? g.currentIndex().row() : 0;
    if (row <= 0 || size_t(row) >= m_rowIdentity.size() || m_rowIdentity[size_t(row)].gasSetHead) return;
    if (!frmPassword::Confirm(m_host.window, m_host.window)) return;
    if (platform::dialogs().msgBox(modMain::LoadResText(5357, g.textMatrix(row, 1)),
                                   int(platform::vbYesNo) | platform::vbInformation,
                                   modMain::LoadResText(5358)) != platform::vbYes)
        return;
    // Another program holds the location now: nothing of it is deleted.
    if (const std::optional<QString> taken = modMain::LocationTakenText()) {
        platform::dialogs().msgBox(*taken, platform::vbCritical, modMain::LoadResText(5358));
        return;
    }
    // Exactly the row shown: its key and identity as bound values, never text from the grid.
    const Identity id = m_rowIdentity[size_t(row)];
    try {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        platform::Transaction tx = db.transaction();
        db.execute(QStringLiteral(
                       "DELETE FROM cLatestHist WHERE SeqNo=? AND SerialNo=? AND UserID=? AND StationID=?"),
                   {id.seqNo, id.serialNo, id.userId, id.stationId});
        // A statement that throws skips the commit and goes to the message below, leaving the grid
        // as it was.
        tx.commit();
    } catch (const std::exception& e) {
        platform::dialogs().msgBox(modMain::LoadResText(5395, QString::fromLocal8Bit(e.what())),
                                   platform::vbCritical, modMain::LoadResText(5358));
        return;
    }
    // Rebuilds m_rowIdentity along with the grid, since the rows below the deleted one have moved
    // up.
    ShowCalHistory();
}
