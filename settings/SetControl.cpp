#include "settings/SetControl.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <optional>

#include "core/clsInstrument.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "core/modSetPointChecks.h"
#include "device/InstrumentData.h"
#include "device/progress/frmUpload.h"
#include "device/uclLmif.h"
#include "platform/OleDate.h"
#include "platform/RunningSequence.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Beep.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/TextContrast.h"
#include "platform/widgets/TypedKey.h"
#include "platform/widgets/VbColor.h"
#include "settings/InstrumentText.h"
#include "settings/SetPage.h"
#include "settings/frmFsDialog.h"

namespace {

constexpr int kGases = 5;
constexpr int kStations = 128;
constexpr int kIdAsRead = -1;            // the station list's entry of a station ID that is none of the names
constexpr int kNoInstrumentText = 5821;  // no instrument connected and read
constexpr int kAnotherInstrumentText = 5882;  // the instrument connected is not the one the page shows
constexpr int kLinkChangedText = 5888;        // the link changed while the question was open: not acted on
const QString kDashes = QStringLiteral("-----");

QString generalDate(platform::OleDate d) {
    return platform::formatDate(d, QStringLiteral("General Date"));
}

// Every setting the instrument write sends when its flag is set.
bool anyWriteFlagged(const clsInstrument& i) {
    if (i.Change_UserID() || i.Change_StationID() || i.Change_SerialNo() || i.Change_HCMode() ||
        i.Change_AlarmMode() || i.Change_DispCalLimit() || i.Change_CalCheck() || i.Change_Confermation() ||
        i.Change_LogOverWrite() || i.Change_LcdBackLight() || i.Change_autoBackLight() ||
        i.Change_StelTwaOnOff() || i.Change_BumpTime() || i.Change_BumpThreshold() ||
        i.Change_BumpFailAfter() || i.Change_BumpFailCalTime() || i.Change_LcBhMode() || i.Change_BhTime() ||
        i.Change_LcBuzzer() || i.Change_AlarmOnOff() || i.Change_AlarmO2() || i.Change_CalLimit() ||
        i.Change_Interval() || i.Change_AutoZero() || i.Change_DemandZero())
        return true;
    for (int g = 0; g < kGases; ++g)
        if (i.Change_GasEnable(g) || i.Change_Warn(g) || i.Change_Alarm(g) || i.Change_AutoCal(g) ||
            i.Change_Stel(g) || i.Change_Twa(g))
            return true;
    for (int n = 0; n < kStations; ++n)
        if (i.Change_StationList(n)) return true;
    return false;
}

// The flags of the set points the instrument must echo unchanged (warning, alarm, calibration gas).
std::vector<bool> echoCheckedFlags(const clsInstrument& i) {
    std::vector<bool> flags;
    for (int g = 0; g < kGases; ++g)
        flags.insert(flags.end(), {i.Change_Warn(g), i.Change_Alarm(g), i.Change_AutoCal(g)});
    return flags;
}

// A text the program puts into a box is no edit of the person's.
void showBoxText(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setModified(false);
}

bool anyStillFlagged(const std::vector<bool>& before, const std::vector<bool>& after) {
    for (size_t n = 0; n < before.size(); ++n)
        if (before[n] && after[n]) return true;
    return false;
}

// Both write commands ask the same question before they write. An instrument that connects while
// the user answers is downloaded after the answer, not inside it.
bool userConfirmsWrite() {
    const platform::StartHold answering;
    return platform::dialogs().msgBox(modMain::LoadResText(5309),
                                      int(platform::vbYesNo) | platform::vbQuestion,
                                      modMain::LoadResText(5310)) == platform::vbYes;
}

// Disables the two write commands while one runs and gives the buttons back afterwards.
class CommandGuard {
public:
    CommandGuard(QPushButton* a, QPushButton* b, const uclLmif& device, const clsInstrument& instrument)
        : m_a(a), m_b(b), m_device(device), m_instrument(instrument) {
        m_aEnabled = a->isEnabled();
        m_bEnabled = b->isEnabled();
        a->setEnabled(false);
        b->setEnabled(false);
    }
    // A link lost or made meanwhile has disabled the buttons: they come back only with the
    // instrument read on the link.
    ~CommandGuard() {
        const bool read = InstrumentData::ReadOnLink(m_device, m_instrument);
        m_a->setEnabled(m_aEnabled && read);
        m_b->setEnabled(m_bEnabled && read);
    }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;

private:
    QPushButton* m_a;
    QPushButton* m_b;
    const uclLmif& m_device;
    const clsInstrument& m_instrument;
    bool m_aEnabled = false, m_bEnabled = false;
};

// The key filter of the three identity boxes, as the page's own KeyPress.
class KeyFilter : public QObject {
public:
    KeyFilter(SetControl* control, int index) : QObject(control), m_control(control), m_index(index) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // A box made read-only by a running sequence takes no key, and no key stores anything.
        if (static_cast<QLineEdit*>(watched)->isReadOnly()) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab move the focus, as from every control: they are no character typed.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
        // Keys that type no character (cursor keys, Delete, select all) act as in every box.
        const std::optional<int> typedKey = platform::TypedKey(*ke);
        if (!typedKey) return false;
        int key = *typedKey;
        const int typed = key;
        m_control->txtOption_KeyPress(m_index, &key);
        if (key == 0) return true;
        if (key != typed) {
            static_cast<QLineEdit*>(watched)->insert(QString(QChar(key)));
            return true;
        }
        return false;
    }

private:
    SetControl* m_control;
    int m_index;
};

}  // namespace

SetControl::SetControl(SetHost host, QObject* parent) : QObject(parent), m_host(std::move(host)) {
    if (!m_host.optionEditBusy) m_host.optionEditBusy = &m_ownBusy;
    wire();
}

void SetControl::wire() {
    SetPage& p = *m_host.page;
    // The station ID's own box, under the list, takes no edit: the station ID is the list's choice.
    for (int i : {0, 2}) {
        QLineEdit* box = p.txtOption[size_t(i)];
        box->installEventFilter(new KeyFilter(this, i));
        connect(box, &QLineEdit::editingFinished, this, [this, i] { txtOption_Validate(i); });
        // Every edit of the person's at once, not only when the focus leaves: a run that starts
        // meanwhile takes what the box shows for the person's edit, never the text before its last
        // key.
        connect(box, &QLineEdit::textEdited, this, [this, i] { txtOption_Validate(i); });
    }
    connect(p.cmbInterval, &QComboBox::currentIndexChanged, this, [this] { cmbInterval_Click(); });
    connect(p.cmbStation, &QComboBox::currentIndexChanged, this, [this] { cmbStation_Click(); });
    p.vfgOption->setEditable(true);
    connect(p.vfgOption, &platform::FlexGrid::beforeEdit, this, &SetControl::vfgOption_BeforeEdit);
    connect(p.vfgOption, &platform::FlexGrid::validateEdit, this, &SetControl::vfgOption_ValidateEdit);
    connect(p.vfgOption, &platform::FlexGrid::afterEdit, this, &SetControl::vfgOption_AfterEdit);
    for (int i = 0; i < 4; ++i)
        connect(p.cmdOption[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdOption_Click(i); });
    for (int i = 0; i < 7; ++i)
        connect(p.cmdOptionDisp[size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdOptionDisp_Click(i); });
}

QColor SetControl::fixedCellColor() const {
    return m_host.page->vfgOption->palette().color(QPalette::Button);
}

bool SetControl::HoldsInstrumentData() {
    return InstrumentData::Held(*m_host.device, m_host.currentInstrument());
}

// ---- fill -----------------------------------------------------------------------------------

void SetControl::ShowSetPage() {
    SetPage& p = *m_host.page;
    const bool shown = !p.isHidden();
    // Hiding the page takes the keyboard from a box of it: the box gets it back afterwards, so
    // that what the person types next does not land on another control.
    QWidget* const focused = p.isAncestorOf(p.window()->focusWidget()) ? p.window()->focusWidget() : nullptr;
    p.hide();
    busy() = true;
    clsInstrument& ins = m_host.currentInstrument();

    // The station list, each entry carrying its station number. A station ID that is one of the
    // names selects that name, which is stored as the user's choice would be. Any other ID is the
    // instrument's own: it is shown as it was read, as an entry set apart before the names, and
    // stays as it is until the user chooses a name.
    // Without instrument data the list stays empty: the names of an instrument switched off are
    // not shown beside the empty boxes as if they were a connected one's.
    const bool data = HoldsInstrumentData();
    const QString station = platform::trimBlanks(ins.StationID());
    int selected = -1;
    for (int i = 0; i < kStations; ++i)
        if (platform::trimBlanks(ins.StationList(i)) == station) selected = i;
    {
        const QSignalBlocker quiet(p.cmbStation);
        p.cmbStation->clear();
        if (data && selected < 0) {
            p.cmbStation->addItem(ins.StationID(), kIdAsRead);
            p.cmbStation->insertSeparator(1);
        }
        if (data)
            for (int i = 0; i < kStations; ++i) p.cmbStation->addItem(ins.StationList(i), i);
        p.cmbStation->setCurrentIndex(data && selected < 0 ? 0 : -1);
    }
    if (data && selected >= 0) p.cmbStation->setCurrentIndex(selected);
    p.lblNoInstrument->setText(modMain::LoadResText(kNoInstrumentText));
    p.lblNoInstrument->setVisible(!data);

    // The settings file keeps the calibration gas concentrations the page last showed.
    for (int g = 0; g < 4; ++g)
        modMain::FactAutoCal[size_t(g)] = ins.AutoCalib(g) != modGasCommon::kNoData
                                              ? ins.AutoCalib(g)
                                              : modMain::SettingsInstrument().AutoCalib(g);

    p.vfgOption->show();
    p.cmdOptionDisp[6]->hide();
    p.cmdOption[2]->hide();
    // The two writes go only into the instrument the page shows.
    const bool read = InstrumentData::ReadOnLink(*m_host.device, ins);
    for (QPushButton* b : p.cmdOption) b->setEnabled(read);

    if (!data) {
        for (QLineEdit* box : p.txtOption) showBoxText(box, QString());
        // No interval beside the empty boxes, and none put into the instrument: a value shown here
        // would read as the instrument's, and a choice made by the fill would be flagged for writing.
        {
            const QSignalBlocker quiet(p.cmbInterval);
            p.cmbInterval->setCurrentIndex(-1);
        }
        p.cmbIntermittence->setCurrentIndex(5);
    } else {
        showBoxText(p.txtOption[0], ins.SerialNo());
        showBoxText(p.txtOption[1], ins.StationID());
        showBoxText(p.txtOption[2], ins.UserID());
        p.cmbInterval->setCurrentIndex(modGasCommon::IntervalToIndex(ins.Intervals()));
    }
    buildGrid(data);
    busy() = false;
    if (shown) {
        p.show();
        if (focused) focused->setFocus(Qt::OtherFocusReason);
    }
}

void SetControl::buildGrid(bool withData) {
    platform::FlexGrid& g = *m_host.page->vfgOption;
    const clsInstrument& ins = withData ? m_host.currentInstrument() : modMain::SettingsInstrument();
    {
        platform::FlexGrid::Update batch(g);
        g.clear();
        g.setRows(7);
        g.setCols(6);
        g.setFixedRows(2);
        g.setFixedCols(1);
        g.setMergeCells(true);
        g.setMergeRow(0, true);
        g.setTextMatrix(0, 0, QString());
        for (int c = 1; c <= 5; ++c)
            g.setTextMatrix(
                0, c,
                withData ? modMain::LoadResText(5647) : (c <= 4 ? modMain::LoadResText(5672) : QString()));
        const int heads[6] = {5648, 5650, 5651, 5652, 5653, 5654};
        for (int c = 0; c < 6; ++c) g.setTextMatrix(1, c, modMain::LoadResText(heads[c]));
        for (int gas = 0; gas < kGases; ++gas) {
            const int row = gas + 2;
            g.setTextMatrix(row, 0,
                            modGasCommon::GasCaptionText(ins.GasName(gas), ins.GasUnit(gas),
                                                         ins.GasFullScale(gas), ins.GasPoint(gas)));
            const qint16 point = ins.GasPoint(gas);
            const float values[5] = {ins.Warning(gas), ins.Alarm(gas), ins.Stel(gas), ins.Twa(gas),
                                     ins.AutoCalib(gas)};
            for (int c = 1; c <= 5; ++c)
                g.setTextMatrix(row, c,
                                withData ? modGasCommon::GasValueText(values[c - 1], point) : kDashes);
        }
    }
    paintNotApplicable(2, 3, 4);
    paintNotApplicable(3, 3, 4);
    if (!withData) {
        paintNotApplicable(6, 1, 4);
        g.setCellAlignment(0, 1, 0, 5, Qt::AlignCenter);
    } else {
        for (int gas = 0; gas < kGases; ++gas)
            if (!modSetPointChecks::IsAlarmOrderValid(m_host.currentInstrument(), gas)) {
                setMark(gas + 2, 1, true);
                setMark(gas + 2, 2, true);
            }
        paintNotApplicable(6, 1, 4);
    }
    g.setCellAlignment(1, 1, 6, 5, Qt::AlignCenter);
    paintNotApplicable(4, 1, 4);
    paintNotApplicable(5, 1, 4);
    g.setRowHidden(4, true);
    g.setRowHidden(5, true);
    for (int c : {3, 4, 5}) g.setColHidden(c, true);
}

void SetControl::paintNotApplicable(int row, int firstCol, int lastCol) {
    for (int c = firstCol; c <= lastCol; ++c)
        m_host.page->vfgOption->setCellBackColor(row, c, fixedCellColor());
}

// A red mark set, or taken off; a cleared mark never removes the grey of a not-applicable cell.
void SetControl::setMark(int row, int col, bool red) {
    platform::FlexGrid& g = *m_host.page->vfgOption;
    if (red) {
        g.setCellBackColor(row, col, platform::toQColor(kRed));
    } else if (g.cellBackColor(row, col) == platform::toQColor(kRed)) {
        g.setCellBackColor(row, col, std::nullopt);
    }
}

// ---- edits ----------------------------------------------------------------------------------

void SetControl::txtOption_KeyPress(int index, int* key) {
    QLineEdit* box = m_host.page->txtOption[size_t(index)];
    const int limit = index == 0 ? kSerialWidth : kIdWidth;
    const bool passes = modMain::IsValidOptionKey(*key) && (*key == 8 || box->text().size() < limit);
    if (!passes) {
        *key = 0;
        platform::beep();
        return;
    }
    txtOption_Validate(index);
    if (*key >= 'a' && *key <= 'z') *key -= 'a' - 'A';
}

void SetControl::txtOption_Validate(int index) {
    // Only the person's own edit changes the instrument, and never while a sequence runs: a box
    // that loses the focus to a run, or that the program filled or emptied, stores nothing.
    QLineEdit* box = m_host.page->txtOption[size_t(index)];
    if (!box->isModified() || platform::sequenceRunning()) return;
    box->setModified(false);
    clsInstrument& ins = m_host.currentInstrument();
    const QString text = box->text();
    switch (index) {
        case 0:
            ins.setSerialNo(text);
            break;
        case 1:
            ins.setStationID(text);
            break;
        case 2:
            ins.setUserID(text);
            break;
        default:
            break;
    }
}

void SetControl::cmbInterval_Click() {
    const QString text = m_host.page->cmbInterval->currentText();
    if (text.isEmpty()) return;
    m_host.currentInstrument().setIntervals(qint16(text.toInt()));
}

void SetControl::cmbStation_Click() {
    const QComboBox& list = *m_host.page->cmbStation;
    const int i = list.currentIndex();
    if (i < 0) return;
    const QVariant station = list.itemData(i);
    if (!station.isValid()) return;  // the separator
    clsInstrument& ins = m_host.currentInstrument();
    ins.setStationID(station.toInt() == kIdAsRead ? list.itemText(i) : ins.StationList(station.toInt()));
}

void SetControl::vfgOption_BeforeEdit(int row, int col, bool* cancel) {
    if (busy()) {
        *cancel = true;
        return;
    }
    busy() = true;
    platform::FlexGrid& g = *m_host.page->vfgOption;
    g.select(row, col);
    if (row < 2 || col < 1 || g.cellBackColor(row, col) == fixedCellColor()) *cancel = true;
    busy() = false;
}

void SetControl::vfgOption_ValidateEdit(int row, int col, QString* text, bool* cancel) {
    if (busy()) return;
    busy() = true;
    clsInstrument& ins = m_host.currentInstrument();
    const int gas = row - 2;
    const QString typed = text->trimmed();
    // The cell shows the value as the program writes it, with a point: confirmed unchanged it
    // reads so in any locale ("1.500" of three decimals is 1.5, never refused as a group).
    const bool unchanged = typed == m_host.page->vfgOption->textMatrix(row, col).trimmed();
    const std::optional<float> read =
        modSetPointChecks::ReadSetPoint(typed, unchanged ? QLocale::c() : QLocale());
    if (typed.isEmpty()) {
        *cancel = true;
        *text = kDashes;
    } else if (!read) {
        *cancel = true;
    } else if (col == 1 || col == 2) {
        const float number = *read;
        const float step = ins.GasDesit(gas);
        // The step count must fit 16 bits, as the instrument keeps it.
        if (step != 0 && number >= 0 && std::fabs(double(number) / double(step)) > 32767.0) {
            *cancel = true;
        } else {
            const float value = modGasCommon::SnapToDigit(number, step);
            if (!modSetPointChecks::IsSettingInRange(ins, gas, value, col)) {
                *cancel = true;
            } else {
                if (col == 1)
                    ins.setWarning(gas, value);
                else
                    ins.setAlarm(gas, value);
                *text = modGasCommon::GasValueText(col == 1 ? ins.Warning(gas) : ins.Alarm(gas),
                                                   ins.GasPoint(gas));
            }
        }
    } else {
        *cancel = true;  // STEL, TWA and auto calibration are not edited here
    }
    busy() = false;
    CheckOptionAlarmCells();
    CheckOptionRangeCells();
}

void SetControl::vfgOption_AfterEdit(int, int) {
    // The grid holds the new text only now: the marks follow it, so a corrected value loses its red.
    CheckOptionAlarmCells();
    CheckOptionRangeCells();
}

void SetControl::CheckOptionAlarmCells() {
    const clsInstrument& ins = m_host.currentInstrument();
    for (int s = 0; s < kGases; ++s) {
        const int row = s + 2;
        if (s <= 3) {
            const bool bad = !modSetPointChecks::IsAlarmOrderValid(ins, s);
            setMark(row, 1, bad);
            setMark(row, 2, bad);
        }
        setMark(row, 5, !modSetPointChecks::CheckAutoCalRange(ins, s, ins.AutoCalib(s)));
    }
}

void SetControl::CheckOptionRangeCells() {
    const clsInstrument& ins = m_host.currentInstrument();
    platform::FlexGrid& g = *m_host.page->vfgOption;
    for (int s = 0; s <= 3; ++s) {
        const int row = s + 2;
        const bool orderOk = modSetPointChecks::IsAlarmOrderValid(ins, s);
        for (int col = 1; col <= (s >= 2 ? 4 : 2); ++col) {
            // The program's own text, written with a point whatever the user's locale.
            const std::optional<float> v =
                modSetPointChecks::ReadSetPoint(g.textMatrix(row, col), QLocale::c());
            if (!v) continue;
            if (!modSetPointChecks::IsSettingInRange(ins, s, *v, col))
                setMark(row, col, true);
            else if (col > 2 || orderOk)
                setMark(row, col, false);
        }
    }
}

// ---- clocks ---------------------------------------------------------------------------------

void SetControl::tmrInter_Timer() {
    if (m_host.tickCount) ++*m_host.tickCount;
    SetPage& p = *m_host.page;
    holdBoxesDuringRuns();
    if (p.isHidden()) return;
    const platform::OleDate now = platform::now();
    // The instrument's clock only beside the instrument's values: none without them.
    if (!HoldsInstrumentData()) {
        p.lblOption[5]->setText(generalDate(now));
        p.lblOption[6]->clear();
        return;
    }
    const qint64 second = qint64(std::floor(now * 86400.0 + 1e-6));
    const QVariant tag = p.lblOption[5]->property("TagSecond");
    if (tag.isValid() && tag.toLongLong() == second) return;
    p.lblOption[5]->setProperty("TagSecond", second);
    p.lblOption[5]->setProperty("Tag", now);
    p.lblOption[5]->setText(generalDate(now));
    p.lblOption[6]->setText(generalDate(now - m_host.currentInstrument().SysDateOffset()));
}

void SetControl::holdBoxesDuringRuns() {
    const bool running = platform::sequenceRunning();
    for (QLineEdit* box : m_host.page->txtOption)
        if (box->isReadOnly() != running) box->setReadOnly(running);
}

// ---- commands -------------------------------------------------------------------------------

void SetControl::cmdOption_Click(int index) {
    if (index == 0)
        UpdateInstrument();
    else if (index == 1)
        SetInstrumentClock();
}

bool SetControl::checkTextsForInstrument() {
    const clsInstrument& ins = m_host.currentInstrument();
    struct Field {
        bool flagged;
        QString text;
        int width;
        QString name;
    };
    std::vector<Field> fields = {
        {ins.Change_SerialNo(), ins.SerialNo(), kSerialWidth, modMain::LoadResText(5209)},
        {ins.Change_StationID(), ins.StationID(), kIdWidth, modMain::LoadResText(5210)},
        {ins.Change_UserID(), ins.UserID(), kIdWidth, modMain::LoadResText(5211)},
    };
    for (int n = 0; n < kStations; ++n)
        fields.push_back({ins.Change_StationList(n), ins.StationList(n), kIdWidth,
                          modMain::LoadResText(8038) + QStringLiteral(" %1").arg(n + 1)});
    for (const Field& f : fields) {
        if (!f.flagged) continue;
        const InstrumentText::Problem problem = InstrumentText::Check(f.text, f.width);
        if (problem == InstrumentText::Problem::None) continue;
        platform::dialogs().msgBox(modMain::LoadResText(8056, f.name), platform::vbCritical,
                                   modMain::LoadResText(5001));
        return false;
    }
    return true;
}

frmUpload& SetControl::openWriteProgress() {
    frmUpload& upload = m_host.upload();
    upload.Show();
    upload.setLabel(modMain::LoadResText(6001));
    upload.setCaption(modMain::LoadResText(6057));
    m_host.device->AddLog(modMain::LoadResText(5535, generalDate(platform::now())));
    m_host.addInfo(modMain::LoadResText(5428), kGreen);
    return upload;
}

bool SetControl::editEnded() {
    return m_host.page->vfgOption->endEdit();
}

bool SetControl::UpdateInstrument() {
    // A set point still in the grid's editor is the person's latest word: taken as Enter takes it,
    // or the command stops at its refusal.
    if (!editEnded()) return false;
    clsInstrument& ins = m_host.currentInstrument();
    // What is written is on the page first: nothing without an instrument read and shown.
    if (!InstrumentData::ReadOnLink(*m_host.device, ins)) return false;
    // One instrument sequence at a time on the link.
    if (!platform::maySequenceStart()) return false;
    auto refuse = [](int text, int title) {
        platform::dialogs().msgBox(modMain::LoadResText(text), platform::vbCritical,
                                   modMain::LoadResText(title));
        return false;
    };
    for (int g = 0; g < kGases; ++g)
        if (!modSetPointChecks::IsAlarmOrderValid(ins, g)) return refuse(5361, 5362);
    for (int g = 0; g < kGases; ++g)
        if (!modSetPointChecks::CheckAutoCalRange(ins, g, ins.AutoCalib(g))) return refuse(5380, 5381);
    bool anyGas = false;
    for (int g = 0; g < kGases; ++g) anyGas = anyGas || ins.GasEnabled(g);
    if (!anyGas) return refuse(5365, 5366);
    if (!checkTextsForInstrument()) return false;
    const InstrumentData::LinkAsked asked(*m_host.device);
    if (!userConfirmsWrite()) return false;
    if (asked.Changed()) return linkChangedWhileAsked();

    std::optional<CommandGuard> guard;
    guard.emplace(m_host.page->cmdOption[0], m_host.page->cmdOption[1], *m_host.device, ins);
    bool ok = false, failed = false;
    std::optional<QString> another;  // the serial number of another instrument than the page's
    {
        platform::RunningSequence running;
        frmUpload& upload = openWriteProgress();
        const bool flagged = anyWriteFlagged(ins);
        const std::vector<bool> echoed = echoCheckedFlags(ins);
        // The instrument on the link is the one the page shows: its serial number is read first.
        const InstrumentData::OnLink onLink =
            InstrumentData::InstrumentOnLink(*m_host.device, serialNoShown(ins));
        const bool serialRead = onLink.answer != InstrumentData::OnLink::NotRead;
        if (onLink.answer == InstrumentData::OnLink::Another)
            another = onLink.serialNo;
        else if (serialRead) {
            ok = m_host.device->SetInstrument(&ins);
            // What went through, whole or not, is the instrument's own now.
            if (m_host.instrumentWritten) m_host.instrumentWritten();
        }
        // The set points count as written only when the instrument echoed them unchanged; the device
        // goes on after three unequal echoes and keeps their flags, so a flag still up means failed.
        if (ok && anyStillFlagged(echoed, echoCheckedFlags(ins))) ok = false;
        // Nothing to write is no failure; a write that did not go through is reported as one.
        failed = flagged && !ok;
        if (!serialRead || another)
            m_host.device->AddLog(modMain::LoadResText(5538, generalDate(platform::now())));
        if (!another) m_host.addInfo(modMain::LoadResText(failed ? 5430 : 5429), failed ? kRed : kGreen);
        upload.Unload();
    }
    if (another) {
        guard.reset();  // the buttons back first: the pages then show no instrument, and no Update
        anotherInstrument(*another);
        return false;
    }
    if (ok)
        platform::dialogs().msgBox(modMain::LoadResText(5311), platform::vbInformation,
                                   modMain::LoadResText(5312));
    else if (failed)
        platform::dialogs().msgBox(modMain::LoadResText(5430).trimmed(), platform::vbCritical,
                                   modMain::LoadResText(5312));
    return ok;
}

QString SetControl::serialNoShown(const clsInstrument& ins) const {
    return InstrumentData::SerialNoShown(
        ins, m_host.serialNoAsRead ? std::optional<QString>(m_host.serialNoAsRead()) : std::nullopt);
}

void SetControl::anotherInstrument(const QString& connected) {
    const QString text =
        modMain::LoadResText(kAnotherInstrumentText, connected, serialNoShown(m_host.currentInstrument()));
    m_host.addInfo(text, kRed);
    // The page no longer shows the instrument connected: it shows none until a read, and the
    // person's edits wait in the model for that read.
    if (m_host.forgetInstrumentShown)
        m_host.forgetInstrumentShown();
    else
        ShowSetPage();
    platform::dialogs().msgBox(text.trimmed(), platform::vbCritical, modMain::LoadResText(5312));
}

bool SetControl::linkChangedWhileAsked() {
    const QString told = modMain::LoadResText(kLinkChangedText);
    m_host.addInfo(told, kRed);
    m_host.device->AddLog(told);
    // The person answered on the Set page, away from the information log.
    platform::dialogs().msgBox(told.trimmed(), platform::vbCritical, modMain::LoadResText(5312));
    return false;
}

bool SetControl::SetInstrumentClock() {
    if (!editEnded()) return false;
    clsInstrument& ins = m_host.currentInstrument();
    // The clock is written only into the instrument the page shows as read.
    if (!InstrumentData::ReadOnLink(*m_host.device, ins)) return false;
    if (!platform::maySequenceStart()) return false;
    const InstrumentData::LinkAsked asked(*m_host.device);
    if (!userConfirmsWrite()) return false;
    if (asked.Changed()) return linkChangedWhileAsked();
    std::optional<CommandGuard> guard;
    guard.emplace(m_host.page->cmdOption[0], m_host.page->cmdOption[1], *m_host.device, ins);
    bool ok = false;
    std::optional<QString> another;  // the serial number of another instrument than the page's
    {
        platform::RunningSequence running;
        frmUpload& upload = openWriteProgress();
        const InstrumentData::OnLink onLink =
            InstrumentData::InstrumentOnLink(*m_host.device, serialNoShown(ins));
        if (onLink.answer == InstrumentData::OnLink::Another)
            another = onLink.serialNo;
        else if (onLink.answer == InstrumentData::OnLink::Shown)
            ok = m_host.device->SetDateTime(platform::now());
        // The instrument clock shown follows the PC clock only once the instrument took it.
        if (ok) ins.setSysDateOffset(0);
        if (another)
            m_host.device->AddLog(modMain::LoadResText(5538, generalDate(platform::now())));
        else
            m_host.addInfo(modMain::LoadResText(ok ? 5429 : 5439), ok ? kGreen : kRed);
        upload.Unload();
    }
    if (another) {
        guard.reset();  // the buttons back first: the pages then show no instrument, and no write
        anotherInstrument(*another);
        return false;
    }
    if (ok)
        platform::dialogs().msgBox(modMain::LoadResText(5311), platform::vbInformation,
                                   modMain::LoadResText(5312));
    else
        platform::dialogs().msgBox(modMain::LoadResText(5369), platform::vbCritical,
                                   modMain::LoadResText(5370));
    return ok;
}

// ---- display options ------------------------------------------------------------------------

void SetControl::cmdOptionDisp_Click(int index) {
    try {
        if (index == 0)
            chooseFont();
        else if (index >= 1 && index <= 4)
            chooseGraphColor(index);
        else if (index == 5)
            openDetailSettings();
    } catch (...) {
        // The display options end quietly on any error.
        qCWarning(lcCaught) << "display option" << index << "ended:" << platform::caughtText();
    }
}

void SetControl::chooseFont() {
    QPushButton* button = m_host.page->cmdOptionDisp[0];
    QFont font = DisplayFontConvert::toQFont(modMain::DisplayFont);
    platform::dialogs().chooseFont(&font);  // a cancelled dialog keeps the font it started with
    button->setFont(font);
    platform::setCaption(
        button, font.family() + QLatin1Char('(') + QString::number(font.pointSizeF()) + QLatin1Char(')'));
    const int charset = modMain::DisplayFont.Charset;
    modMain::DisplayFont = DisplayFontConvert::fromQFont(font);
    modMain::DisplayFont.Charset = charset;
}

void SetControl::chooseGraphColor(int index) {
    QPushButton* button = m_host.page->cmdOptionDisp[size_t(index)];
    QColor colour = button->palette().color(QPalette::Button);
    platform::dialogs().chooseColor(&colour);  // a cancelled dialog keeps its starting colour
    platform::setButtonFace(*button, colour);
    const long vb = platform::fromQColor(colour);
    const int gas = index - 1;
    if (m_host.setGraphColor) m_host.setGraphColor(gas, vb);
    modMain::GraphColor[size_t(gas)] = qint32(vb);
}

void SetControl::openDetailSettings() {
    if (!platform::mayOpenWindow()) return;
    frmFsDialog dialog(m_host.window);
    dialog.setInstrument(&m_host.currentInstrument());
    dialog.exec();
    ShowSetPage();
}
