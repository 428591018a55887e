// links: zd_settings zd_core Qt6::Widgets
// The Last Calibration page over the latest calibration of 5,000 instruments: each view filled
// from the database (target under 0.25 s for the lists, under 0.5 s for the 15,001-row record view).
#include <benchmark/benchmark.h>

#include <QRadioButton>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "settings/LastCalibrationControl.h"
#include "settings/LastCalibrationPage.h"

namespace {

// Times the filling of the history table in three views from a database of made-up calibration
// rows. location() builds that database on first use and leaves its path in modMain, so it has to
// run before a control reads from it. BM_FillView then makes its own page and control, picks the
// view by its button and calls ShowCalHistory in the loop.
constexpr int kInstruments = 5000;

struct Location {
    QTemporaryDir dir;
    Location() {
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::DatabasePath = dir.path() + "/ZD4410.db";
        modMain::CreateLogDatabase(modMain::DatabasePath);
        modMain::LimitDays = 7;
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        platform::Transaction tx = db.transaction();
        QString columns = "SeqNo,SerialNo,UserID,StationID,WriteDates,CalLimit";
        QString marks = "?,?,?,?,?,?";
        for (int g = 1; g <= 5; ++g) {
            // arg(g) replaces every %1 in the string, so one call names seven columns. The marks
            // grow by seven as well, to 6 + 5 * 7 = 41, and the values bound below must keep this
            // order.
            columns +=
                QStringLiteral(
                    ",Gas%1Name,Gas%1Point,Gas%1Enable,Gas%1AutoCal,Gas%1CalDate,Gas%1Before,Gas%1After")
                    .arg(g);
            marks += ",?,?,?,?,?,?,?";
        }
        platform::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO cLatestHist (%1) VALUES (%2)").arg(columns, marks));
        const platform::OleDate now = platform::now();
        for (int i = 0; i < kInstruments; ++i) {
            platform::SqlParams v{qint64(i + 1),
                                  QStringLiteral("SN%1").arg(i, 5, 10, QLatin1Char('0')),
                                  QStringLiteral("USER%1").arg(i % 7),
                                  QStringLiteral("ST%1").arg(i % 10),
                                  platform::SqlDate{now - i % 200},
                                  90};
            // Dates count in days: i = 20 with g = 2 gives (140 + 2) % 120 = 22 days ago. g = 3,
            // stored in the Gas4 columns, is the one gas not enabled.
            for (int g = 0; g < 5; ++g)
                v.insert(v.end(), {QStringLiteral("G%1").arg(g), 1, g != 3, 50.0,
                                   platform::SqlDate{now - (i * 7 + g) % 120}, 10.5, 50.0});
            insert.execute(v);
        }
        tx.commit();
    }
};

Location& location() {
    static Location l;
    return l;
}

void BM_FillView(benchmark::State& state) {
    location();
    LastCalibrationPage page;
    LastCalibrationHost host;
    host.page = &page;
    LastCalibrationControl control(host);
    const int view = int(state.range(0));
    page.optHistory[size_t(view)]->setChecked(true);
    // The page is not shown, so this measures the filling without any painting.
    for (auto _ : state) control.ShowCalHistory();
    state.counters["rows"] = page.vfgHistory->rows();
}
BENCHMARK(BM_FillView)->ArgName("view")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // No releasing callback is passed, since page and control are locals of BM_FillView and the
    // static Location holds no widget.
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
