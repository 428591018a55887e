#pragma once
// The alarm-trend window: opened modally from an event of the Data View, it shows the alarm trend
// handed over in DrillDown::DrillSeqNo as a summary grid, a data table and a graph, and prints it,
// exports it as text or saves the graph as a picture.
//
// The window's controls are made anew at every opening; its fields (the log kind, the alarm-trend
// object and the last export path) belong to the program's one window object and keep their values
// from one opening to the next.

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class DataViewPage;
class clsAlarm;

namespace platform {
class FlexGrid;
}
namespace graph {
class uclVokGraph;
}

class frmIntermittence : public QDialog {
    Q_OBJECT
public:
    // What outlives the window: one for the whole run.
    struct Fields {
        qint32 Kind = 0;
        std::shared_ptr<clsAlarm> AlarmData;
        QString LastExportPath;
    };
    static Fields& WindowFields();

    // Builds the window and runs its opening steps (fonts, title, size, captions, the Data View's
    // view state, the load of the trend). `mainWindow` gives the size; `dataView` the view state.
    frmIntermittence(QWidget* mainWindow, const DataViewPage& dataView);
    ~frmIntermittence() override;

    // Opens the window modally for the hand-over values and returns when it has closed. A trend that
    // cannot be found in the database is reported instead, and nothing opens.
    static void ShowModal(QWidget* mainWindow, const DataViewPage& dataView);

    // False when the opening found no trend to show (the user has been told).
    bool Loaded() const { return m_loaded; }
    // The name of the icon picture in use ("AlarmG", "IntervalG", "Alarm0", "Interval0").
    QString IconName() const { return m_iconName; }
    clsAlarm& AlarmData();

    // ---- the handlers
    void optBrowse_Click(int index);
    void chkBrowse_Click(int index);
    void cmbBrowse_Click();
    void cmdBrowse_Click(int index);
    void Form_Resize();

    // ---- the fills
    void ShowBrowseTable();
    void ShowTrendGraph();

    // ---- controls, named as the program names them
    QGroupBox* fraMenu = nullptr;
    std::array<QRadioButton*, 2> optBrowse{};
    QCheckBox* chkEvent = nullptr;
    platform::FlexGrid* vfgSummary = nullptr;
    platform::FlexGrid* vfgBrowse = nullptr;
    graph::uclVokGraph* vokGraph = nullptr;
    std::array<QCheckBox*, 7> chkBrowse{};
    QLabel* lblTitle1 = nullptr;  // lblTitle(1)
    QComboBox* cmbBrowse = nullptr;
    std::array<QPushButton*, 5> cmdBrowse{};
    // The program's notice (a run that waits for this window to close): the window covers the main
    // window, whose status line says it too.
    QStatusBar* sbrNotice = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void wire();
    // Runs a control's handler; a failure in it is traced under what, never let out of the slot.
    void handle(const char* what, const std::function<void()>& handler);
    void Form_Load(QWidget* mainWindow, const DataViewPage& dataView);
    bool LoadTrend();
    void applyFont();
    void setCaptions();
    void fitCaptions();
    void fillSummary();
    void fillTable();
    void scrollAlarmRow();
    void setIcon(const QString& name);
    void closingStep();
    void cmdPrint();
    void cmdExport();
    bool exportText(const QString& path, int filterIndex);
    bool exportPicture(const QString& path);
    bool tableOn() const;
    bool graphOn() const;

    bool m_loaded = false;    // the trend is read: the handlers act from here on
    bool m_scrolled = false;  // the alarm row was brought into view once the window had its size
    QString m_iconName;
};
