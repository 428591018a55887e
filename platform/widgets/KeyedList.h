#pragma once
// A list in report view whose items are found by a text key: columns with a key, a caption and a
// width given as a share of the list's width; items with a key, a text, sub-item texts and a small
// picture; sorting by the item text only (on or off, ascending or descending); a drop highlight;
// selection set by code without raising the click. The events are those a user causes: a column
// header click, an item click (left button, or the keyboard moving to an item), every mouse press
// with the item under the pointer, and a double click (or Enter).
//
// Item and sub-item texts are the cell texts of a standard item view, so the accessibility layer
// reads them.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <vector>

namespace platform {

class ImageList;

class KeyedList : public QTreeWidget {
    Q_OBJECT
public:
    struct Item {
        QString key;
        QString text;
        QString image;
        QStringList subItems;  // columns 1, 2, ...
    };

    explicit KeyedList(QWidget* parent = nullptr);

    void setImageList(const ImageList* images) { m_images = images; }

    // ---- columns
    void clearColumns();
    // widthShare: the column's width as a share of the list's width (0.25 = a quarter).
    void addColumn(const QString& key, const QString& caption, double widthShare);
    void setColumnCaption(int index, const QString& caption);
    QString columnCaption(int index) const;
    int columnCount() const { return int(m_columnShares.size()); }

    // ---- items
    void clearItems();
    // Adds one item at the end (or in its sorted place); nullptr when the key is taken.
    QTreeWidgetItem* addItem(const Item& item);
    // Adds many items in one pass with updates off; items whose key is taken are left out.
    void addItems(const std::vector<Item>& items);
    bool removeItem(const QString& key);
    QTreeWidgetItem* item(const QString& key) const { return m_byKey.value(key); }
    QString itemText(const QString& key) const;
    static QString keyOf(const QTreeWidgetItem* item);
    int itemCount() const { return topLevelItemCount(); }
    // The item at that 0-based row as shown; nullptr outside.
    QTreeWidgetItem* itemAtRow(int row) const { return topLevelItem(row); }
    QString keyAtRow(int row) const { return keyOf(topLevelItem(row)); }

    // ---- sorting by the item text
    bool sorted() const { return m_sorted; }
    Qt::SortOrder sortOrder() const { return m_order; }
    void setSorted(bool on);
    void setSortOrder(Qt::SortOrder order);

    // ---- selection and highlight
    // Makes the item current and selected without raising itemClick; an empty key clears.
    void selectItem(const QString& key);
    QString selectedKey() const;
    void setDropHighlight(const QString& key);
    QString dropHighlight() const { return m_dropKey; }

signals:
    void columnClick(int index);
    void itemClick(const QString& key);
    // Every mouse press; key is empty where no item lies under the pointer.
    void mouseDown(Qt::MouseButton button, const QString& key, const QPoint& pos);
    void dblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidgetItem* makeItem(const Item& item) const;
    void applySort();
    void applyColumnWidths();
    // The width a column's caption needs in the header.
    int headerNeed(int column) const;

    const ImageList* m_images = nullptr;
    QHash<QString, QTreeWidgetItem*> m_byKey;
    std::vector<double> m_columnShares;
    QStringList m_columnKeys;
    bool m_sorted = false;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    QString m_dropKey;
    QString m_pressedKey;
};

}  // namespace platform
