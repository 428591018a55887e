/*
 * Builds the station name dialog, loads it once from the instrument and carries accepted edits
 * back. The first show after setInstrument copies the instrument into m_edit, clears the copy's
 * change flags and fills both grids from it. Until OK the grids hold the working texts, and a
 * name's validity is kept in its cell colour, which markName sets and both OK and export consult.
 * OK moves the grid texts into m_edit, where values that differ raise change flags, and those
 * flags choose what reaches the instrument. A table of detail rows ties each row of the hidden
 * grid to one getter and setter.
 */
#include "settings/frmFsDialog.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cmath>
#include <functional>

#include "core/clsInstrument.h"
#include "core/clsToken.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/ColumnFit.h"
#include "platform/SaveFile.h"
#include "platform/Trace.h"
#include "platform/widgets/Beep.h"
#include "platform/widgets/CaptionFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Twips.h"
#include "settings/StationListFile.h"

using platform::arrayName;

namespace {

// In twips, 1440 to the inch, like the control rectangles in the constructor: at 96 dpi a pixel is
// 15 twips, so the canvas is 419 by 474 pixels.
constexpr double kWindowWidth = 6285, kWindowHeight = 7110;
constexpr double kNumberColumn = 400;
// Pairs of caption and pattern separated by "|". The file dialogs start with filterIndex 2, the
// second pair, so the order of the pairs matters.
const QString kFilter = QStringLiteral("All files (*.*)|*.*|Comma separated (*.csv)|*.csv|");
// Only kNumberKind is ever tested for; a row of any other kind is handled as a list.
constexpr int kNumberKind = 0, kListKind = 2;

// One row of the detail table: its caption, kind, option list and the setting it shows.
struct DetailRow {
    // Resource number of the caption; the text is loaded when the grid is filled.
    int caption;
    int kind;
    // A function rather than a stored text, because the rows are built once and kept: resource
    // texts are looked up at each fill, not frozen at first use.
    std::function<QString()> list;
    // Settings of different types all pass through qint32 here. For a list row the value is the
    // position in the list, counted from 0, not the number shown.
    std::function<qint32(const clsInstrument&)> get;
    std::function<void(clsInstrument&, qint32)> set;
};

QString lit(const char* s) {
    return QString::fromLatin1(s);
}

// The setter's name is pasted from "set" and the getter's name, so both must match to the letter
// (autoBackLight needs setautoBackLight). The value is cast back to the getter's own type before
// it is set. A comma outside parentheses in a list argument would split the macro's arguments.
#define ZD_ROW(cap, kind, list, name)                                              \
    DetailRow {                                                                    \
        cap, kind, list, [](const clsInstrument& i) { return qint32(i.name()); },  \
            [](clsInstrument& i, qint32 v) { i.set##name(decltype(i.name())(v)); } \
    }

// Entry n is grid row n + 1, below the fixed row. GetDetailOption switches on these row numbers
// and ReadDetailGrid treats row 21 specially, so inserting or moving an entry means changing both,
// and the row count in FillDetailGrid as well.
const std::vector<DetailRow>& detailRows() {
    static const std::vector<DetailRow> rows = [] {
        auto offOn = [] { return lit("Off|On"); };
        return std::vector<DetailRow>{
            ZD_ROW(
                8004, kListKind,
                [] { return modMain::LoadResText(8005) + QLatin1Char('|') + modMain::LoadResText(8006); },
                AlarmMode),
            ZD_ROW(8009, kListKind, offOn, LogOverWrite),
            ZD_ROW(
                8007, kNumberKind, [] { return QString(); }, CalLimit),
            ZD_ROW(8010, kListKind, offOn, DispCalLimit),
            ZD_ROW(
                8011, kListKind,
                [] {
                    // The order of the texts is the stored value: 8012 is 0, 8013 is 1, 8014 is 2.
                    // GetDetailOption compares with the same resources and must keep this order.
                    return modMain::LoadResText(8012) + QLatin1Char('|') + modMain::LoadResText(8013) +
                           QLatin1Char('|') + modMain::LoadResText(8014);
                },
                CalCheck),
            ZD_ROW(
                8036, kListKind, [] { return lit("Auto|LEL|vol"); }, HcMode),
            ZD_ROW(
                8022, kListKind, [] { return lit("H-L|L-LL"); }, AlarmO2),
            ZD_ROW(8027, kListKind, offOn, autoBackLight),
            ZD_ROW(
                8023, kNumberKind, [] { return QString(); }, LcdBackLight),
            ZD_ROW(8037, kListKind, offOn, AlarmOnOff),
            ZD_ROW(8028, kListKind, offOn, StelTwaOnOff),
            ZD_ROW(
                8029, kListKind, [] { return lit("30|45|60|90"); }, BumpTime),
            ZD_ROW(
                8030, kListKind, [] { return lit("10|20|30|40|50"); }, BumpThreshold),
            ZD_ROW(
                8032, kListKind, [] { return lit("90|120"); }, BumpFailCalTime),
            ZD_ROW(8031, kListKind, offOn, BumpFailAfter),
            ZD_ROW(8033, kListKind, offOn, LcBhMode),
            ZD_ROW(
                8034, kListKind, [] { return lit("30|45|60"); }, BhTime),
            ZD_ROW(8035, kListKind, offOn, LcBuzzer),
            ZD_ROW(8019, kListKind, offOn, AutoZero),
            ZD_ROW(8020, kListKind, offOn, DemandZero),
            ZD_ROW(
                8026, kNumberKind, [] { return QString(); }, FlowLevel),
        };
    }();
    return rows;
}

#undef ZD_ROW

}  // namespace

frmFsDialog::frmFsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFsDialog"));
    // CustomizeWindowHint with the title alone leaves out the system menu and the close button;
    // OK, Cancel and Escape remain as ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    platform::holdOwnerOnly(*this);
    const double dpi = platform::screenDpi();
    m_canvas = new platform::DialogCanvas(*this, QSize(platform::twipsToPixels(kWindowWidth, dpi),
                                                       platform::twipsToPixels(kWindowHeight, dpi)));
    QWidget* const canvas = m_canvas->canvas();

    Label3_1 = platform::addLabel(canvas, arrayName("Label3", 1), {1560, 480, 3015, 315});
    Label3_1->setAlignment(Qt::AlignCenter);
    Label3_1->setFrameShape(QFrame::Box);
    vfgStation = platform::addControl<platform::FlexGrid>(canvas, QStringLiteral("vfgStation"),
                                                          {1560, 780, 3015, 5235});
    cmdStationExport =
        platform::addButton(canvas, QStringLiteral("cmdStationExport"), {4800, 4800, 1095, 555});
    cmdStationImport =
        platform::addButton(canvas, QStringLiteral("cmdStationImport"), {4800, 5460, 1095, 555});
    cmdOK = platform::addButton(canvas, QStringLiteral("cmdOK"), {240, 6480, 1572, 492});
    cmdCancel = platform::addButton(canvas, QStringLiteral("cmdCancel"), {2040, 6480, 1572, 492});
    lblSpaceCount = platform::addLabel(canvas, QStringLiteral("lblSpaceCount"), {4800, 6480, 1575, 255});
    lblSpaceCount->hide();
    vfgDatas = platform::addControl<platform::FlexGrid>(canvas, QStringLiteral("vfgDatas"),
                                                        {4080, 1440, 2295, 2955});
    vfgDatas->hide();
    // Push buttons in a QDialog are auto-default unless told otherwise, so the Enter that ends a
    // name edit could also press one of them.
    for (QPushButton* b : {cmdStationExport, cmdStationImport, cmdOK, cmdCancel}) {
        b->setAutoDefault(false);  // Enter presses nothing
        b->setDefault(false);
    }

    // Load: the display font on every control, then the captions.
    setFont(DisplayFontConvert::toQFont(modMain::DisplayFont));
    // The order counts: first the display font on every control, then the captions, then FitAll,
    // which works from both. A font set after FitAll would undo the fitted sizes.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(DisplayFontConvert::toQFont(modMain::DisplayFont));
    setWindowTitle(modMain::LoadResText(8025));
    platform::setCaption(cmdOK, modMain::LoadResText(7010));
    platform::setCaption(cmdCancel, modMain::LoadResText(7011));
    platform::setCaption(cmdStationExport, modMain::LoadResText(8039));
    platform::setCaption(cmdStationImport, modMain::LoadResText(8040));
    platform::setCaption(Label3_1, modMain::LoadResText(8038));
    platform::CaptionFit::FitAll(this);
    m_activated = false;

    connect(cmdOK, &QPushButton::clicked, this, &frmFsDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFsDialog::cmdCancel_Click);
    connect(cmdStationExport, &QPushButton::clicked, this, &frmFsDialog::cmdStationExport_Click);
    connect(cmdStationImport, &QPushButton::clicked, this, &frmFsDialog::cmdStationImport_Click);
    connect(vfgStation, &platform::FlexGrid::afterEdit, this, &frmFsDialog::vfgStation_AfterEdit);
    connect(vfgStation, &platform::FlexGrid::keyPressEdit, this, &frmFsDialog::vfgStation_KeyPressEdit);
}

// Defined here, where clsInstrument is a complete type; the header only declares it, and the
// unique_ptr needs the whole type to delete the copy.
frmFsDialog::~frmFsDialog() = default;

void frmFsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The parent may be a page inside the main window, so its top-level window is taken for
    // centring. Without a parent the dialog goes to the middle of the screen.
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        m_canvas->place(owner->frameGeometry().center(), owner);
    else
        m_canvas->place(platform::screenArea().center());
    Form_Activate();
}

void frmFsDialog::Form_Activate() {
    // A show event can come more than once, and loading again would overwrite names being edited.
    // With no instrument set the flag stays false, so a later show can still load; once loaded, a
    // different instrument passed to setInstrument is not read.
    if (m_activated || !m_instrument) return;
    m_activated = true;
    if (!m_edit) m_edit = std::make_unique<clsInstrument>();
    CopyInstrument(*m_edit, *m_instrument, false);
    // The setters used by the full copy raise the change flags. Left standing, they would make OK
    // write back every flagged setting instead of only the edited ones.
    m_edit->ClearChangeFlags();
    FillDetailGrid();
    FillStationGrid();
}

// ---- copies ---------------------------------------------------------------------------------

void frmFsDialog::CopyInstrument(clsInstrument& d, const clsInstrument& s, bool changedOnly) {
    // The full copy also takes values that the changed-only path below does not carry, such as the
    // ROM number, the system date and the gas names and units, so OK never writes those to the
    // instrument.
    if (!changedOnly) {
        d.setRomNumber(s.RomNumber());
        d.setUserID(s.UserID());
        d.setStationID(s.StationID());
        d.setSerialNo(s.SerialNo());
        d.setSysDate(s.SysDate());
        d.setSysDateOffset(s.SysDateOffset());
        d.setDummySerial(s.DummySerial());
        d.setHcMode(s.HcMode());
        d.setAlarmMode(s.AlarmMode());
        d.setDispCalLimit(s.DispCalLimit());
        d.setCalLimit(s.CalLimit());
        d.setCalCheck(s.CalCheck());
        d.setLogOverWrite(s.LogOverWrite());
        d.setLcdBackLight(s.LcdBackLight());
        d.setautoBackLight(s.autoBackLight());
        d.setAlarmOnOff(s.AlarmOnOff());
        d.setStelTwaOnOff(s.StelTwaOnOff());
        d.setBumpTime(s.BumpTime());
        d.setBumpThreshold(s.BumpThreshold());
        d.setBumpFailAfter(s.BumpFailAfter());
        d.setBumpFailCalTime(s.BumpFailCalTime());
        d.setLcBhMode(s.LcBhMode());
        d.setBhTime(s.BhTime());
        d.setLcBuzzer(s.LcBuzzer());
        for (int i = 0; i < clsInstrument::kStations; ++i) d.setStationList(i, s.StationList(i));
        d.setFlowLevel(s.FlowLevel());
        d.setAlarmO2(s.AlarmO2());
        d.setSpecType(s.SpecType());
        d.setAutoZero(s.AutoZero());
        d.setDemandZero(s.DemandZero());
        d.setUseUserPassword(s.UseUserPassword());
        d.setUserPassword2(s.UserPassword2());
        for (int g = 0; g < clsInstrument::kGasSlots; ++g) {
            d.setGasName(g, s.GasName(g));
            d.setGasDesit(g, s.GasDesit(g));
            d.setGasPoint(g, s.GasPoint(g));
            d.setGasUnit(g, s.GasUnit(g));
            d.setGasFullScale(g, s.GasFullScale(g));
            d.setGasEnabled(g, s.GasEnabled(g));
            d.setWarning(g, s.Warning(g));
            d.setAlarm(g, s.Alarm(g));
            d.setStel(g, s.Stel(g));
            d.setTwa(g, s.Twa(g));
            d.setAutoCalib(g, s.AutoCalib(g));
            d.setZero(g, s.Zero(g));
            d.setOverScale(g, s.OverScale(g));
        }
        return;
    }
    // The flags read are those of the source, and the destination's setters raise its own in turn.
    // On OK this hands each change on from m_edit to the instrument.
    if (s.Change_UserID()) d.setUserID(s.UserID());
    if (s.Change_StationID()) d.setStationID(s.StationID());
    if (s.Change_SerialNo()) d.setSerialNo(s.SerialNo());
    if (s.Change_DummySerial()) d.setDummySerial(s.DummySerial());
    if (s.Change_HCMode()) d.setHcMode(s.HcMode());
    if (s.Change_AlarmMode()) d.setAlarmMode(s.AlarmMode());
    if (s.Change_DispCalLimit()) d.setDispCalLimit(s.DispCalLimit());
    if (s.Change_CalLimit()) d.setCalLimit(s.CalLimit());
    if (s.Change_CalCheck()) d.setCalCheck(s.CalCheck());
    if (s.Change_LogOverWrite()) d.setLogOverWrite(s.LogOverWrite());
    if (s.Change_LcdBackLight()) d.setLcdBackLight(s.LcdBackLight());
    if (s.Change_autoBackLight()) d.setautoBackLight(s.autoBackLight());
    if (s.Change_AlarmOnOff()) d.setAlarmOnOff(s.AlarmOnOff());
    if (s.Change_StelTwaOnOff()) d.setStelTwaOnOff(s.StelTwaOnOff());
    if (s.Change_BumpTime()) d.setBumpTime(s.BumpTime());
    if (s.Change_BumpThreshold()) d.setBumpThreshold(s.BumpThreshold());
    if (s.Change_BumpFailAfter()) d.setBumpFailAfter(s.BumpFailAfter());
    if (s.Change_BumpFailCalTime()) d.setBumpFailCalTime(s.BumpFailCalTime());
    if (s.Change_LcBhMode()) d.setLcBhMode(s.LcBhMode());
    if (s.Change_BhTime()) d.setBhTime(s.BhTime());
    if (s.Change_LcBuzzer()) d.setLcBuzzer(s.LcBuzzer());
    // Each name has its own flag, so one edited station does not drag the other 127 along.
    for (int i = 0; i < clsInstrument::kStations; ++i)
        if (s.Change_StationList(i)) d.setStationList(i, s.StationList(i));
    if (s.Change_FlowLevel()) d.setFlowLevel(s.FlowLevel());
    if (s.Change_AlarmO2()) d.setAlarmO2(s.AlarmO2());
    if (s.Change_SpecType()) d.setSpecType(s.SpecType());
    if (s.Change_AutoZero()) d.setAutoZero(s.AutoZero());
    if (s.Change_DemandZero()) d.setDemandZero(s.DemandZero());
    if (s.Change_UseUserPassword()) d.setUseUserPassword(s.UseUserPassword());
    if (s.Change_UserPassword2()) d.setUserPassword2(s.UserPassword2());
    for (int g = 0; g < 4; ++g) {
        if (s.Change_GasPoint(g)) d.setGasPoint(g, s.GasPoint(g));
        if (s.Change_GasEnable(g)) d.setGasEnabled(g, s.GasEnabled(g));
        if (s.Change_Warn(g)) d.setWarning(g, s.Warning(g));
        if (s.Change_Alarm(g)) d.setAlarm(g, s.Alarm(g));
        if (s.Change_Stel(g)) d.setStel(g, s.Stel(g));
        if (s.Change_Twa(g)) d.setTwa(g, s.Twa(g));
        if (s.Change_Zero(g)) d.setZero(g, s.Zero(g));
        if (s.Change_OverScale(g)) d.setOverScale(g, s.OverScale(g));
    }
}

// ---- grids ----------------------------------------------------------------------------------

void frmFsDialog::FillStationGrid() {
    platform::FlexGrid& g = *vfgStation;
    g.hide();
    {
        platform::FlexGrid::Update batch(g);
        g.clear();
        // No header row: grid row r is station index r, shown as r + 1. Edit, import and export
        // all rely on this, so a header row would shift every name by one.
        g.setFixedRows(0);
        g.setFixedCols(1);
        g.setCols(2);
        g.setRows(kStations);
        g.setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        g.setEditable(true);
        for (int r = 0; r < kStations; ++r) {
            g.setTextMatrix(r, 0, QString::number(r + 1));
            g.setTextMatrix(r, 1, m_edit->StationList(r));
        }
    }
    g.setFont(DisplayFontConvert::toQFont(modMain::DisplayFont));
    fitStationColumns();
    // The name column reaches the grid's right edge where the names leave room.
    g.horizontalHeader()->setStretchLastSection(true);
    g.show();
}

// A station number as wide as its digits in the display font ("128" in a large or Japanese font) and
// every name whole, out of each other's room beside the grid's scroll bar; where the two need more,
// the grid scrolls sideways.
void frmFsDialog::fitStationColumns() {
    platform::FlexGrid& g = *vfgStation;
    const int bar = g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g);
    // The room inside the frame and beside the vertical scroll bar. For a grid of 3015 twips at 96
    // dpi with a 1 pixel frame and a 17 pixel bar, 19 pixels or 285 twips go, leaving 2730: 400
    // for the number and 2330 for the name as the starting widths.
    const double room = platform::twipsGeometry(&g).width -
                        platform::pixelsToTwips(2 * g.frameWidth() + bar, platform::screenDpi());
    const std::vector<double> widths =
        platform::FitColumns({kNumberColumn, room - kNumberColumn}, g.textWidthsTwips(kStations));
    // Rounded down, so that fractions cannot push the two columns past the width worked out for
    // them.
    g.setColWidthTwips(0, std::floor(widths[0]));
    g.setColWidthTwips(1, std::floor(widths[1]));
}

void frmFsDialog::FillDetailGrid() {
    platform::FlexGrid& g = *vfgDatas;
    {
        platform::FlexGrid::Update batch(g);
        g.clear();
        g.setCols(3);
        // One fixed row and the 21 entries of detailRows. SetDetailRow drops a row beyond the grid
        // without a word, so a new entry needs a larger count here.
        g.setRows(22);
        g.setFixedRows(1);
        g.setFixedCols(1);
    }
    const auto& rows = detailRows();
    for (int r = 1; r <= int(rows.size()); ++r) {
        const DetailRow& d = rows[size_t(r - 1)];
        SetDetailRow(r, modMain::LoadResText(d.caption), d.get(*m_edit), d.kind, d.list());
    }
}

// Puts the value's text in column 1, where ReadDetailGrid looks for it, and a list row's choices
// in column 2. A list value is turned into the text at that position: 2 in "30|45|60|90" shows
// "60".
void frmFsDialog::SetDetailRow(int row, const QString& caption, int value, int kind, const QString& list) {
    platform::FlexGrid& g = *vfgDatas;
    if (row < 1 || row > g.rows() - 1) return;
    g.setTextMatrix(row, 0, caption);
    if (kind == kNumberKind) {
        g.setTextMatrix(row, 1, QString::number(value));
        return;
    }
    g.setTextMatrix(row, 2, list);
    clsToken token;
    token.AddDelimiters(QStringLiteral("|"));
    token.setSource(list);
    // A position outside the list gives an empty text, which ReadDetailGrid takes as a sign to
    // leave the setting alone. For "90|120", a value of 2 does so.
    g.setTextMatrix(row, 1, value >= 0 && value < token.TokenCount() ? token.Tokens(value) : QString());
}

// The reverse of SetDetailRow for list rows: the text in column 1 becomes its position again. For
// row 12, "60" gives 2, the value that produced it. Both sides are compared in upper case, so
// "vol" matches "VOL". A text that matches nothing falls to one fixed choice of its row, which is
// why the caller skips empty cells first.
int frmFsDialog::GetDetailOption(int row) const {
    const QString text = vfgDatas->textMatrix(row, 1).trimmed().toUpper();
    // Zero when the text is not a number; only the rows whose choices are numbers use it.
    const int number = text.toInt();
    switch (row) {
        case 2:
        case 4:
        case 8:
        case 10:
        case 11:
        case 15:
        case 16:
        case 18:
        case 19:
        case 20:
            return text == QLatin1String("OFF") ? 0 : 1;
        case 1:
            return text == modMain::LoadResText(8005).toUpper() ? 0 : 1;
        case 5:
            if (text == modMain::LoadResText(8012).toUpper()) return 0;
            return text == modMain::LoadResText(8013).toUpper() ? 1 : 2;
        case 6:
            return text == QLatin1String("AUTO") ? 0 : text == QLatin1String("VOL") ? 2 : 1;
        case 7:
            return text == QLatin1String("H-L") ? 0 : 1;
        case 12:
            return number == 45 ? 1 : number == 60 ? 2 : number == 90 ? 3 : 0;
        case 13:
            return number == 20 ? 1 : number == 30 ? 2 : number == 40 ? 3 : number == 50 ? 4 : 0;
        case 14:
            return number == 120 ? 1 : 0;
        case 17:
            return number == 45 ? 1 : number == 60 ? 2 : 0;
        default:
            // Number rows 3, 9 and 21 have no list position; ReadDetailGrid reads them directly
            // and does not come here for them.
            return -1;
    }
}

void frmFsDialog::ReadDetailGrid() {
    const auto& rows = detailRows();
    for (int r = 1; r <= int(rows.size()); ++r) {
        const DetailRow& d = rows[size_t(r - 1)];
        qint32 value = 0;
        if (d.kind == kNumberKind) {
            // Row 21, FlowLevel, keeps the full 32 bits; the other number rows, CalLimit and
            // LcdBackLight, are narrowed to 16 bits.
            value = r == 21 ? vfgDatas->textMatrix(r, 1).toInt() : qint16(vfgDatas->textMatrix(r, 1).toInt());
        } else {
            // A stored position outside its list shows no text; it stays as the instrument gave it.
            if (vfgDatas->textMatrix(r, 1).isEmpty()) continue;
            value = GetDetailOption(r);
        }
        // Setting only what differs keeps the change flags meaningful: an unconditional set would
        // flag every row and send all of them to the instrument.
        if (value != d.get(*m_edit)) d.set(*m_edit, value);
    }
    // Names follow the same rule, compared with the copy as loaded. Names already flagged by an
    // import stay flagged even where the text is equal.
    for (int r = 0; r < kStations; ++r) {
        const QString text = vfgStation->textMatrix(r, 1);
        if (text != m_edit->StationList(r)) m_edit->setStationList(r, text);
    }
}

QColor frmFsDialog::validColor() {
    return QColor(255, 255, 255);
}
// More than a colour: StationListValid looks for exactly this value, so name cells must not be
// painted with it for another purpose.
QColor frmFsDialog::invalidColor() {
    return QColor(255, 0, 0);
}

// Must run after each change to a name's text, because the colour is not worked out again when OK
// or export asks for it.
void frmFsDialog::markName(int row) {
    const bool valid = StationListFile::IsValidStationName(vfgStation->textMatrix(row, 1));
    vfgStation->setCellBackColor(row, 1, valid ? validColor() : invalidColor());
}

bool frmFsDialog::StationListValid() const {
    for (int r = 0; r < kStations; ++r)
        if (vfgStation->cellBackColor(r, 1) == invalidColor()) return false;
    return true;
}

void frmFsDialog::vfgStation_AfterEdit(int row, int col) {
    // Only the name column is judged and can change the widths needed.
    if (col != 1) return;
    markName(row);
    fitStationColumns();
}

void frmFsDialog::vfgStation_KeyPressEdit(int, int, int* key) {
    // Backspace passes even when the name is full; otherwise a name of 16 characters could not be
    // shortened with it.
    if (*key == 8) return;
    const auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The editor's live text is measured, since the cell gets the new text only when the edit
    // ends. At 16 characters another key is refused, unless a selection is there for it to
    // replace.
    const bool full =
        editor && editor->text().size() >= StationListFile::kNameWidth && !editor->hasSelectedText();
    if (!modMain::IsValidIdKey(*key) || full) {
        *key = 0;
        platform::beep();
    }
}

// ---- buttons --------------------------------------------------------------------------------

void frmFsDialog::cmdOK_Click() {
    // A single red name stops OK before anything is written, and the dialog stays open for
    // mending.
    if (!StationListValid()) {
        platform::dialogs().msgBox(modMain::LoadResText(8056, modMain::LoadResText(8038)),
                                   platform::vbCritical, modMain::LoadResText(5001));
        return;
    }
    // The grids must be read into m_edit first, as the copy that follows goes by the flags this
    // raises; accept comes last, when the instrument already holds the changes.
    ReadDetailGrid();
    CopyInstrument(*m_instrument, *m_edit, true);
    accept();
}

void frmFsDialog::cmdCancel_Click() {
    // Calls the base class by name: a plain reject() would reach the override below, which calls
    // this method again without end.
    QDialog::reject();
}

// Escape arrives here, so it takes the same path as the Cancel button.
void frmFsDialog::reject() {
    cmdCancel_Click();
}

void frmFsDialog::cmdStationExport_Click() {
    if (!StationListValid()) {
        platform::dialogs().msgBox(modMain::LoadResText(8056, modMain::LoadResText(8038)),
                                   platform::vbCritical, modMain::LoadResText(5001));
        return;
    }
    // The second filter, *.csv, to match the suggested file name.
    int filterIndex = 2;
    const QString initial = m_lastFile.isEmpty() ? QStringLiteral("Station.csv") : m_lastFile;
    const QString path = platform::dialogs().saveFileName(QString(), kFilter, initial, &filterIndex);
    if (path.isEmpty()) return;
    // Shared with import: the file chosen in one is offered first in the other. It is kept before
    // the write, so after a failure the same path is offered again.
    m_lastFile = path;
    QStringList names;
    // Taken from the grid rather than m_edit, so edits not yet confirmed with OK are exported too.
    for (int r = 0; r < kStations; ++r) names << vfgStation->textMatrix(r, 1);
    if (!platform::writeWholeFile(path, StationListFile::Format(names))) {
        platform::dialogs().msgBox(modMain::LoadResText(5356) + QStringLiteral("\r\n") + path,
                                   platform::vbCritical, modMain::LoadResText(5355));
        return;
    }
    platform::dialogs().msgBox(QStringLiteral("Export Complete"), platform::vbOKOnly,
                               QStringLiteral("ZD-4410"));
}

void frmFsDialog::cmdStationImport_Click() {
    int filterIndex = 2;
    const QString path = platform::dialogs().openFileName(QString(), kFilter, m_lastFile, &filterIndex);
    if (path.isEmpty()) return;
    m_lastFile = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The grid keeps its names; the reason goes to the log and no message box is shown.
        qCWarning(lcCaught) << "station list not read:" << path << file.errorString();
        return;
    }
    const StationListFile::ReadResult read = StationListFile::Parse(file.readAll());
    file.close();
    // Checked before the grid is touched, so a file with an unreadable line changes no name.
    if (read.badLine > 0) {
        platform::dialogs().msgBox(modMain::LoadResText(5396, read.badLine), platform::vbCritical,
                                   modMain::LoadResText(8038));
        return;
    }
    // The line's place decides the station, not the number written in it: "7,Lab" on the first
    // line goes to station 1. A blank line empties its station's name, and a file of 10 lines
    // leaves stations 11 to 128 as they are.
    for (int r = 0; r < read.names.size(); ++r) {
        vfgStation->setTextMatrix(r, 1, read.names[r]);
        // Flags every imported station, even one whose name is the same as before, so that OK
        // passes it on to the instrument. The text itself gets into m_edit only in ReadDetailGrid.
        m_edit->setChange_StationList(r, true);
    }
    // Judges all 128 rows, including those the file did not reach, so OK and export then see a
    // verdict for every name.
    for (int r = 0; r < kStations; ++r) markName(r);
    fitStationColumns();
}
