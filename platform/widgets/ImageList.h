#pragma once
// Small pictures by name, shared by a tree and a list ("CloseFolder", "OpenFolder", ...).

#include <QHash>
#include <QIcon>
#include <QString>

namespace platform {

class ImageList {
public:
    void add(const QString& name, const QIcon& icon) { m_icons.insert(name, icon); }
    // The picture of that name; an empty icon for a name the list does not hold.
    QIcon icon(const QString& name) const { return m_icons.value(name); }
    bool contains(const QString& name) const { return m_icons.contains(name); }

private:
    QHash<QString, QIcon> m_icons;
};

}  // namespace platform
