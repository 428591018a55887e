#pragma once
// The progress window: a small modeless window in front of the main window while a transfer
// runs, with a busy animation, one line of text and, for the sequences that can be cancelled, a
// Cancel button. Caption, text and the Cancel button come from the program-wide run state at the
// moment the window loads; any first use (caption, label, showing) loads it.
//
// Canceled tells a sequence that the user pressed Cancel; it keeps its value after the window
// was closed, until the next load.
//
// The window stays above its owner with its Cancel one click away, but it never takes the
// keyboard: it accepts no focus, it is shown and raised without activation, and no key that a
// person types by the way presses Cancel, not even Esc, Space or Enter. Whatever the person types
// while a run goes on reaches the window they type in; a click on Cancel cancels the run, and so
// does the deliberate combination CancelKeys() pressed in any window of the program, which the
// button names.

#include <QDialog>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QTimer>

#include <vector>

class QLabel;
class QPushButton;
class BusyAnimation;
class uclLmif;

class frmUpload : public QDialog {
    Q_OBJECT
public:
    explicit frmUpload(QWidget* parent = nullptr);
    ~frmUpload() override;

    // The device control that Cancel acts on (the main window's).
    void setDevice(uclLmif* device) { m_device = device; }
    // The window it stands above, and what of it the window keeps clear of when it is placed (the
    // information log first, then the page buttons).
    void setOwner(QWidget* owner, std::vector<QWidget*> keepClear);

    bool Loaded() const { return m_loaded; }
    // Loads the window when needed, then shows it modeless; showing it again changes nothing.
    void Show();
    // Closes the window; nothing happens when it is not loaded.
    void Unload();

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& text);
    QString Label() const;
    // Writes the label and repaints the window at once.
    void setLabel(const QString& text);

    // Ctrl+Shift+C: three keys held together, which no stray key press makes and no control of the
    // program takes for itself.
    static QKeySequence CancelKeys();

    bool Canceled() const { return m_canceled; }
    void setCanceled(bool value) { m_canceled = value; }

    // Cancel, by a click or CancelKeys().
    void cmdUpload_Click();
    // Every 500 ms: the window comes back above the others, unless the sequence itself asks
    // something; it is raised, never activated.
    void tmrInter_Timer();
    // Esc: nothing. The window never closes itself, and no single key cancels a run.
    void reject() override;

    // The window's size in twips for a label height and the Cancel button's visibility.
    static double WidthTwips(double dpi);
    static double HeightTwips(double dpi, double labelTwips, bool cancelVisible);

    BusyAnimation* amnUpload = nullptr;
    QLabel* lblUpload = nullptr;
    QPushButton* cmdUpload = nullptr;
    QTimer tmrInter;

signals:
    // The label text changed (progress texts, "One more time !").
    void labelChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void layoutControls();
    void bringToFront();
    // Beside the owner's information log, on the screen; centred on the screen without an owner.
    void placeBesideOwner();
    double labelHeightTwips() const;

    uclLmif* m_device = nullptr;
    QWidget* m_owner = nullptr;
    std::vector<QWidget*> m_keepClear;
    bool m_loaded = false;
    bool m_canceled = false;
    QElapsedTimer m_lastPaint;
};
