#pragma once
// A tree view whose nodes are found by a text key: key -> node, the 1-based index in the order the
// nodes were added, a picture and a picture while selected, a drop highlight, and selection set by
// code without raising the click. The events are those a user causes: a node click (left button,
// or the keyboard moving to a node) and every mouse press with the node under the pointer. Opening
// or closing a node (its arrow, the keyboard) is no click.
//
// A large tree is added in one pass (addNodes) with updates off. Node texts are the item texts of a
// standard item view, so the accessibility layer reads them as the nodes' names.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <vector>

namespace platform {

class ImageList;

class KeyedTree : public QTreeWidget {
    Q_OBJECT
public:
    struct Node {
        QString parentKey;  // empty: a top-level node
        QString key;
        QString text;
        QString image;
        QString selectedImage;
    };

    explicit KeyedTree(QWidget* parent = nullptr);

    void setImageList(const ImageList* images) { m_images = images; }

    // Removes every node.
    void clearNodes();
    // Adds one node below parentKey; nullptr when the key is taken or the parent is unknown.
    QTreeWidgetItem* addNode(const Node& node);
    // Adds many nodes in one pass with updates off; parents come before their children. Returns
    // false (and adds nothing) when a key repeats or a parent is unknown.
    bool addNodes(const std::vector<Node>& nodes);

    QTreeWidgetItem* node(const QString& key) const { return m_byKey.value(key); }
    static QString keyOf(const QTreeWidgetItem* item);
    int nodeCount() const { return int(m_order.size()); }
    // 1-based position in the order of adding; 0 for an unknown key.
    int indexOf(const QString& key) const;
    // The node at that 1-based position; nullptr outside 1..nodeCount().
    QTreeWidgetItem* nodeAt(int index) const;

    // Makes the node current and selected without raising nodeClick; an empty key clears.
    void selectNode(const QString& key);
    QString selectedKey() const;
    // Marks one node as the drop target (shown highlighted); an empty key clears the mark.
    void setDropHighlight(const QString& key);
    QString dropHighlight() const { return m_dropKey; }

signals:
    void nodeClick(const QString& key);
    // Every mouse press; key is empty where no node lies under the pointer.
    void mouseDown(Qt::MouseButton button, const QString& key, const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* makeItem(const Node& node) const;
    // The key of the node under pos, its picture and text; empty over its expand arrow.
    QString keyOnNode(const QPoint& pos) const;
    void showPictures(QTreeWidgetItem* item, bool selected) const;
    void onSelectionChanged();

    const ImageList* m_images = nullptr;
    QHash<QString, QTreeWidgetItem*> m_byKey;
    std::vector<QTreeWidgetItem*> m_order;
    QHash<const QTreeWidgetItem*, int> m_index;
    QString m_dropKey;
    QString m_pressedKey;
    QString m_selectedShown;  // the node that shows its selected picture
};

}  // namespace platform
