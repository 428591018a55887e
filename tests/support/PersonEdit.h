#pragma once
// A person's edit of a text box: the text replaced as typing or pasting replaces it (an edit the box
// counts as modified, which a text the program puts there is not), then the focus leaves the box.

#include <QLineEdit>
#include <QString>

namespace testsupport {

inline void editBox(QLineEdit& box, const QString& text) {
    box.selectAll();
    box.insert(text);
    emit box.editingFinished();
}

}  // namespace testsupport
