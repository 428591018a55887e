#pragma once
// The program password window: asks for the password before a deletion and lets the user change
// it (current password, new password, the new password again). Entries compare with the stored
// password without regard to letter case; nothing is trimmed. A changed password takes effect at
// once and reaches the settings file at its next rewrite (stored as a hash).
//
// Callers use Confirm, which shows the window modally and returns whether the entry was accepted;
// the answer belongs to that one call.

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPassword : public QDialog {
    Q_OBJECT
public:
    // Places in twips, for the inner width of the window and the heights of the controls.
    struct Layout {
        double labelTop, textTop, buttonTop;
        double continueWidth, changeLeft, changeWidth;
        double innerHeight;
    };
    static Layout LayoutFor(double innerWidth, double labelHeight, double textHeight, double buttonHeight);

    // Shows the window modally (centred on the screen, in the font of fontSource when given) and
    // returns true when the password was entered correctly.
    static bool Confirm(QWidget* parent = nullptr, const QWidget* fontSource = nullptr);

    explicit frmPassword(QWidget* parent = nullptr);

    // True once Continue accepted the entry.
    bool accepted() const { return m_accepted; }

    void cmdPass_Click(int index);

    QLabel* lblPass = nullptr;
    QLineEdit* txtPass = nullptr;
    std::array<QPushButton*, 2> cmdPass{};  // Continue, Change Password

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Step { None, Current, New, Confirm };
    void setStep(Step step, int prompt);
    void applyLayout();

    Step m_step = Step::None;
    QString m_firstEntry;
    bool m_accepted = false;
};
