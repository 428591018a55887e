#pragma once
// A command button whose caption wraps onto further lines when it is wider than the button,
// as the program's buttons show long captions ("Instrument Information") in a narrow column;
// lines break between words (CaptionFit::BreakLines).

#include <QPushButton>

namespace platform {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    // A layout that gives the button its size after its caption was set fits the caption again.
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace platform
