#pragma once
// The grid of the pages and windows: a QTableView over its own cell store with text, optional
// back colour, alignment, hidden rows and columns, fixed (heading) rows and columns, row merging
// by equal texts and the edit events the pages hook into. Fills run inside an Update batch:
// signals blocked and one model reset, so tens of thousands of rows fill at once.
//
// Fixed rows and columns stay in view while the other cells scroll: three small views over the
// same model show them (the heading band, the left band and their corner) in the margins the
// table keeps for its headers, and the grid itself shows the other cells. To every caller row 0
// is still a row of the grid and of its model.

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <optional>
#include <set>
#include <vector>

namespace platform {

class FlexGridModel;
class FlexGridDelegate;

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Holds the model quiet while a page is written; the view refreshes once at the end.
    class Update {
    public:
        explicit Update(FlexGrid& grid);
        ~Update();
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        FlexGrid& m_grid;
    };

    int rows() const;
    int cols() const;
    void setRows(int rows);
    void setCols(int cols);
    int fixedRows() const;
    int fixedCols() const;
    void setFixedRows(int n);
    void setFixedCols(int n);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // "Head 1|Head 2|...": sets the column count and the texts of row 0; a leading <, ^ or > aligns the
    // column.
    void setFormatString(const QString& format);
    // Empties every text and cell format; the shape stays.
    void clear();

    // No colour (std::nullopt) is distinct from any colour: the grid's own back colour shows.
    void setCellBackColor(int row, int col, std::optional<QColor> color);
    std::optional<QColor> cellBackColor(int row, int col) const;
    void setBackColor(const QColor& color);

    void setColAlignment(int col, Qt::Alignment alignment);
    void setCellAlignment(int row1, int col1, int row2, int col2, Qt::Alignment alignment);
    Qt::Alignment cellAlignment(int row, int col) const;

    // A column a person widened or narrowed by hand keeps that width until the grid is filled again.
    void setColWidthTwips(int col, double twips);
    double colWidthTwips(int col) const;
    void setColHidden(int col, bool hidden);
    bool colHidden(int col) const;
    // One entry per column, true for a hidden one.
    std::vector<bool> hiddenCols() const;
    // The twips each column's texts need to show whole, read from the first maxRows rows; hidden
    // rows and the cells of a merged run are left out.
    std::vector<double> textWidthsTwips(int maxRows = 100) const;
    // The pixels a cell takes of its column's width beside its text: the text's margins and the
    // grid line. A text shows whole where its advance and these fit the column.
    int cellMarginPixels() const;
    // The height in twips that shows every row that is not hidden, with the grid's frame and,
    // when the columns are wider than the grid, its horizontal scroll bar.
    double allRowsHeightTwips() const;
    void setRowHidden(int row, bool hidden);
    bool rowHidden(int row) const;

    // Merging: equal adjacent texts of a flagged row show as one cell.
    void setMergeCells(bool on);
    void setMergeRow(int row, bool on);

    // Editing of the non-fixed cells.
    void setEditable(bool on);
    bool editable() const;
    // Ends an open edit as Enter does (validateEdit, then the cell takes the text and afterEdit
    // follows): true when the text was taken or no edit was open. A refused text stays in the open
    // editor, which gets the keyboard back.
    bool endEdit();
    bool editing() const;
    int row() const;
    int col() const;
    void select(int row, int col);
    // A fixed cell is always in view: a cell of a fixed row or column moves the grid only along it.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // Set *cancel to keep the cell from being edited.
    void beforeEdit(int row, int col, bool* cancel);
    // Set *cancel to refuse the text and keep the editor open; the handler may change *text.
    void validateEdit(int row, int col, QString* text, bool* cancel);
    void afterEdit(int row, int col);
    // A character typed into the editor (platform::TypedKey); set *key to 0 to swallow it. Escape
    // drops the edit and is no character.
    void keyPressEdit(int row, int col, int* key);
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Update;
    friend class FlexGridDelegate;
    void applyLayout();
    // The fixed cells take the palette's button colours, again whenever the palette changes.
    void takePaletteColours();
    void applyMerges();
    void applyHidden();
    void applyColHidden(int col);
    void applyRowHidden(int row);
    // The heading band, the left band and their corner, in that order.
    std::vector<QTableView*> fixedParts() const { return {m_fixedTop, m_fixedLeft, m_fixedCorner}; }
    QTableView* makeFixedPart();
    // Sizes the bands to the fixed cells and lays the fixed parts over them.
    void applyFixedBands();
    void placeFixedParts();
    // The view that shows that column: the left band for a fixed one, else the grid.
    const QTableView& viewOfCol(int col) const;
    void setColWidthPixels(int col, int pixels);
    // Each column's widest text in pixels over the first rowCount rows, kept until a text changes.
    const std::vector<int>& textAdvances(int rowCount) const;
    // The column whose right edge lies at x in a part showing head rows, or -1.
    int edgeAt(const QTableView& heads, int x) const;
    // A person's drag of a column's edge in the head rows; true where the event was the drag's.
    bool widenByHand(QTableView& heads, QEvent* event);

    // Hidden rows and columns are the grid's own state: the view forgets them at every model reset.
    std::vector<bool> m_hiddenRows;
    std::vector<bool> m_hiddenCols;

    FlexGridModel* m_model;
    FlexGridDelegate* m_delegate = nullptr;
    QTableView* m_fixedTop = nullptr;
    QTableView* m_fixedLeft = nullptr;
    QTableView* m_fixedCorner = nullptr;
    bool m_mergeCells = false;
    std::vector<bool> m_mergeRows;
    int m_batchDepth = 0;
    quint64 m_textsGeneration = 0;  // counts every change of what the columns' texts need
    mutable struct {
        quint64 generation = ~quint64(0);
        int rows = -1;
        std::vector<int> pixels;
    } m_advances;
    // The column a person is widening by hand (-1: none), where the drag began and its width then.
    struct Widening {
        int col = -1;
        int fromX = 0;
        int width = 0;
    } m_widening;
    std::set<int> m_widthsByHand;  // the columns a person sized since the last fill
};

}  // namespace platform
