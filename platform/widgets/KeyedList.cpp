/*
 * Keeps a flat tree widget and a hash from key to item in step: adding, removing and clearing
 * change both, and the key is also stored in the item so that a click can be traced back to it.
 * Column widths are kept as shares and fitted to pixels again when the list is resized, a column
 * or caption changes, or items are added. Sorting runs on request through applySort. The mouse and
 * key handlers raise the click signals themselves, which is why selecting by code stays silent.
 */
#include "platform/widgets/KeyedList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <cmath>

#include "platform/ColumnFit.h"
#include "platform/widgets/ImageList.h"

namespace platform {

namespace {

constexpr int kKeyRole = Qt::UserRole;

// Sorts by the item text without regard to letter case; texts equal but for case keep a fixed
// order, so a sort is the same every time.
class ListItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // "Abc" and "abc" compare equal when folded, so the plain comparison decides and puts the
    // capital first.
    bool operator<(const QTreeWidgetItem& other) const override {
        const QString a = text(0), b = other.text(0);
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }
};

}  // namespace

KeyedList::KeyedList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own sorting would reorder the rows by whichever column is clicked; here a header click
    // only raises columnClick.
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &KeyedList::columnClick);
    setColumnCount(0);
}

// An empty result means no item, because addItem and addItems refuse empty keys.
QString KeyedList::keyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void KeyedList::clearColumns() {
    m_columnShares.clear();
    m_columnKeys.clear();
    setHeaderLabels({});
    setColumnCount(0);
}

// The share is stored first because columnCount() counts the shares; the third share makes column
// 2.
void KeyedList::addColumn(const QString& key, const QString& caption, double widthShare) {
    m_columnKeys << key;
    m_columnShares.push_back(widthShare);
    const int n = int(m_columnShares.size());
    setColumnCount(n);
    headerItem()->setText(n - 1, caption);
    applyColumnWidths();
}

void KeyedList::setColumnCaption(int index, const QString& caption) {
    if (index < 0 || index >= columnCount()) return;
    headerItem()->setText(index, caption);
    applyColumnWidths();
}

QString KeyedList::columnCaption(int index) const {
    return index >= 0 && index < columnCount() ? headerItem()->text(index) : QString();
}

// A caption 40 pixels wide with a margin of 4 needs 40 + 8 + 2 = 50; with the sort mark and a font
// height of 16 it needs 70.
int KeyedList::headerNeed(int column) const {
    const QHeaderView& h = *header();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
    int need = h.fontMetrics().horizontalAdvance(headerItem()->text(column)) + 2 * margin + 2;
    // Only the sorted column carries the sort mark.
    if (h.isSortIndicatorShown() && h.sortIndicatorSection() == column)
        need += h.fontMetrics().height() + margin;
    return need;
}

void KeyedList::applyColumnWidths() {
    const int width = viewport()->width();
    std::vector<double> shares, needs;
    for (int i = 0; i < int(m_columnShares.size()); ++i) {
        shares.push_back(m_columnShares[size_t(i)] * width);
        needs.push_back(std::max(headerNeed(i), sizeHintForColumn(i)));
    }
    // A name cut by its share takes room that the short columns beside it do not use.
    const std::vector<double> widths = FitColumns(shares, needs);
    // Rounding down (102.5 becomes 102) keeps the columns together from growing wider than the
    // fitted widths.
    for (int i = 0; i < int(widths.size()); ++i) setColumnWidth(i, int(std::floor(widths[size_t(i)])));
}

void KeyedList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    applyColumnWidths();
}

// The hash goes before clear() deletes the items, so it holds no dangling pointers meanwhile.
// Forgetting the pressed key keeps a release after a refill from counting as a click.
void KeyedList::clearItems() {
    m_byKey.clear();
    m_dropKey.clear();
    m_pressedKey.clear();
    clear();
}

// The picture is looked up once, here, so the image list must be set before items are added.
QTreeWidgetItem* KeyedList::makeItem(const Item& item) const {
    auto* w = new ListItem(QStringList{item.text} + item.subItems);
    w->setData(0, kKeyRole, item.key);
    if (m_images) w->setIcon(0, m_images->icon(item.image));
    return w;
}

QTreeWidgetItem* KeyedList::addItem(const Item& item) {
    if (item.key.isEmpty() || m_byKey.contains(item.key)) return nullptr;
    QTreeWidgetItem* w = makeItem(item);
    addTopLevelItem(w);
    m_byKey.insert(item.key, w);
    // Sorts and fits again for every single item; addItems does both once for the whole batch.
    if (m_sorted) applySort();
    applyColumnWidths();
    return w;
}

void KeyedList::addItems(const std::vector<Item>& items) {
    QList<QTreeWidgetItem*> made;
    made.reserve(qsizetype(items.size()));
    m_byKey.reserve(m_byKey.size() + qsizetype(items.size()));
    for (const Item& item : items) {
        if (item.key.isEmpty() || m_byKey.contains(item.key)) continue;
        QTreeWidgetItem* w = makeItem(item);
        // Entered at once, so a key repeated within the batch is caught too: of A, B, A the first
        // A stays.
        m_byKey.insert(item.key, w);
        made << w;
    }
    // Restores the earlier state, so updates a caller has switched off stay off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    addTopLevelItems(made);
    if (m_sorted) applySort();
    applyColumnWidths();
    setUpdatesEnabled(updates);
}

bool KeyedList::removeItem(const QString& key) {
    QTreeWidgetItem* w = m_byKey.take(key);
    if (!w) return false;
    if (m_dropKey == key) m_dropKey.clear();
    // Deleting a tree item also takes it out of its tree.
    delete w;
    return true;
}

QString KeyedList::itemText(const QString& key) const {
    const QTreeWidgetItem* w = m_byKey.value(key);
    return w ? w->text(0) : QString();
}

void KeyedList::setSorted(bool on) {
    m_sorted = on;
    header()->setSortIndicatorShown(on);
    if (on) applySort();
}

void KeyedList::setSortOrder(Qt::SortOrder order) {
    m_order = order;
    if (m_sorted) applySort();
}

// With Qt's sorting off the indicator is only a mark; sortItems does the ordering, through
// ListItem's comparison.
void KeyedList::applySort() {
    if (columnCount() > 0) header()->setSortIndicator(0, m_order);
    sortItems(0, m_order);
}

void KeyedList::selectItem(const QString& key) {
    QTreeWidgetItem* w = m_byKey.value(key);
    if (!w) {
        clearSelection();
        return;
    }
    setCurrentItem(w);
    w->setSelected(true);
    scrollToItem(w);
}

QString KeyedList::selectedKey() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? QString() : keyOf(sel.first());
}

void KeyedList::setDropHighlight(const QString& key) {
    if (QTreeWidgetItem* old = m_byKey.value(m_dropKey)) {
        for (int c = 0; c < old->columnCount(); ++c) {
            // An empty variant removes the colour, so the item shows the view's own again.
            old->setData(c, Qt::BackgroundRole, QVariant());
            old->setData(c, Qt::ForegroundRole, QVariant());
        }
    }
    m_dropKey.clear();
    if (QTreeWidgetItem* w = m_byKey.value(key)) {
        for (int c = 0; c < columnCount(); ++c) {
            w->setBackground(c, palette().brush(QPalette::Highlight));
            w->setForeground(c, palette().brush(QPalette::HighlightedText));
        }
        m_dropKey = key;
    }
}

void KeyedList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_pressedKey = keyOf(itemAt(pos));
    QTreeWidget::mousePressEvent(event);
    // Raised after the base handler, so listeners see the selection the press has made.
    emit mouseDown(event->button(), m_pressedKey, pos);
}

void KeyedList::mouseReleaseEvent(QMouseEvent* event) {
    const QString key = keyOf(itemAt(event->position().toPoint()));
    // Press and release must meet the same key: pressing on one item and releasing on another is
    // no click.
    const bool click = event->button() == Qt::LeftButton && !key.isEmpty() && key == m_pressedKey;
    m_pressedKey.clear();
    QTreeWidget::mouseReleaseEvent(event);
    if (click) emit itemClick(key);
}

void KeyedList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit dblClick();
}

void KeyedList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit dblClick();
        return;
    }
    // Compared around the base handler, so an arrow key at the end of the list, which moves
    // nothing, raises no click.
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    if (after && after != before) emit itemClick(keyOf(after));
}

}  // namespace platform
