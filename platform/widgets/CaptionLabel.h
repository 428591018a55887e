#pragma once
// A label whose caption, when it wraps, breaks its lines where CaptionFit::BreakLines breaks them
// (between words, never inside a bracket group), as command buttons do, rather than where Qt's
// own line breaking would.

#include <QLabel>

namespace platform {

class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // True when the label draws its own lines: plain text that wraps.
    bool breaksLines() const;
    // The part of the label its text is drawn in: inside the frame, margin and indent.
    QRect textArea() const;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
