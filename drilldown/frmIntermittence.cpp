#include "drilldown/frmIntermittence.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "drilldown/DrillIcons.h"
#include "drilldown/ExportName.h"
#include "drilldown/IntermittenceLayout.h"
#include "graph/TrendPlot.h"
#include "graph/uclVokGraph.h"
#include "platform/ColumnFit.h"
#include "platform/Database.h"
#include "platform/RunningSequence.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/CaptionFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/NoticeLine.h"
#include "platform/widgets/Screen.h"
#include "print/frmPrint.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "view/AlarmSummary.h"
#include "view/AlarmTableRow.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"
#include "view/ExportFile.h"
#include "view/ExportText.h"
#include "view/TrendGraph.h"

using platform::arrayName;
using platform::FlexGrid;

namespace {

QString text(int number) {
    return modMain::LoadResText(number);
}

// The layout's column widths for the first `count` columns (the last width stands for those beyond
// the list), with room made for a text that would be cut out of the columns with room to spare: a
// narrow window or a large scale cuts no date or value that the grid's width could show.
void setColumnWidths(FlexGrid& grid, const std::vector<double>& layoutWidths, int count) {
    if (layoutWidths.empty()) return;
    const std::vector<double> needed = grid.textWidthsTwips(grid.rows());
    std::vector<int> cols;
    std::vector<double> shares, needs;
    for (int c = 0; c < std::min(count, grid.cols()); ++c) {
        if (grid.colHidden(c)) continue;
        cols.push_back(c);
        shares.push_back(layoutWidths[std::min(size_t(c), layoutWidths.size() - 1)]);
        needs.push_back(size_t(c) < needed.size() ? needed[size_t(c)] : 0.0);
    }
    const std::vector<double> widths = platform::FitColumns(shares, needs);
    for (size_t i = 0; i < cols.size(); ++i) grid.setColWidthTwips(cols[i], std::floor(widths[i]));
}

}  // namespace

frmIntermittence::Fields& frmIntermittence::WindowFields() {
    static Fields fields;
    return fields;
}

clsAlarm& frmIntermittence::AlarmData() {
    std::shared_ptr<clsAlarm>& log = WindowFields().AlarmData;
    if (!log) log = std::make_shared<clsAlarm>();
    return *log;
}

frmIntermittence::frmIntermittence(QWidget* mainWindow, const DataViewPage& dataView) : QDialog(mainWindow) {
    setObjectName(QStringLiteral("frmIntermittence"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    platform::holdOwnerOnly(*this);
    createControls();
    wire();
    Form_Load(mainWindow, dataView);
}

frmIntermittence::~frmIntermittence() {
    // The graph's picture ends its open painter before the picture goes: taking it does that.
    vokGraph->Picture();
}

void frmIntermittence::ShowModal(QWidget* mainWindow, const DataViewPage& dataView) {
    if (!platform::mayOpenWindow()) return;
    frmIntermittence window(mainWindow, dataView);
    if (!window.Loaded()) return;
    window.exec();
}

// ---- controls ----------------------------------------------------------------------------------

void frmIntermittence::createControls() {
    fraMenu = platform::addFrame(this, QStringLiteral("fraMenu"), {0, 120, 10000, 7800});
    optBrowse[0] = platform::addOption(fraMenu, arrayName("optBrowse", 0),
                                       {120, 240, IntermittenceLayout::kOptionWidth0, 252});
    optBrowse[1] = platform::addOption(fraMenu, arrayName("optBrowse", 1),
                                       {1332, 240, IntermittenceLayout::kOptionWidth1, 252});
    chkEvent = platform::addCheck(fraMenu, QStringLiteral("chkEvent"),
                                  {2424, 240, IntermittenceLayout::kEventOnlyWidth, 252});
    chkEvent->hide();  // never shown: the window only ever holds alarm trends

    vfgSummary =
        platform::addControl<FlexGrid>(fraMenu, QStringLiteral("vfgSummary"), {120, 612, 8700, 1800});
    vfgSummary->setFixedRows(1);
    vfgSummary->setFixedCols(1);
    vfgSummary->hide();
    vfgBrowse = platform::addControl<FlexGrid>(fraMenu, QStringLiteral("vfgBrowse"), {120, 612, 8700, 5000});
    vfgBrowse->setFixedRows(1);
    vfgBrowse->setFixedCols(1);
    vokGraph =
        platform::addControl<graph::uclVokGraph>(fraMenu, QStringLiteral("vokGraph"), {120, 612, 8700, 4320});

    for (int i = 0; i < 7; ++i)
        chkBrowse[size_t(i)] = platform::addCheck(
            fraMenu, arrayName("chkBrowse", i), {120, 5100, IntermittenceLayout::kBoxWidths[size_t(i)], 252});
    chkBrowse[4]->hide();  // no fifth series
    lblTitle1 = platform::addLabel(fraMenu, arrayName("lblTitle", 1), {120, 5352, 600, 252});
    cmbBrowse = platform::addList(fraMenu, QStringLiteral("cmbBrowse"), {960, 5352, 1452, 300});
    for (int i = 0; i < 5; ++i)
        cmdBrowse[size_t(i)] =
            platform::addButton(fraMenu, arrayName("cmdBrowse", i), {5000.0 + 800 * i, 240, 780, 252});
    cmdBrowse[1]->hide();  // the clipboard is not offered
    sbrNotice = platform::addNoticeLine(this, QStringLiteral("sbrNotice"));
    // No button answers Enter: a key press never prints or exports by surprise.
    for (QPushButton* b : cmdBrowse) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void frmIntermittence::handle(const char* what, const std::function<void()>& handler) {
    platform::tryStep(QStringLiteral("alarm-trend window: ") + QLatin1String(what), handler);
}

void frmIntermittence::wire() {
    // No failure leaves a slot: each handler's is traced and the window stays as the user can go on.
    for (int i = 0; i < 2; ++i)
        connect(optBrowse[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) handle("the Table/Graph switch", [&] { optBrowse_Click(i); });
        });
    for (int i = 0; i < 7; ++i)
        connect(chkBrowse[size_t(i)], &QCheckBox::toggled, this,
                [this, i] { handle("a graph box", [&] { chkBrowse_Click(i); }); });
    connect(cmbBrowse, &QComboBox::currentIndexChanged, this,
            [this] { handle("the zoom list", [&] { cmbBrowse_Click(); }); });
    for (int i = 0; i < 5; ++i)
        connect(cmdBrowse[size_t(i)], &QPushButton::clicked, this,
                [this, i] { handle("a command button", [&] { cmdBrowse_Click(i); }); });
}

bool frmIntermittence::tableOn() const {
    return optBrowse[0]->isChecked();
}

bool frmIntermittence::graphOn() const {
    return optBrowse[1]->isChecked();
}

// ---- opening -----------------------------------------------------------------------------------

void frmIntermittence::applyFont() {
    const QFont font = DisplayFontConvert::toQFont(modMain::DisplayFont);
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    fraMenu->setFont(bold);
    sbrNotice->setFixedHeight(platform::noticeLineHeight(*sbrNotice));
}

void frmIntermittence::setCaptions() {
    fraMenu->setTitle(text(5151));
    platform::setCaption(optBrowse[0], text(5152));
    platform::setCaption(optBrowse[1], text(5153));
    // The defaults instrument's gas names until the graph fill gives the trend's own.
    for (int i = 0; i < 4; ++i)
        platform::setCaption(chkBrowse[size_t(i)], modMain::SettingsInstrument().GasName(i));
    platform::setCaption(chkBrowse[5], text(5154));
    platform::setCaption(chkBrowse[6], text(5155));
    platform::setCaption(lblTitle1, text(5156));
    platform::autoSizeTwips(lblTitle1);
    platform::setCaption(cmdBrowse[0], text(5161));
    platform::setCaption(cmdBrowse[1], text(5157));
    platform::setCaption(cmdBrowse[2], text(5158));
    platform::setCaption(cmdBrowse[3], text(5159));
    platform::setCaption(cmdBrowse[4], text(9101));
    platform::setCaption(chkEvent, text(5160));
    fitCaptions();
}

void frmIntermittence::fitCaptions() {
    // Every layout fits the captions to the places and room it gives (the zoom label is sized to
    // its text); only captions whose text, place or font changed, or that lost room, fit again.
    Form_Resize();
}

void frmIntermittence::Form_Load(QWidget* mainWindow, const DataViewPage& dataView) {
    applyFont();
    const QString partNo =
        text(101) == QLatin1String("JP") ? QStringLiteral("47219") : QStringLiteral("47220");
    setWindowTitle(text(5001) + QStringLiteral(" [P.No.") + partNo + QLatin1Char(']'));

    // The main window's outer size, within what the screen has room for; the frame is taken to
    // be as thick as the main window's.
    const double dpi = platform::screenDpi();
    const QSize frame = mainWindow ? mainWindow->frameGeometry().size() - mainWindow->size() : QSize();
    const platform::TwipsRect screen = platform::screenTwips();
    const platform::TwipsRect outer =
        mainWindow ? platform::toTwips(mainWindow->frameGeometry(), dpi) : platform::TwipsRect{};
    const IntermittenceLayout::Opening open =
        IntermittenceLayout::OpeningSize(outer.width, outer.height, screen.width, screen.height);
    setMinimumSize(platform::twipsToPixels(open.minWidth, dpi) - frame.width(),
                   platform::twipsToPixels(open.minHeight, dpi) - frame.height());
    if (mainWindow)
        resize(platform::twipsToPixels(open.width, dpi) - frame.width(),
               platform::twipsToPixels(open.height, dpi) - frame.height());
    vfgSummary->setVisible(!dataView.vfgSummary->isHidden());
    setCaptions();

    const bool tableView = dataView.optBrowse[0]->isChecked();
    const bool graphView = dataView.optBrowse[1]->isChecked();
    vfgBrowse->setVisible(tableView);
    vokGraph->setVisible(graphView);
    lblTitle1->setVisible(graphView);
    cmbBrowse->setVisible(graphView);
    for (int i = 0; i < 7; ++i) chkBrowse[size_t(i)]->setChecked(dataView.chkBrowse[size_t(i)]->isChecked());
    optBrowse[0]->setChecked(tableView);
    optBrowse[1]->setChecked(graphView);

    if (!LoadTrend()) return;
    optBrowse_Click(0);
}

bool frmIntermittence::LoadTrend() {
    fraMenu->hide();
    WindowFields().Kind = DrillDown::DrillKind;
    clsAlarm& log = AlarmData();
    log.ClearDatas();
    for (int i = 0; i < 4; ++i) cmdBrowse[size_t(i)]->setEnabled(true);
    chkEvent->setEnabled(false);

    // A row the search found may be gone since, or its number taken by a log of another kind (deleted
    // and stored again by another program sharing the data location).
    const platform::SeqNumber seqNo = DrillDown::DrillSeqNo;
    bool headFound = false;
    if (seqNo > 0) {
        try {
            log.setSeqNo(seqNo);
            headFound = log.ReLoad() == records::kTypeAlarmTrend;
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "alarm trend" << seqNo << "not loaded:" << e.what();
            headFound = false;
        }
    }
    if (!headFound) {
        log.ClearDatas();
        platform::dialogs().msgBox(text(5162), platform::vbExclamation, text(5163));
        return false;
    }
    m_loaded = true;

    // The trend was found by its head row: a trend file that is missing, unreadable, damaged, another
    // log's or not the length its row stored is told as the Data View tells it, never as a trend not
    // found, and the window shows what was read of the log.
    DataViewControl::TellTrendFile(log.TrendFile());

    const bool interval = log.Header().Sampling == 2;
    fraMenu->setTitle(text(5151) + QLatin1Char('(') + text(interval ? 5624 : 5625) + QLatin1Char(')'));
    if (log.DataCount() > 4) {
        // The graph is drawn by the view switch that ends the opening, and only in the graph view.
        optBrowse[1]->setEnabled(true);
        ShowBrowseTable();
    } else {
        optBrowse[0]->setChecked(true);
        optBrowse[1]->setEnabled(false);
        ShowBrowseTable();
    }
    fraMenu->show();
    return true;
}

// ---- view switch and layout --------------------------------------------------------------------

void frmIntermittence::setIcon(const QString& name) {
    m_iconName = name;
    setWindowIcon(DrillIcons::ByName(name));
}

void frmIntermittence::optBrowse_Click(int) {
    if (!m_loaded) return;
    platform::Hourglass hourglass;
    const bool interval = AlarmData().Header().Sampling == 2;
    if (tableOn()) {
        vokGraph->hide();
        vfgBrowse->show();
        setIcon(interval ? QStringLiteral("IntervalG") : QStringLiteral("AlarmG"));
    } else {
        vfgBrowse->hide();
        vokGraph->show();
        ShowTrendGraph();
        setIcon(interval ? QStringLiteral("Interval0") : QStringLiteral("Alarm0"));
    }
    Form_Resize();
}

void frmIntermittence::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmIntermittence::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_scrolled) {
        // The table has its size only now: the alarm row goes to the middle of what it shows.
        m_scrolled = true;
        platform::centreOnScreen(this);
        scrollAlarmRow();
    }
}

void frmIntermittence::Form_Resize() {
    if (isMinimized() || !fraMenu) return;
    const double dpi = platform::screenDpi();
    // The status line along the foot; the layout has the room above it.
    const int lineHeight = sbrNotice->height();
    sbrNotice->setGeometry(0, height() - lineHeight, width(), lineHeight);
    IntermittenceLayout::Input in;
    in.clientWidth = platform::pixelsToTwips(width(), dpi);
    in.clientHeight = platform::pixelsToTwips(height() - lineHeight, dpi);
    in.summaryShown = !vfgSummary->isHidden();
    in.summaryRowsHeight = vfgSummary->allRowsHeightTwips();
    const platform::TwipsRect label = platform::twipsGeometry(lblTitle1);
    in.zoomLabelWidth = label.width;
    in.zoomLabelHeight = label.height;
    const IntermittenceLayout::Places p = IntermittenceLayout::Compute(in);

    platform::setTwipsGeometry(fraMenu, p.fraMenu);
    if (tableOn())
        for (QCheckBox* box : chkBrowse) box->hide();
    lblTitle1->setVisible(graphOn());
    cmbBrowse->setVisible(graphOn());
    platform::setTwipsGeometry(optBrowse[0], p.optBrowse0);
    platform::setTwipsGeometry(optBrowse[1], p.optBrowse1);
    platform::setTwipsGeometry(chkEvent, p.chkEvent);
    if (in.summaryShown) platform::setTwipsGeometry(vfgSummary, p.vfgSummary);
    platform::setTwipsGeometry(vfgBrowse, p.vfgBrowse);
    platform::setTwipsGeometry(vokGraph, p.vokGraph);
    for (int i = 0; i < 7; ++i) platform::setTwipsGeometry(chkBrowse[size_t(i)], p.chkBrowse[size_t(i)]);
    platform::setTwipsGeometry(lblTitle1, p.lblTitle1);
    platform::setTwipsGeometry(cmbBrowse, p.cmbBrowse);
    for (int i : {0, 2, 3, 4}) platform::setTwipsGeometry(cmdBrowse[size_t(i)], p.cmdBrowse[size_t(i)]);

    setColumnWidths(*vfgBrowse, {p.browseColumns.begin(), p.browseColumns.end()},
                    int(p.browseColumns.size()));
    if (in.summaryShown)
        setColumnWidths(*vfgSummary, {p.summaryColumns.begin(), p.summaryColumns.end()}, vfgSummary->cols());
    platform::CaptionFit::FitAll(fraMenu, {lblTitle1});
}

// ---- summary grid and data table ---------------------------------------------------------------

void frmIntermittence::ShowBrowseTable() {
    platform::Hourglass hourglass;
    fillSummary();
    fillTable();
    vfgBrowse->viewport()->update();
}

void frmIntermittence::fillSummary() {
    FlexGrid::Update quiet(*vfgSummary);
    FillAlarmSummary(*vfgSummary, AlarmData());
}

void frmIntermittence::fillTable() {
    {
        FlexGrid::Update quiet(*vfgBrowse);
        FillAlarmTable(*vfgBrowse, AlarmData());
    }
    scrollAlarmRow();
}

void frmIntermittence::scrollAlarmRow() {
    FlexGrid& grid = *vfgBrowse;
    if (grid.rows() < 2) return;
    grid.scrollToTop();
    int last = grid.rowAt(grid.viewport()->height() - 1);
    if (last < 0) last = grid.rows() - 1;
    // The top row that puts the alarm row in the middle, limited to the rows that can be at the top.
    const int top = std::clamp(platform::toIntHalfEven(kAlarmMomentRow - last / 2.0 + 1), 0, grid.rows() - 1);
    grid.scrollTo(grid.model()->index(top, 0), QAbstractItemView::PositionAtTop);
}

// ---- graph -------------------------------------------------------------------------------------

void frmIntermittence::ShowTrendGraph() {
    graph::uclVokGraph& g = *vokGraph;
    g.Clear();
    g.setCursorVisible(chkBrowse[6]->isChecked());
    g.setFontBold(true);
    const graph::TrendPlot plot = graph::TrendPlot::Alarm(AlarmData());
    const bool events = chkBrowse[5]->isChecked();
    TrendGraph::Load(g, plot, chkBrowse, events);
    for (int s = 0; s < 4; ++s) {
        const bool on = plot.series[size_t(s)].shown;
        chkBrowse[size_t(s)]->setChecked(on);  // its handler runs when the state changes
        chkBrowse[size_t(s)]->setVisible(on);
        g.setSampleVisible(s, on);
    }
    fitCaptions();
    if (graphOn()) {
        chkBrowse[5]->show();
        chkBrowse[6]->show();
    }
    TrendGraph::MarkAlarm(g, plot, events);
    {
        const QSignalBlocker quiet(cmbBrowse);
        cmbBrowse->clear();
        cmbBrowse->addItems(graph::TrendPlot::ZoomList(g.SampleCount()));
        cmbBrowse->setCurrentIndex(-1);
    }
    cmbBrowse->setCurrentIndex(0);  // the zoom handler runs for the first entry
    g.ShowWhole();
}

void frmIntermittence::chkBrowse_Click(int index) {
    if (!m_loaded) return;
    TrendGraph::BoxClicked(*vokGraph, index, chkBrowse[size_t(index)]->isChecked(),
                           chkBrowse[5]->isChecked());
}

void frmIntermittence::cmbBrowse_Click() {
    if (!m_loaded) return;
    TrendGraph::ZoomChosen(*vokGraph, cmbBrowse->currentText());
}

// ---- commands ----------------------------------------------------------------------------------

void frmIntermittence::cmdBrowse_Click(int index) {
    switch (index) {
        case 0:
            cmdPrint();
            break;
        case 2:
            cmdExport();
            break;
        case 3:
            vfgSummary->setVisible(vfgSummary->isHidden());
            Form_Resize();
            closingStep();
            break;
        case 4:
            done(QDialog::Accepted);
            break;
        default:
            break;
    }
}

void frmIntermittence::closingStep() {
    TrendGraph::RefreshShown(*vokGraph);
}

void frmIntermittence::cmdPrint() {
    frmPrint form(this);  // never shown; it asks for the printer itself
    form.setPrintType(tableOn() ? 0 : -1);
    form.setDataType(records::kTypeAlarmTrend);
    form.setAlarmData(&AlarmData());
    form.setSeqNo(AlarmData().SeqNo());
    form.setBrowseGrid(vfgBrowse);
    form.GoPrinter();
    closingStep();
}

void frmIntermittence::cmdExport() {
    const bool table = tableOn();
    QString& lastPath = WindowFields().LastExportPath;
    const QString proposed = ExportName::Proposed(lastPath, modMain::ProgramFolder, table);
    const QString filter = text(table ? 5703 : 5712);
    int filterIndex = 1;
    const QString path = platform::dialogs().saveFileName(text(5158), filter, proposed, &filterIndex);
    if (path.isEmpty()) return;  // Cancel: nothing is written
    const ExportFile::Outcome saved =
        ExportFile::Save(path, [&] { return table ? exportText(path, filterIndex) : exportPicture(path); });
    if (saved == ExportFile::Outcome::Failed) return;
    if (saved == ExportFile::Outcome::Written) lastPath = path;
    closingStep();
}

bool frmIntermittence::exportText(const QString& path, int filterIndex) {
    ExportText::Source source;
    source.kind = records::kTypeAlarmTrend;
    source.seqNo = AlarmData().SeqNo();
    source.alarm = &AlarmData();
    source.databasePath = modMain::DatabasePath;
    ExportText::Variant variant;
    variant.unitColumns = filterIndex == 4 || filterIndex == 5;
    variant.lel = filterIndex == 4;
    const QChar separator = filterIndex == 2 ? QChar(u'\t') : QChar(u',');

    return ExportFile::WriteWhole(path, [&](QIODevice& file) {
        ExportText::Writer writer(file);
        writer.write(ExportText::MakeExportText(source, separator, variant, nullptr) +
                     QStringLiteral("\r\n"));
        writer.flush();
        return true;
    });
}

bool frmIntermittence::exportPicture(const QString& path) {
    return ExportFile::WriteBitmap(path, vokGraph->Picture());
}
