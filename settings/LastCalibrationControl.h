#pragma once
// The behaviour of the Last Calibration page: the fill of its grid in the three views from the
// latest calibration of every instrument read so far, the choice of view, the printed list, one
// row selected at a time, and the deletion of an instrument's row behind the program password.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "platform/SeqNumber.h"

class QWidget;
class LastCalibrationPage;

struct LastCalibrationHost {
    QWidget* window = nullptr;  // the main window (owner of the modal windows)
    LastCalibrationPage* page = nullptr;
    bool* firstActivate = nullptr;    // FirstActivate
    bool* historyEditBusy = nullptr;  // HistoryEditBusy
    std::function<void()> layout;     // the main window's layout routine
};

class LastCalibrationControl : public QObject {
    Q_OBJECT
public:
    static constexpr long kPink = 255 + 256L * 64 + 65536L * 224;  // RGB(255, 64, 224)
    static constexpr int kDownloadAgeDays = 91;

    explicit LastCalibrationControl(LastCalibrationHost host, QObject* parent = nullptr);

    // Fills the grid in the view whose option is selected, reading the table afresh.
    void ShowCalHistory();
    void optHistory_Click(int index);
    void cmdLastCal_Click();
    // Button 2 (right) offers the pop-up menu in views 0 and 1.
    void vfgHistory_MouseDown(int button, const QPoint& globalPos);
    void vfgHistory_SelChange();
    void mnuHistDel_Click();

    // The selected view, 0 to 2.
    int View() const;

private:
    struct Identity {
        platform::SeqNumber seqNo = 0;
        QString serialNo, userId, stationId;
        bool gasSetHead = false;  // a head row naming the gases of the rows below it
    };
    void fillList(bool dueOnly);
    void fillRecords();
    bool& editBusy() { return m_host.historyEditBusy ? *m_host.historyEditBusy : m_ownBusy; }

    LastCalibrationHost m_host;
    std::vector<Identity> m_rowIdentity;  // by grid row of views 0 and 1 (row 0 the head)
    bool m_ownBusy = false;
};
