/*
 * Builds a window's controls through addControl, which creates, names and places each one, and
 * then sets what is particular to its kind. Captions of buttons, check boxes, options and frames
 * go through setCaption, which doubles ampersands, and caption undoes this, so callers read and
 * write the text as it is shown. Labels keep their text unescaped, since QLabel takes "&" as a
 * shortcut mark only when it has a buddy.
 */
#include "platform/widgets/Controls.h"

#include "platform/widgets/CaptionLabel.h"
#include "platform/widgets/CommandButton.h"

namespace platform {

namespace {
QString unescapeMnemonic(QString text) {
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}
}  // namespace

// A null widget fails every cast and so gives an empty string too.
QString caption(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return unescapeMnemonic(b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return unescapeMnemonic(g->title());
    return QString();
}

bool setCaption(QWidget* w, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        return true;
    }
    // Check boxes and option buttons are QAbstractButtons as well, so this branch serves them too:
    // "R&D" is stored as "R&&D" and caption gives back "R&D".
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A button reads "&" as its shortcut mark; the program's texts mean the character.
        b->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        return true;
    }
    return false;
}

QLabel* addLabel(QWidget* parent, const QString& name, const TwipsRect& at, const QString& text,
                 Qt::Alignment align) {
    // Its caption wraps, where it has to, as the other captions do.
    auto* l = addControl<CaptionLabel>(parent, name, at);
    // Set before the text, so that a name holding "<b>" is shown as typed; CaptionLabel also
    // breaks its own lines only for plain text, once word wrap is on.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    l->setText(text);
    return l;
}

QLabel* addValueLabel(QWidget* parent, const QString& name, const TwipsRect& at) {
    auto* l = addLabel(parent, name, at, QString(), Qt::AlignCenter);
    // Without this the label would not fill itself with the white Window colour set below.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}

QPushButton* addButton(QWidget* parent, const QString& name, const TwipsRect& at, const QString& text) {
    auto* b = addControl<CommandButton>(parent, name, at);
    setCaption(b, text);
    return b;
}

QCheckBox* addCheck(QWidget* parent, const QString& name, const TwipsRect& at, const QString& text) {
    auto* c = addControl<QCheckBox>(parent, name, at);
    setCaption(c, text);
    return c;
}

QRadioButton* addOption(QWidget* parent, const QString& name, const TwipsRect& at, const QString& text) {
    auto* o = addControl<QRadioButton>(parent, name, at);
    setCaption(o, text);
    return o;
}

QGroupBox* addFrame(QWidget* parent, const QString& name, const TwipsRect& at, const QString& text) {
    auto* g = addControl<QGroupBox>(parent, name, at);
    setCaption(g, text);
    return g;
}

QFrame* addInnerFrame(QWidget* parent, const QString& name, const TwipsRect& at) {
    auto* f = addControl<QFrame>(parent, name, at);
    f->setFrameStyle(QFrame::NoFrame);
    return f;
}

QLineEdit* addTextBox(QWidget* parent, const QString& name, const TwipsRect& at, int maxLength) {
    auto* t = addControl<QLineEdit>(parent, name, at);
    // Zero or less leaves QLineEdit's own limit in place.
    if (maxLength > 0) t->setMaxLength(maxLength);
    return t;
}

QComboBox* addList(QWidget* parent, const QString& name, const TwipsRect& at, const QStringList& items) {
    auto* c = addControl<QComboBox>(parent, name, at);
    c->setEditable(false);
    c->addItems(items);
    return c;
}

}  // namespace platform
