/*
 * Finds tree items by a text key. A hash from key to item, a vector in order of adding and a hash
 * from item to 1-based index describe the same items and must change together. Nodes enter through
 * addNode or addNodes and leave through clearNodes; deleting an item by another route would leave
 * dangling pointers in all three. Selection changes from code or user reach onSelectionChanged,
 * which swaps the pictures, while nodeClick comes from the mouse release and key handlers, so
 * selectNode raises no click.
 */
#include "platform/widgets/KeyedTree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>

#include "platform/widgets/ImageList.h"

namespace platform {

namespace {
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
}  // namespace

KeyedTree::KeyedTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &KeyedTree::onSelectionChanged);
}

QString KeyedTree::keyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

// The lookups are emptied before clear() deletes the items, so a selection change raised by
// clear() looks up its keys in an empty m_byKey and touches no dying item.
void KeyedTree::clearNodes() {
    m_byKey.clear();
    m_order.clear();
    m_index.clear();
    m_dropKey.clear();
    m_pressedKey.clear();
    m_selectedShown.clear();
    clear();
}

// The key and both picture names travel in the item's own data, so keyOf and showPictures need no
// Node later. The item has no parent yet; the caller must put it into the tree, which then owns
// it.
QTreeWidgetItem* KeyedTree::makeItem(const Node& node) const {
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    item->setData(0, kKeyRole, node.key);
    item->setData(0, kImageRole, node.image);
    item->setData(0, kSelectedImageRole, node.selectedImage);
    showPictures(item, false);
    return item;
}

void KeyedTree::showPictures(QTreeWidgetItem* item, bool selected) const {
    // Callers pass the result of a key lookup straight in, so null is normal here. Without an
    // image list the icon stays as it is, so set the list before adding nodes.
    if (!item || !m_images) return;
    const QString name = item->data(0, selected ? kSelectedImageRole : kImageRole).toString();
    item->setIcon(0, m_images->icon(name));
}

QTreeWidgetItem* KeyedTree::addNode(const Node& node) {
    if (node.key.isEmpty() || m_byKey.contains(node.key)) return nullptr;
    QTreeWidgetItem* parentItem = nullptr;
    if (!node.parentKey.isEmpty()) {
        parentItem = m_byKey.value(node.parentKey);
        // Refused before makeItem, so a failed call leaves no item behind.
        if (!parentItem) return nullptr;
    }
    QTreeWidgetItem* item = makeItem(node);
    if (parentItem)
        parentItem->addChild(item);
    else
        addTopLevelItem(item);
    m_byKey.insert(node.key, item);
    // The index is the size before the push plus one: with three nodes present the fourth gets 3 +
    // 1 = 4, and nodeAt(4) reads m_order[3].
    m_index.insert(item, int(m_order.size()) + 1);
    m_order.push_back(item);
    return item;
}

bool KeyedTree::addNodes(const std::vector<Node>& nodes) {
    // Checked first, so a bad list adds nothing.
    QSet<QString> fresh;
    fresh.reserve(qsizetype(nodes.size()));
    for (const Node& n : nodes) {
        if (n.key.isEmpty() || m_byKey.contains(n.key) || fresh.contains(n.key)) return false;
        // A parent counts when it is in the tree or earlier in this list: A then its child B
        // passes, B then A fails. A node naming itself as parent fails too, as its key joins fresh
        // after this test.
        if (!n.parentKey.isEmpty() && !fresh.contains(n.parentKey) && !m_byKey.contains(n.parentKey))
            return false;
        fresh.insert(n.key);
    }
    // New nodes are joined to their new parents before the view sees them; only the top of each
    // new branch enters the view, once, with updates off.
    QList<QTreeWidgetItem*> topLevel;
    std::vector<std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> belowShown;  // parent, child
    m_order.reserve(m_order.size() + nodes.size());
    for (const Node& n : nodes) {
        QTreeWidgetItem* item = makeItem(n);
        if (n.parentKey.isEmpty()) {
            topLevel << item;
        } else {
            // Not null here: the check above proved the parent known, and one from this list was
            // entered in m_byKey by an earlier pass of this loop.
            QTreeWidgetItem* parentItem = m_byKey.value(n.parentKey);
            if (fresh.contains(n.parentKey))
                parentItem->addChild(item);
            else
                belowShown.emplace_back(parentItem, item);
        }
        m_byKey.insert(n.key, item);
        m_index.insert(item, int(m_order.size()) + 1);
        m_order.push_back(item);
    }
    // The former state is put back rather than true, so a caller that had already switched updates
    // off keeps them off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    addTopLevelItems(topLevel);
    for (const auto& [parentItem, item] : belowShown) parentItem->addChild(item);
    setUpdatesEnabled(updates);
    return true;
}

int KeyedTree::indexOf(const QString& key) const {
    // An unknown key looks up as nullptr, which is never entered in m_index, so the default 0
    // comes back.
    return m_index.value(m_byKey.value(key), 0);
}

QTreeWidgetItem* KeyedTree::nodeAt(int index) const {
    if (index < 1 || index > int(m_order.size())) return nullptr;
    return m_order[size_t(index - 1)];
}

void KeyedTree::selectNode(const QString& key) {
    QTreeWidgetItem* item = m_byKey.value(key);
    if (!item) {
        // Reached for an unknown key as well as an empty one. The current item is left alone; just
        // the selection goes.
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

QString KeyedTree::selectedKey() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? QString() : keyOf(sel.first());
}

void KeyedTree::setDropHighlight(const QString& key) {
    // Nodes with an empty key are refused on adding, so an empty m_dropKey or key finds nothing
    // and no separate test is needed.
    if (QTreeWidgetItem* old = m_byKey.value(m_dropKey)) {
        // An invalid QVariant removes the item's own brush, so the view's normal colours apply
        // again.
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_dropKey.clear();
    if (QTreeWidgetItem* item = m_byKey.value(key)) {
        item->setBackground(0, palette().brush(QPalette::Highlight));
        item->setForeground(0, palette().brush(QPalette::HighlightedText));
        m_dropKey = key;
    }
}

void KeyedTree::onSelectionChanged() {
    // m_selectedShown still names the previous node here. It is kept as a key, not a pointer, so a
    // node that is gone is simply not found.
    showPictures(m_byKey.value(m_selectedShown), false);
    m_selectedShown = selectedKey();
    showPictures(m_byKey.value(m_selectedShown), true);
}

QString KeyedTree::keyOnNode(const QPoint& pos) const {
    const QTreeWidgetItem* item = itemAt(pos);
    // The row's indentation, where the expand arrow lies, is not the node.
    return item && visualItemRect(item).contains(pos) ? keyOf(item) : QString();
}

void KeyedTree::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Two different hits: key counts the whole row, indentation included, and goes out with
    // mouseDown, while m_pressedKey is empty over the arrow and decides about the click. Both are
    // read before the base class can scroll or expand rows.
    const QString key = keyOf(itemAt(pos));
    m_pressedKey = keyOnNode(pos);
    QTreeWidget::mousePressEvent(event);
    // After the view's own handling: a handler may rebuild the tree.
    emit mouseDown(event->button(), key, pos);
}

// Opening or closing a node by its arrow is no click on it.
void KeyedTree::mouseReleaseEvent(QMouseEvent* event) {
    const QString key = keyOnNode(event->position().toPoint());
    // Press and release must meet the same node: pressing on A and releasing on B gives no click.
    // The result is held in locals, so the click can be emitted after the view has finished.
    const bool click = event->button() == Qt::LeftButton && !key.isEmpty() && key == m_pressedKey;
    m_pressedKey.clear();
    QTreeWidget::mouseReleaseEvent(event);
    if (click) emit nodeClick(key);
}

void KeyedTree::keyPressEvent(QKeyEvent* event) {
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    // A key that leaves the current item in place, such as one that just expands it, gives no
    // click. The old pointer is compared and never dereferenced, as the item may be gone by now.
    if (after && after != before) emit nodeClick(keyOf(after));
}

}  // namespace platform
