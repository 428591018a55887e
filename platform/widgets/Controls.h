#pragma once
// Creating the controls of a window at their design place (twips), named as the program names
// them, and reading or setting a control's caption whatever its kind. Captions are plain text:
// a name from the instrument or a file is never read as markup.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include "platform/widgets/TwipsPlace.h"

namespace platform {

// The caption of a label, button, check box, option button or frame; empty for other widgets.
QString caption(const QWidget* w);
// Sets it; other widgets are passed over. False when the widget has no caption.
bool setCaption(QWidget* w, const QString& text);

template <typename T, typename... Args>
T* addControl(QWidget* parent, const QString& name, const TwipsRect& at, Args&&... args) {
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    setTwipsGeometry(w, at);
    return w;
}

QLabel* addLabel(QWidget* parent, const QString& name, const TwipsRect& at, const QString& text = QString(),
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A value label: white, single border, text centred.
QLabel* addValueLabel(QWidget* parent, const QString& name, const TwipsRect& at);
QPushButton* addButton(QWidget* parent, const QString& name, const TwipsRect& at,
                       const QString& text = QString());
QCheckBox* addCheck(QWidget* parent, const QString& name, const TwipsRect& at,
                    const QString& text = QString());
QRadioButton* addOption(QWidget* parent, const QString& name, const TwipsRect& at,
                        const QString& text = QString());
QGroupBox* addFrame(QWidget* parent, const QString& name, const TwipsRect& at,
                    const QString& text = QString());
// A frame without border or caption that groups controls so they can be centred as one.
QFrame* addInnerFrame(QWidget* parent, const QString& name, const TwipsRect& at);
QLineEdit* addTextBox(QWidget* parent, const QString& name, const TwipsRect& at, int maxLength = 0);
QComboBox* addList(QWidget* parent, const QString& name, const TwipsRect& at, const QStringList& items = {});

}  // namespace platform
