#pragma once
// A command button whose caption wraps onto further lines when it is wider than the button,
// as the program's buttons show long captions ("Instrument Information") in a narrow column.

#include <QPushButton>

namespace platform {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
