#include "platform/widgets/FlexGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/widgets/TextContrast.h"
#include "platform/widgets/TextMeasure.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/TypedKey.h"

namespace platform {

namespace {
constexpr double kDefaultColWidthTwips = 960;
}  // namespace

// ---- cell store

class FlexGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return m_cols; }

    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row(), c = index.column();
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return text(r, c);
            case Qt::BackgroundRole: {
                if (auto color = backColor(r, c)) return *color;
                if (isFixed(r, c)) return fixedBack;
                return m_backColor.isValid() ? QVariant(m_backColor) : QVariant();
            }
            // A colour of the cell's own takes the text that reads on it; the palette's colours
            // go together, so a dark desktop reads as well as a light one.
            case Qt::ForegroundRole: {
                if (auto color = backColor(r, c)) return readableTextOn(*color);
                if (isFixed(r, c)) return fixedText;
                return m_backColor.isValid() ? QVariant(readableTextOn(m_backColor)) : QVariant();
            }
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(alignment(r, c));
            default:
                return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_editable && !isFixed(index.row(), index.column())) f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        setText(index.row(), index.column(), value.toString());
        emit dataChanged(index, index);
        return true;
    }

    void resize(int rows, int cols) {
        std::vector<QString> texts(size_t(rows) * size_t(cols));
        for (int r = 0; r < std::min(rows, m_rows); ++r)
            for (int c = 0; c < std::min(cols, m_cols); ++c)
                texts[size_t(r) * size_t(cols) + size_t(c)] = std::move(m_texts[cellIndex(r, c)]);
        m_texts.swap(texts);
        std::erase_if(m_back, [&](const auto& kv) { return !inside(kv.first, rows, cols); });
        std::erase_if(m_cellAlign, [&](const auto& kv) { return !inside(kv.first, rows, cols); });
        m_rows = rows;
        m_cols = cols;
        m_colAlign.resize(size_t(cols), Qt::AlignLeft | Qt::AlignVCenter);
    }

    QString text(int r, int c) const { return valid(r, c) ? m_texts[cellIndex(r, c)] : QString(); }
    // The text itself, for a cell known to lie in the grid.
    const QString& textRef(int r, int c) const { return m_texts[cellIndex(r, c)]; }
    void setText(int r, int c, const QString& t) {
        if (valid(r, c)) m_texts[cellIndex(r, c)] = t;
    }
    std::optional<QColor> backColor(int r, int c) const {
        const auto it = m_back.find(key(r, c));
        return it == m_back.end() ? std::nullopt : std::optional<QColor>(it->second);
    }
    void setBackColor(int r, int c, std::optional<QColor> color) {
        if (!valid(r, c)) return;
        if (color)
            m_back[key(r, c)] = *color;
        else
            m_back.erase(key(r, c));
    }
    Qt::Alignment alignment(int r, int c) const {
        const auto it = m_cellAlign.find(key(r, c));
        if (it != m_cellAlign.end()) return it->second;
        return c >= 0 && c < m_cols ? m_colAlign[size_t(c)] : Qt::AlignLeft | Qt::AlignVCenter;
    }
    void setColAlignment(int c, Qt::Alignment a) {
        if (c >= 0 && c < m_cols) m_colAlign[size_t(c)] = a;
    }
    void setCellAlignment(int r, int c, Qt::Alignment a) {
        if (valid(r, c)) m_cellAlign[key(r, c)] = a;
    }
    void clearTexts() {
        for (QString& t : m_texts) t.clear();
        m_back.clear();
        m_cellAlign.clear();
    }
    bool isFixed(int r, int c) const { return r < fixedRows || c < fixedCols; }
    bool valid(int r, int c) const { return r >= 0 && c >= 0 && r < m_rows && c < m_cols; }

    void beginBatch() { beginResetModel(); }
    void endBatch() { endResetModel(); }
    void refresh() {
        if (m_rows && m_cols) emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    }

    int fixedRows = 1, fixedCols = 1;
    // The fixed cells' colours: the palette's button and its text.
    QColor fixedBack, fixedText;
    bool m_editable = false;
    QColor m_backColor;

private:
    static quint64 key(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }
    static bool inside(quint64 k, int rows, int cols) {
        return int(k >> 32) < rows && int(k & 0xFFFFFFFF) < cols;
    }
    size_t cellIndex(int r, int c) const { return size_t(r) * size_t(m_cols) + size_t(c); }

    int m_rows = 0, m_cols = 0;
    std::vector<QString> m_texts;
    std::vector<Qt::Alignment> m_colAlign;
    std::unordered_map<quint64, QColor> m_back;
    std::unordered_map<quint64, Qt::Alignment> m_cellAlign;
};

// ---- edit events

class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        bool cancel = false;
        emit m_grid->beforeEdit(index.row(), index.column(), &cancel);
        if (cancel) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) editor->installEventFilter(const_cast<FlexGridDelegate*>(this));
        m_editor = qobject_cast<QLineEdit*>(editor);
        m_editing = index;
        return editor;
    }

    // The view asks for the cell's text (another cell chosen, the editor dropped): the same check.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        take(qobject_cast<QLineEdit*>(editor), index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor == m_editor) {
            m_editor = nullptr;
            m_editing = QModelIndex();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // The open editor, if any.
    QLineEdit* openEditor() const { return m_editing.isValid() ? m_editor.data() : nullptr; }

    // Ends the open edit as Enter does: a text the check takes goes into the cell and the editor
    // closes; a refused one stays in the editor, which gets the keyboard back when `keyboardBack`.
    bool finish(bool keyboardBack) {
        QLineEdit* line = openEditor();
        if (!line) return true;
        if (!take(line, m_editing)) {
            if (keyboardBack) line->setFocus(Qt::OtherFocusReason);
            return false;
        }
        m_editing = QModelIndex();
        emit closeEditor(line, QAbstractItemDelegate::NoHint);
        return true;
    }

    // Drops the open edit: the editor closes unchecked and the cell keeps the text it had.
    void drop() {
        QLineEdit* line = openEditor();
        if (!line) return;
        m_editing = QModelIndex();
        emit closeEditor(line, QAbstractItemDelegate::RevertModelCache);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object != openEditor()) return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
            const bool commitKey = tab || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // Escape is the edit's own key, never a character for the key filter.
            if (ke->key() == Qt::Key_Escape) {
                drop();
                return true;
            }
            if (const std::optional<int> typed = TypedKey(*ke); !commitKey && typed) {
                int key = *typed;
                emit m_grid->keyPressEdit(m_editing.row(), m_editing.column(), &key);
                if (key == 0) return true;
            }
            if (commitKey) {
                // Where the grid leaves Tab to the window, a taken edit passes the keyboard on.
                if (finish(true) && tab && !m_grid->tabKeyNavigation())
                    m_grid->focusNextPrevChild(ke->key() == Qt::Key_Tab &&
                                               !(ke->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        // The keyboard gone elsewhere (another control, another window) ends the edit as Enter
        // does; a refused text stays in the open editor instead of being dropped.
        if (event->type() == QEvent::FocusOut && !keyboardStillInside(static_cast<QWidget*>(object))) {
            finish(false);
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Checks the editor's text as the grid's validate-edit; a taken text goes into the cell. The
    // check may put another text into the editor ("-----" for a blank entry): the editor shows it,
    // refused or taken.
    bool take(QLineEdit* line, const QModelIndex& index) const {
        QString text = line ? line->text() : m_grid->model()->data(index, Qt::EditRole).toString();
        bool cancel = false;
        emit m_grid->validateEdit(index.row(), index.column(), &text, &cancel);
        if (line && line->text() != text) line->setText(text);
        if (cancel) return false;
        m_grid->model()->setData(index, text, Qt::EditRole);
        emit m_grid->afterEdit(index.row(), index.column());
        return true;
    }
    static bool keyboardStillInside(const QWidget* editor) {
        if (editor->isActiveWindow() && QApplication::focusWidget() == editor) return true;
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == editor) return true;
        return false;
    }

    FlexGrid* m_grid;
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_editing;
};

// ---- grid

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new FlexGridModel(this)) {
    setModel(m_model);
    // Whatever changes a text changes what the columns need.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { ++m_textsGeneration; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        ++m_textsGeneration;
        m_widthsByHand.clear();
    });
    takePaletteColours();
    m_delegate = new FlexGridDelegate(this);
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });

    m_fixedTop = makeFixedPart();
    m_fixedLeft = makeFixedPart();
    m_fixedCorner = makeFixedPart();
    // The heading band scrolls sideways with the grid, the left band up and down.
    const auto follow = [this](QScrollBar* grid, QScrollBar* band) {
        connect(grid, &QScrollBar::valueChanged, band, &QScrollBar::setValue);
        connect(band, &QScrollBar::rangeChanged, this, [grid, band] { band->setValue(grid->value()); });
    };
    follow(horizontalScrollBar(), m_fixedTop->horizontalScrollBar());
    follow(verticalScrollBar(), m_fixedLeft->verticalScrollBar());
    // Widths the table gives itself (a stretched last column) reach the heading band; a column
    // the table hides keeps its width there.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (size > 0) m_fixedTop->setColumnWidth(col, size);
    });
}

QTableView* FlexGrid::makeFixedPart() {
    auto* part = new QTableView(this);
    part->setModel(m_model);
    part->horizontalHeader()->hide();
    part->verticalHeader()->hide();
    part->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    part->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    part->setFrameShape(QFrame::NoFrame);
    part->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setHorizontalScrollMode(horizontalScrollMode());
    part->setVerticalScrollMode(verticalScrollMode());
    part->setEditTriggers(QAbstractItemView::NoEditTriggers);
    part->setSelectionMode(QAbstractItemView::NoSelection);
    part->setFocusPolicy(Qt::NoFocus);
    part->setAutoScroll(false);
    part->setWordWrap(false);
    part->hide();
    // The wheel turns the grid, which the band follows; a hand on a head's edge widens its column.
    part->viewport()->installEventFilter(this);
    part->viewport()->setMouseTracking(true);
    connect(part, &QTableView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    connect(part, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
    // A right click on a fixed cell is a right click on the grid.
    part->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(part, &QWidget::customContextMenuRequested, this, [this, part](const QPoint& at) {
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(viewport()->mapFrom(this, part->viewport()->mapTo(this, at)));
    });
    return part;
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    // The heads are where a person widens a column, as on a grid's head row anywhere.
    for (QTableView* heads : {m_fixedTop, m_fixedCorner})
        if (heads && watched == heads->viewport() && widenByHand(*heads, event)) return true;
    if (event->type() == QEvent::Wheel) {
        for (QTableView* part : fixedParts())
            if (watched == part->viewport()) {
                QCoreApplication::sendEvent(viewport(), event);
                return true;
            }
    }
    return QTableView::eventFilter(watched, event);
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::edgeAt(const QTableView& heads, int x) const {
    constexpr int kGrip = 3;  // pixels either side of the line that take the drag
    int found = -1;
    for (int c = 0; c < cols(); ++c) {
        if (heads.isColumnHidden(c) || heads.columnWidth(c) <= 0) continue;
        const int right = heads.columnViewportPosition(c) + heads.columnWidth(c);
        if (std::abs(x - right) <= kGrip) found = c;  // the rightmost: a narrow column stays reachable
    }
    return found;
}

// A drag on the line at a column's right edge in the head rows widens or narrows that column; a
// click or double click there is the drag's, not the cell's.
bool FlexGrid::widenByHand(QTableView& heads, QEvent* event) {
    constexpr int kLeast = 8;  // a column narrowed by hand stays a column the hand can find again
    const auto type = event->type();
    if (type == QEvent::Leave) {
        if (m_widening.col < 0) heads.viewport()->unsetCursor();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (mouse->button() != Qt::LeftButton) return false;
            const int col = edgeAt(heads, mouse->position().toPoint().x());
            if (col < 0) return false;
            m_widening = {col, int(mouse->globalPosition().x()), heads.columnWidth(col)};
            return true;
        }
        case QEvent::MouseMove:
            if (m_widening.col >= 0) {
                const int dx = int(mouse->globalPosition().x()) - m_widening.fromX;
                setColWidthPixels(m_widening.col, std::max(kLeast, m_widening.width + dx));
                m_widthsByHand.insert(m_widening.col);
                return true;
            }
            if (edgeAt(heads, mouse->position().toPoint().x()) >= 0)
                heads.viewport()->setCursor(Qt::SplitHCursor);
            else
                heads.viewport()->unsetCursor();
            return false;
        case QEvent::MouseButtonRelease:
            if (m_widening.col < 0) return false;
            m_widening.col = -1;
            return true;
        default:
            return false;
    }
}

void FlexGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) takePaletteColours();
    if (event->type() == QEvent::FontChange) ++m_textsGeneration;
}

void FlexGrid::takePaletteColours() {
    m_model->fixedBack = palette().color(QPalette::Button);
    m_model->fixedText = palette().color(QPalette::ButtonText);
    if (m_batchDepth == 0) m_model->refresh();
}

FlexGrid::Update::Update(FlexGrid& grid) : m_grid(grid) {
    if (m_grid.m_batchDepth++ == 0) {
        m_grid.setUpdatesEnabled(false);
        m_grid.m_model->beginBatch();
    }
}

FlexGrid::Update::~Update() {
    if (--m_grid.m_batchDepth == 0) {
        m_grid.m_model->endBatch();
        m_grid.applyLayout();
        m_grid.setUpdatesEnabled(true);
    }
}

int FlexGrid::rows() const {
    return m_model->rowCount();
}
int FlexGrid::cols() const {
    return m_model->columnCount();
}

// Cutting rows or columns drops their settings with them, so regrown ones start plain.
void FlexGrid::setRows(int rows) {
    Update batch(*this);
    m_model->resize(std::max(0, rows), cols());
    m_hiddenRows.resize(size_t(std::max(0, rows)), false);
}

void FlexGrid::setCols(int cols) {
    Update batch(*this);
    m_model->resize(rows(), std::max(0, cols));
    m_hiddenCols.resize(size_t(std::max(0, cols)), false);
}

int FlexGrid::fixedRows() const {
    return m_model->fixedRows;
}
int FlexGrid::fixedCols() const {
    return m_model->fixedCols;
}
void FlexGrid::setFixedRows(int n) {
    Update batch(*this);
    m_model->fixedRows = n;
}
void FlexGrid::setFixedCols(int n) {
    Update batch(*this);
    m_model->fixedCols = n;
}

QString FlexGrid::textMatrix(int row, int col) const {
    return m_model->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    m_model->setText(row, col, text);
    if (m_batchDepth == 0) {
        const QModelIndex i = m_model->index(row, col);
        emit m_model->dataChanged(i, i);
        if (m_mergeCells) applyMerges();
    }
}

void FlexGrid::setFormatString(const QString& format) {
    Update batch(*this);
    const QStringList heads = format.split(QLatin1Char('|'));
    m_model->resize(std::max(rows(), 1), int(heads.size()));
    for (int c = 0; c < heads.size(); ++c) {
        QString h = heads[c];
        Qt::Alignment a = Qt::AlignLeft;
        if (h.startsWith(QLatin1Char('^')))
            a = Qt::AlignHCenter;
        else if (h.startsWith(QLatin1Char('>')))
            a = Qt::AlignRight;
        if (a != Qt::AlignLeft || h.startsWith(QLatin1Char('<'))) h.remove(0, 1);
        m_model->setColAlignment(c, a | Qt::AlignVCenter);
        m_model->setText(0, c, h);
    }
}

void FlexGrid::clear() {
    Update batch(*this);
    m_model->clearTexts();
}

void FlexGrid::setCellBackColor(int row, int col, std::optional<QColor> color) {
    m_model->setBackColor(row, col, color);
    if (m_batchDepth == 0) m_model->refresh();
}

std::optional<QColor> FlexGrid::cellBackColor(int row, int col) const {
    return m_model->backColor(row, col);
}

void FlexGrid::setBackColor(const QColor& color) {
    m_model->m_backColor = color;
    if (m_batchDepth == 0) m_model->refresh();
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment) {
    m_model->setColAlignment(col, alignment);
    if (m_batchDepth == 0) m_model->refresh();
}

void FlexGrid::setCellAlignment(int row1, int col1, int row2, int col2, Qt::Alignment alignment) {
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c)
            m_model->setCellAlignment(r, c, alignment);
    if (m_batchDepth == 0) m_model->refresh();
}

Qt::Alignment FlexGrid::cellAlignment(int row, int col) const {
    return m_model->alignment(row, col);
}

void FlexGrid::setColWidthTwips(int col, double twips) {
    // A width a person gave by hand stands until the grid is filled again.
    if (m_widthsByHand.count(col)) return;
    setColWidthPixels(col, twipsToPixels(twips, screenDpi()));
}

void FlexGrid::setColWidthPixels(int col, int pixels) {
    setColumnWidth(col, pixels);
    for (QTableView* part : fixedParts()) part->setColumnWidth(col, pixels);
    if (col < fixedCols() && m_batchDepth == 0) applyFixedBands();
}

double FlexGrid::colWidthTwips(int col) const {
    return pixelsToTwips(viewOfCol(col).columnWidth(col), screenDpi());
}

const QTableView& FlexGrid::viewOfCol(int col) const {
    if (col < fixedCols()) return *m_fixedLeft;
    return *this;
}

void FlexGrid::setColHidden(int col, bool hidden) {
    if (col < 0 || col >= cols()) return;
    m_hiddenCols.resize(size_t(cols()), false);
    m_hiddenCols[size_t(col)] = hidden;
    if (m_batchDepth == 0) {
        applyColHidden(col);
        if (col < fixedCols()) applyFixedBands();
    }
}
bool FlexGrid::colHidden(int col) const {
    return col >= 0 && size_t(col) < m_hiddenCols.size() && m_hiddenCols[size_t(col)];
}
std::vector<bool> FlexGrid::hiddenCols() const {
    std::vector<bool> hidden(static_cast<size_t>(cols()));
    for (int c = 0; c < cols(); ++c) hidden[size_t(c)] = colHidden(c);
    return hidden;
}

std::vector<double> FlexGrid::textWidthsTwips(int maxRows) const {
    const std::vector<int>& pixels = textAdvances(std::min(rows(), maxRows));
    const int margin = cellMarginPixels();
    std::vector<double> needs(pixels.size(), 0.0);
    for (size_t c = 0; c < pixels.size(); ++c)
        if (pixels[c] > 0) needs[c] = pixelsToTwips(pixels[c] + margin, screenDpi());
    return needs;
}

// Measured again only after a text, a row's showing, a merge or the font changed: the layout asks at
// every resize, and a table of tens of thousands of rows costs its measure once per fill.
const std::vector<int>& FlexGrid::textAdvances(int rowCount) const {
    // Inside a batch the model tells no change until its end: measured afresh there.
    if (m_batchDepth == 0 && m_advances.generation == m_textsGeneration && m_advances.rows == rowCount)
        return m_advances.pixels;
    std::vector<int> pixels(size_t(cols()), 0);
    std::optional<TextMeasure> measures[2];  // the left band's font, the grid's
    const auto advance = [&](int c, const QString& text) {
        std::optional<TextMeasure>& measure = measures[c < fixedCols() ? 0 : 1];
        if (!measure) {
            const QFontMetrics metrics = viewOfCol(c).fontMetrics();
            const QFontMetricsF exact(viewOfCol(c).font());
            measure.emplace([metrics](const QString& t) { return metrics.horizontalAdvance(t); },
                            [exact](const QString& t) { return exact.horizontalAdvance(t); });
        }
        return measure->advance(text);
    };
    for (int r = 0; r < rowCount; ++r) {
        if (rowHidden(r)) continue;
        const bool merging = m_mergeCells && size_t(r) < m_mergeRows.size() && m_mergeRows[size_t(r)];
        for (int c = 0; c < cols(); ++c) {
            const QString& text = m_model->textRef(r, c);
            if (text.isEmpty()) continue;
            if (merging && (textMatrix(r, c - 1) == text || textMatrix(r, c + 1) == text)) continue;
            pixels[size_t(c)] = std::max(pixels[size_t(c)], advance(c, text));
        }
    }
    m_advances = {m_textsGeneration, rowCount, std::move(pixels)};
    return m_advances.pixels;
}

// The delegate's text margin on both sides, the grid line, and a pixel for a fractional advance.
int FlexGrid::cellMarginPixels() const {
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
}

double FlexGrid::allRowsHeightTwips() const {
    int height = 2 * frameWidth();
    for (int r = 0; r < rows(); ++r)
        if (!rowHidden(r)) height += verticalHeader()->defaultSectionSize();
    int width = 2 * frameWidth();
    for (int c = 0; c < cols(); ++c)
        if (!colHidden(c)) width += viewOfCol(c).columnWidth(c);
    if (width > this->width() && horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += horizontalScrollBar()->sizeHint().height();
    return pixelsToTwips(height, screenDpi());
}

void FlexGrid::setRowHidden(int row, bool hidden) {
    if (row < 0 || row >= rows()) return;
    m_hiddenRows.resize(size_t(rows()), false);
    m_hiddenRows[size_t(row)] = hidden;
    ++m_textsGeneration;
    if (m_batchDepth == 0) {
        applyRowHidden(row);
        if (row < fixedRows()) applyFixedBands();
    }
}
bool FlexGrid::rowHidden(int row) const {
    return row >= 0 && size_t(row) < m_hiddenRows.size() && m_hiddenRows[size_t(row)];
}

void FlexGrid::setMergeCells(bool on) {
    m_mergeCells = on;
    ++m_textsGeneration;
    if (m_batchDepth == 0) applyMerges();
}

void FlexGrid::setMergeRow(int row, bool on) {
    m_mergeRows.resize(std::max<size_t>(m_mergeRows.size(), size_t(row) + 1), false);
    m_mergeRows[size_t(row)] = on;
    ++m_textsGeneration;
    if (m_batchDepth == 0) applyMerges();
}

void FlexGrid::setEditable(bool on) {
    m_model->m_editable = on;
}
bool FlexGrid::editable() const {
    return m_model->m_editable;
}

bool FlexGrid::endEdit() {
    return m_delegate->finish(true);
}

bool FlexGrid::editing() const {
    return m_delegate->openEditor() != nullptr;
}

// A click into the grid or a key that moves its current cell leaves no refused entry behind: it
// acts only once the open edit has ended as Enter ends it.
void FlexGrid::mousePressEvent(QMouseEvent* event) {
    if (editing() && !endEdit()) return;
    QTableView::mousePressEvent(event);
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // Only the keys that move the current cell end the edit first; a character goes on into the
    // open editor as the table passes it, and a modifier pressed alone does nothing.
    static const Qt::Key kMoving[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                                      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    const bool moving = std::find(std::begin(kMoving), std::end(kMoving), event->key()) != std::end(kMoving);
    if (moving && editing() && !endEdit()) return;
    QTableView::keyPressEvent(event);
}

int FlexGrid::row() const {
    return currentIndex().isValid() ? currentIndex().row() : 0;
}
int FlexGrid::col() const {
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void FlexGrid::select(int row, int col) {
    setCurrentIndex(m_model->index(row, col));
}

void FlexGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const bool fixedRow = index.row() < fixedRows(), fixedCol = index.column() < fixedCols();
    if (!index.isValid() || !(fixedRow || fixedCol)) return QTableView::scrollTo(index, hint);
    // The grid hides its fixed cells: a shown cell stands in for the fixed row or column.
    const int row = fixedRow ? rowAt(0) : index.row(), col = fixedCol ? columnAt(0) : index.column();
    if (row < 0 || col < 0) return;
    const int left = horizontalScrollBar()->value(), top = verticalScrollBar()->value();
    QTableView::scrollTo(m_model->index(row, col), hint);
    if (fixedCol) horizontalScrollBar()->setValue(left);
    if (fixedRow) verticalScrollBar()->setValue(top);
}

void FlexGrid::applyLayout() {
    applyHidden();
    for (int c = 0; c < cols(); ++c)
        if (viewOfCol(c).columnWidth(c) <= 0 && !colHidden(c)) setColWidthTwips(c, kDefaultColWidthTwips);
    applyMerges();
}

// The grid hides its fixed cells, which the bands show: the heading band the fixed rows, the left
// band the fixed columns, the corner both.
void FlexGrid::applyHidden() {
    for (int c = 0; c < cols(); ++c) applyColHidden(c);
    for (int r = 0; r < rows(); ++r) applyRowHidden(r);
    applyFixedBands();
}

void FlexGrid::applyColHidden(int col) {
    const bool hidden = colHidden(col), fixed = col < fixedCols();
    setColumnHidden(col, hidden || fixed);
    m_fixedTop->setColumnHidden(col, hidden || fixed);
    m_fixedLeft->setColumnHidden(col, hidden);
    m_fixedCorner->setColumnHidden(col, hidden);
}

void FlexGrid::applyRowHidden(int row) {
    const auto hide = [row](QTableView& view, bool hidden) {
        if (view.isRowHidden(row) != hidden) view.setRowHidden(row, hidden);
    };
    const bool hidden = rowHidden(row), fixed = row < fixedRows();
    hide(*this, hidden || fixed);
    hide(*m_fixedLeft, hidden || fixed);
    // Rows below the fixed ones lie outside the heading band and the corner.
    if (fixed) {
        hide(*m_fixedTop, hidden);
        hide(*m_fixedCorner, hidden);
    }
}

void FlexGrid::applyMerges() {
    const std::vector<QTableView*> views = {this, m_fixedTop, m_fixedLeft, m_fixedCorner};
    for (QTableView* view : views) view->clearSpans();
    if (!m_mergeCells) return;
    for (int r = 0; r < rows() && size_t(r) < m_mergeRows.size(); ++r) {
        if (!m_mergeRows[size_t(r)]) continue;
        for (int c = 0; c < cols();) {
            int end = c + 1;
            while (end < cols() && m_model->text(r, end) == m_model->text(r, c)) ++end;
            if (end - c > 1)
                for (QTableView* view : views) view->setSpan(r, c, 1, end - c);
            c = end;
        }
    }
}

// The table keeps room for its headers beside the cells it scrolls. Sized to the fixed cells, that
// room holds the bands, which cover the headers.
void FlexGrid::applyFixedBands() {
    int height = 0, width = 0;
    for (int r = 0; r < std::min(fixedRows(), rows()); ++r) height += m_fixedTop->rowHeight(r);
    for (int c = 0; c < std::min(fixedCols(), cols()); ++c) width += m_fixedLeft->columnWidth(c);
    horizontalHeader()->setFixedHeight(height);
    horizontalHeader()->setHidden(height == 0);
    verticalHeader()->setFixedWidth(width);
    verticalHeader()->setHidden(width == 0);
    updateGeometries();
}

void FlexGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeFixedParts();
}

void FlexGrid::placeFixedParts() {
    if (!m_fixedCorner) return;  // the table lays itself out while it is being made
    const QRect top = horizontalHeader()->isHidden() ? QRect() : horizontalHeader()->geometry();
    const QRect left = verticalHeader()->isHidden() ? QRect() : verticalHeader()->geometry();
    const QRect corner =
        top.isEmpty() || left.isEmpty() ? QRect() : QRect(left.left(), top.top(), left.width(), top.height());
    const auto place = [](QTableView* part, const QRect& at) {
        if (!at.isEmpty()) part->setGeometry(at);
        if (part->isHidden() != at.isEmpty()) part->setHidden(at.isEmpty());
    };
    place(m_fixedTop, top);
    place(m_fixedLeft, left);
    place(m_fixedCorner, corner);
}

}  // namespace platform
