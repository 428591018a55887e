#pragma once
// A shape control: a filled circle (a status lamp) with a border colour, or a plain rule.

#include <QColor>
#include <QWidget>

namespace platform {

class Shape : public QWidget {
    Q_OBJECT
public:
    enum Kind { Circle, Rectangle };
    explicit Shape(Kind kind = Circle, QWidget* parent = nullptr);

    QColor backColor() const { return m_back; }
    void setBackColor(const QColor& c);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    QColor m_back = Qt::white;
    QColor m_border = Qt::black;
};

}  // namespace platform
