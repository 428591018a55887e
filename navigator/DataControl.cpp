/*
 * Drives the data page: the tree of logs, the list beside it and the delete menu. A click on a
 * tree node fills the list with its child nodes or with the logs read from the database, and a
 * click on a log shows its properties and makes it the current one. Nodes and rows are found by
 * key, whose letter tells a folder, a category or a log, because a rebuild replaces the nodes. The
 * current log, the clicked key and the dirty flag lie behind pointers in DataHost; MakeLogTree
 * rebuilds only while that flag is set.
 */
#include "navigator/DataControl.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/LocationTaken.h"
#include "core/modMain.h"
#include "device/progress/frmUpload.h"
#include "navigator/DataPage.h"
#include "navigator/LogDeletion.h"
#include "navigator/LogPropertySheet.h"
#include "navigator/LogTreeBuilder.h"
#include "navigator/SmallIcons.h"
#include "navigator/frmPassword.h"
#include "platform/Database.h"
#include "platform/RunningSequence.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"
#include "platform/widgets/PersonsInput.h"
#include "platform/widgets/Twips.h"
#include "records/LogType.h"

namespace {

const QString kRootKey = LogTreeBuilder::kRootKey;
constexpr double kTreeIndentTwips = 100;
constexpr int kDeletingText = 6037;      // "Now Updating Database"
constexpr int kFolderTargetText = 5386;  // "~1 (~2 logs)"

// A total of 0 or less counts as 0 percent, which avoids a division by zero. The fraction is cut
// off, so 1 of 3 gives 33, and more done than announced stays at 100.
int percentOf(qint64 done, qint64 total) {
    return total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 0;
}

// Holds a close of the window while a deletion runs, and asks for it again once the deletion is over:
// the program ends with the deletion whole and the data location still its own until then.
class CloseAfterward : public QObject {
public:
    explicit CloseAfterward(QWidget* window) : m_window(window) {
        if (window) window->installEventFilter(this);
    }
    // The filter goes first, then the close is posted rather than called, so it runs from the
    // event loop after the deletion's own call has returned. The window is also the timer's
    // context, so nothing is called if it is destroyed before then.
    ~CloseAfterward() override {
        if (!m_window) return;
        m_window->removeEventFilter(this);
        if (m_asked) QTimer::singleShot(0, m_window, [window = m_window] { window->close(); });
    }
    // Ignoring the event refuses the close, and returning true keeps it from the window's own
    // handler. Several attempts during one deletion lead to a single close afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::Close) return false;
        m_asked = true;
        event->ignore();
        return true;
    }

private:
    // Becomes null by itself if the window is destroyed while events are handled, which the
    // destructor checks.
    QPointer<QWidget> m_window;
    bool m_asked = false;
};

// While a deletion runs, its page, the page buttons and the delete menu rest: input aimed at them is
// dropped, never replayed after it, as a click queued on a row would land on whatever node the rebuilt
// tree shows there. Other windows (the progress window's Cancel among them) keep their input. At its
// end what reached the window meanwhile is taken from the queue while the lock still holds, and the
// widgets come back as they were.
class InputLock : public QObject {
public:
    InputLock(std::vector<QWidget*> widgets, std::vector<QObject*> alsoDropFor)
        : m_alsoDropFor(std::move(alsoDropFor)) {
        // All states are noted before the first widget is disabled. A button inside the page would
        // read as disabled as soon as the page is, and would then stay so after the lock.
        for (QWidget* w : widgets)
            if (w) m_locked.emplace_back(w, w->isEnabled());
        for (const auto& [w, _] : m_locked) w->setEnabled(false);
        // Installed on the application, the filter sees input before its target does, which also
        // covers the menu and its action, which are not disabled.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputLock() override {
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(this);
        // Each widget gets back the state it had, so a button that was disabled before the
        // deletion stays disabled. Handling events may have destroyed a widget, hence the check.
        for (const auto& [w, enabled] : m_locked)
            if (w) w->setEnabled(enabled);
    }
    // Only a person's input is swallowed; painting, timers and other events pass, so the locked
    // page can still redraw itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return platform::isPersonsInput(event->type()) && aimedAtLocked(watched);
    }

private:
    bool aimedAtLocked(QObject* watched) const {
        // An object counts as hit when it is the target itself or a widget that contains the
        // target. The menu action is no widget, so for it only the first test can hold.
        for (const QObject* o : m_alsoDropFor)
            if (o == watched ||
                (o && o->isWidgetType() && watched->isWidgetType() &&
                 static_cast<const QWidget*>(o)->isAncestorOf(static_cast<QWidget*>(watched))))
                return true;
        if (!watched->isWidgetType()) return false;
        const auto* target = static_cast<const QWidget*>(watched);
        for (const auto& [w, _] : m_locked)
            if (w && (w == target || w->isAncestorOf(target))) return true;
        return false;
    }

    std::vector<std::pair<QPointer<QWidget>, bool>> m_locked;
    // Plain pointers, unlike the guarded ones above: these objects must outlive the lock.
    std::vector<QObject*> m_alsoDropFor;
};

// Lets the window answer, at most every `ms`.
std::function<void()> answerEvery(int ms) {
    // The clock is shared because copying a std::function copies what it captured; with a shared
    // pointer all copies keep one common interval.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock, ms] {
        if (clock->elapsed() < ms) return;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Restarted after the events are handled, so time spent in them does not count towards the
        // next interval.
        clock->restart();
    };
}

// The column a grouping node compares, by its letter.
const char* columnOf(const QString& letter) {
    if (letter == QLatin1String("S")) return "SerialNo";
    if (letter == QLatin1String("T")) return "StationID";
    if (letter == QLatin1String("U")) return "UserID";
    if (letter == QLatin1String("M")) return "FolderID";
    return nullptr;
}

// The page's property grid and buttons, the program's paths and the current log, read at each call.
LogPropertySheet::Context propertyContext(const DataHost& host) {
    LogPropertySheet::Context context;
    context.vfgLog = host.page->vfgLog;
    context.cmdDetail = host.page->cmdDetail;
    context.cmdLogInst = host.page->cmdLogInst;
    context.databasePath = modMain::DatabasePath;
    context.dataLocation = modMain::DataLocation;
    context.selectedDataType = host.selectedDataType;
    context.selectedSeqNo = host.selectedSeqNo;
    context.formResize = host.formResize;
    return context;
}

// Empties the list and gives it these columns (caption, share of the width), keyed "1 C", "2 C", ...
void resetList(platform::KeyedList& list, std::initializer_list<std::pair<const char*, double>> columns) {
    list.clearItems();
    list.clearColumns();
    int n = 0;
    for (const auto& [caption, width] : columns)
        list.addColumn(QStringLiteral("%1 C").arg(++n), QLatin1String(caption), width);
}

}  // namespace

DataControl::DataControl(DataHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_images(SmallIcons::Make()) {
    DataPage* page = m_host.page;
    page->tvwLog->setImageList(&m_images);
    page->lvwLog->setImageList(&m_images);
    connect(page->tvwLog, &platform::KeyedTree::nodeClick, this, &DataControl::tvwLog_NodeClick);
    connect(page->tvwLog, &platform::KeyedTree::mouseDown, this, &DataControl::tvwLog_MouseDown);
    connect(page->lvwLog, &platform::KeyedList::columnClick, this, &DataControl::lvwLog_ColumnClick);
    connect(page->lvwLog, &platform::KeyedList::itemClick, this, &DataControl::lvwLog_ItemClick);
    connect(page->lvwLog, &platform::KeyedList::mouseDown, this, &DataControl::lvwLog_MouseDown);
    connect(page->lvwLog, &platform::KeyedList::dblClick, this, &DataControl::lvwLog_DblClick);
    // The index is captured by value, since the loop variable is gone when the signal arrives. The
    // toggled signal also comes when code changes a box, not only on a click.
    for (int i = 0; i < 3; ++i)
        connect(page->chkLog[size_t(i)], &QCheckBox::toggled, this, [this, i] { chkLog_Click(i); });
    connect(page->mnuDelete, &QAction::triggered, this, &DataControl::mnuDelete_Click);
}

// ---- current log ----------------------------------------------------------------------------

void DataControl::setCurrentLog(const QString& key) {
    // A key that is no log's, such as a folder row's, leaves the current log as it is; callers
    // that want none must call clearCurrentLog.
    if (const auto log = LogKinds::parseLogKey(key)) {
        *m_host.selectedDataType = log->kind;
        *m_host.selectedSeqNo = log->seqNo;
    }
}

void DataControl::clearCurrentLog() {
    *m_host.selectedDataType = records::kTypeNone;
    *m_host.selectedSeqNo = 0;
}

// A current log that survived the deletion stays current. One that was deleted must go, or the
// detail button would still point at a record that no longer exists.
void DataControl::dropCurrentLogIfIn(const LogDeletion::Deleted& deleted) {
    if (*m_host.selectedDataType == records::kTypeNone) return;
    if (deleted.contains({*m_host.selectedDataType, *m_host.selectedSeqNo})) clearCurrentLog();
}

void DataControl::ShowLogProperties(const QString& key) {
    LogPropertySheet::ShowLogProperties(propertyContext(m_host), key);
}

void DataControl::showNonLogSheet() {
    LogPropertySheet::ShowNonLogSheet(propertyContext(m_host));
}

// ---- tree -----------------------------------------------------------------------------------

void DataControl::MakeLogTree() {
    platform::KeyedTree* tree = m_host.page->tvwLog;
    // The flag is set by whoever changes the logs or the grouping. While it is clear the nodes
    // stay, with their expansion and selection, and only a repaint is asked for.
    if (*m_host.logTreeDirty) {
        tree->clearNodes();
        tree->setIndentation(platform::twipsToPixels(kTreeIndentTwips, platform::screenDpi()));
        // The nodes are collected completely before the tree gets any, so a failed read cannot
        // leave half a tree.
        std::vector<platform::KeyedTree::Node> nodes;
        if (!modMain::DatabasePath.isEmpty()) {
            try {
                platform::Database db = platform::Database::open(modMain::DatabasePath);
                // Under a deletion's lock the window answers while many logs are grouped; elsewhere a
                // yield would let a click reach the tree half built.
                if (m_pageLocked) db.setProgressHandler(answerEvery(LogDeletion::kTellEveryMs));
                const DataPage& page = *m_host.page;
                const LogTreeBuilder::Grouping grouping{
                    page.chkLog[0]->isChecked(), page.chkLog[1]->isChecked(), page.chkLog[2]->isChecked()};
                nodes = LogTreeBuilder::Build(LogTreeBuilder::ReadHeadGroups(db), grouping,
                                              m_host.modelSwitch && m_host.modelSwitch(),
                                              modMain::LoadResText(5107));
            } catch (const std::exception& e) {
                qCWarning(lcCaught) << "log tree not read:" << e.what();
                nodes.clear();  // an unreadable database shows the root alone
            }
        }
        // Covers an empty path, a failed read and a build that gave no nodes: the tree then still
        // has its root, which callers select and list.
        if (nodes.empty()) nodes = LogTreeBuilder::Build({}, {}, false, modMain::LoadResText(5107));
        tree->addNodes(nodes);
        if (QTreeWidgetItem* root = tree->node(kRootKey)) root->setExpanded(true);
        *m_host.logTreeDirty = false;
    }
    tree->viewport()->update();
}

// Climbs from the node to the root and turns each step into one condition. A category below a user
// below a serial number gives "Types=? And UserID=? And SerialNo=?". The root itself, or a key
// that is not in the tree, gives no condition at all.
LogWhere DataControl::MakeLogWhere(const QString& key) const {
    LogWhere where;
    const platform::KeyedTree* tree = m_host.page->tvwLog;
    QStringList pieces;
    for (const QTreeWidgetItem* node = tree->node(key); node; node = node->parent()) {
        const QString letter = LogKinds::letterOf(platform::KeyedTree::keyOf(node));
        if (letter == QLatin1String("#")) break;
        if (const char* column = columnOf(letter)) {
            // Each question mark is added together with its parameter, which keeps both lists in
            // the same order. The value is the node's shown text, so a grouping node's text must
            // be exactly what the column holds.
            pieces << QStringLiteral("%1=?").arg(QLatin1String(column));
            where.params.emplace_back(node->text(0));
        } else if (const LogKinds::Kind* kind = LogKinds::byCategory(letter)) {
            pieces << QStringLiteral("Types=?");
            where.params.emplace_back(kind->code);
        } else {
            // The conditions gathered so far are thrown away as well. A partial set would match
            // more logs than the node stands for, and the same condition is used for deleting.
            return {};  // not a node of this tree's kinds
        }
    }
    where.sql = pieces.join(QStringLiteral(" And "));
    return where;
}

// Which box changed does not matter, since MakeLogTree reads all three. Without a database path
// there is nothing to regroup.
void DataControl::chkLog_Click(int) {
    if (modMain::DatabasePath.isEmpty()) return;
    DataPage& page = *m_host.page;
    // Locked while the tree is rebuilt, then given back as they were: a box set by the settings
    // reader during a download must not free buttons the download holds.
    std::vector<std::pair<QWidget*, bool>> locked;
    for (QCheckBox* box : page.chkLog) locked.emplace_back(box, box->isEnabled());
    for (QPushButton* button : m_host.pageButtons)
        if (button) locked.emplace_back(button, button->isEnabled());
    // Disabled in a pass of its own, after every state has been noted, so that disabling one
    // cannot change what is recorded for another.
    for (const auto& [w, _] : locked) w->setEnabled(false);
    *m_host.logTreeDirty = true;
    MakeLogTree();
    // The rebuild replaced all nodes and may have left none selected. The root then stands in, so
    // that the list below always matches a selected node.
    if (page.tvwLog->selectedKey().isEmpty()) page.tvwLog->selectNode(kRootKey);
    tvwLog_NodeClick(page.tvwLog->selectedKey());
    for (const auto& [w, enabled] : locked) w->setEnabled(enabled);
}

// The order matters: filling the list clears the current log, so the first row can become the
// current one only afterwards. If that row is a folder, its key is no log key and no log becomes
// current.
void DataControl::tvwLog_NodeClick(const QString& key) {
    ShowLogList(key);
    const platform::KeyedList* list = m_host.page->lvwLog;
    if (list->itemCount() == 0) return;
    const QString first = list->keyAtRow(0);
    ShowLogProperties(first);
    setCurrentLog(first);
}

void DataControl::tvwLog_MouseDown(Qt::MouseButton button, const QString& key, const QPoint& pos) {
    // An empty key means that the press hit no node.
    if (key.isEmpty()) return;
    platform::KeyedTree* tree = m_host.page->tvwLog;
    tree->setDropHighlight(QString());
    // A right press selects and lists the node itself, so that the person sees what the menu will
    // act on. A left press only records the key for a double click; the listing follows from the
    // tree's nodeClick signal.
    if (button == Qt::RightButton) {
        tree->selectNode(key);
        ShowLogList(key);
        popUpDeleteMenu(key, tree->viewport(), pos);
    } else {
        *m_host.clickedKey = key;
    }
}

void DataControl::popUpDeleteMenu(const QString& key, QWidget* over, const QPoint& pos) {
    // The key travels with the action, so mnuDelete_Click gets the node the menu was opened on,
    // whatever is selected by the time the choice is made.
    m_host.page->mnuDelete->setData(key);
    // Not modal: the choice arrives later through the menu item's signal.
    m_host.page->mnuDeletes->popup(over->mapToGlobal(pos));
}

// ---- list -----------------------------------------------------------------------------------

void DataControl::ShowLogList(const QString& key) {
    // The key's letter decides: a grouping lists its child nodes from the tree, a category lists
    // its logs from the database. With any other letter the list keeps its content.
    const QString letter = LogKinds::letterOf(key);
    platform::KeyedList* list = m_host.page->lvwLog;
    if (LogKinds::isGrouping(letter))
        showFolderListing(key);
    else if (const LogKinds::Kind* kind = LogKinds::byCategory(letter))
        showCategoryListing(key, *kind);
    list->viewport()->update();
}

void DataControl::showFolderListing(const QString& key) {
    platform::KeyedList* list = m_host.page->lvwLog;
    resetList(*list, {{"DataName", 0.30}, {"Type", 0.25}, {"Date/Time", 0.44}});
    const QTreeWidgetItem* node = m_host.page->tvwLog->node(key);
    // The list has been emptied and given its columns by now, so a node that is gone or has no
    // children shows as an empty list.
    if (!node || node->childCount() == 0) return;

    // Folders keep the order they have in the tree. Sorting may still be on from a category
    // listing, so it is switched off before the rows are added.
    list->setSorted(false);
    std::vector<platform::KeyedList::Item> items;
    // Set anew for each child, so the last child's letter decides the heading of the first column.
    QString caption;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const QString childKey = platform::KeyedTree::keyOf(child);
        const QString childLetter = LogKinds::letterOf(childKey);
        QString text = child->text(0);
        if (childLetter == QLatin1String("S"))
            caption = modMain::LoadResText(5608);
        else if (childLetter == QLatin1String("T"))
            caption = modMain::LoadResText(5609);
        else if (childLetter == QLatin1String("U"))
            caption = modMain::LoadResText(5610);
        else if (childLetter == QLatin1String("M"))
            caption = QStringLiteral("(MM/YY)");
        else if (const LogKinds::Kind* kind = LogKinds::byCategory(childLetter)) {
            caption = modMain::LoadResText(5667);
            // A category shows the text resource of its kind instead of the node's own text; the
            // other children keep theirs.
            text = modMain::LoadResText(kind->text);
        }
        // The row carries the tree node's key, which is how a double click on it finds the node
        // again. The two empty texts fill the Type and Date/Time columns.
        items.push_back({childKey, text, QStringLiteral("OpenFolder"), {QString(), QString()}});
    }
    list->setColumnCaption(0, caption);
    list->addItems(items);
    const QString first = list->keyAtRow(0);
    list->selectItem(first);
    list->setDropHighlight(first);
    // Folder rows are no logs, so none may stay current from the listing before.
    clearCurrentLog();
}

void DataControl::showCategoryListing(const QString& key, const LogKinds::Kind& kind) {
    platform::KeyedList* list = m_host.page->lvwLog;
    resetList(
        *list,
        {{"Name", 0.25}, {"SerialNo", 0.16}, {"StationID", 0.16}, {"UserID", 0.15}, {"Date/Time", 0.27}});

    platform::RecordSet rows;
    const LogWhere where = MakeLogWhere(key);
    // Without a condition the query is not run at all; the empty record set then leads to the
    // sheet for no log.
    if (!where.isEmpty()) {
        try {
            platform::Database db = platform::Database::open(modMain::DatabasePath);
            rows =
                db.query(QStringLiteral("SELECT SeqNo, Names, SerialNo, StationID, UserID, Dates, Sampling "
                                        "FROM Log_head WHERE %1 ORDER BY SeqNo")
                             .arg(where.sql),
                         where.params);
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "log list not read:" << e.what();
            rows = {};  // a database that cannot be read lists nothing
        }
    }
    if (rows.rowCount() < 1) {
        showNonLogSheet();
        return;
    }

    const QString sampling = QStringLiteral("Sampling");
    std::vector<platform::KeyedList::Item> items;
    items.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString icon = QString::fromLatin1(kind.icon);
        // Some records are left out by their Sampling value: alarm trends need one that is present
        // and not 2, and interval trends need 0, 1 or 2, which also picks the icon, Interval1 for
        // 1.
        if (kind.category == 'A' && (rows.isNull(r, sampling) || rows.toInt(r, sampling) == 2)) continue;
        if (kind.category == 'I') {
            const qint64 s = rows.toInt(r, sampling);
            if (rows.isNull(r, sampling) || s < 0 || s > 2) continue;
            icon = QStringLiteral("Interval%1").arg(s);
        }
        const QString dates =
            rows.isNull(r, QStringLiteral("Dates"))
                ? QString()
                : modMain::DateText(rows.toDate(r, QStringLiteral("Dates")), QStringLiteral("General Date"));
        // The key is built from the kind and SeqNo, and setCurrentLog takes it apart again. The
        // texts follow the column order given to resetList above.
        items.push_back(
            {LogKinds::logKey(kind, rows.toInt(r, QStringLiteral("SeqNo"))),
             rows.toText(r, QStringLiteral("Names")).trimmed(),
             icon,
             {rows.toText(r, QStringLiteral("SerialNo")), rows.toText(r, QStringLiteral("StationID")),
              rows.toText(r, QStringLiteral("UserID")), dates}});
    }
    // The rows go in first and are sorted afterwards; only then is row 0 the one on top, which is
    // the one selected below.
    list->addItems(items);
    list->setSortOrder(Qt::AscendingOrder);
    list->setSorted(true);
    // Rows were found, yet the list can still be empty when the Sampling test left all of them
    // out.
    if (list->itemCount() > 0) {
        const QString first = list->keyAtRow(0);
        list->selectItem(first);
        list->setDropHighlight(first);
    } else {
        showNonLogSheet();
        list->setDropHighlight(QString());
    }
    // Highlighting the first row does not choose it. tvwLog_NodeClick makes it current right
    // after, while other callers leave no log current.
    clearCurrentLog();
}

void DataControl::RepaintDataPage() {
    m_host.page->RepaintDataPage();
}

void DataControl::lvwLog_ColumnClick(int) {
    platform::KeyedList* list = m_host.page->lvwLog;
    // The first click on a heading turns sorting on in ascending order, and each further click
    // reverses it. Which heading was clicked is not used here.
    if (!list->sorted()) {
        list->setSortOrder(Qt::AscendingOrder);
        list->setSorted(true);
    } else {
        list->setSortOrder(list->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
    }
    list->viewport()->update();
}

void DataControl::lvwLog_ItemClick(const QString& key) {
    // The keyboard reaches items without a mouse press: the item is the one pressed last, too.
    *m_host.clickedKey = key;
    // Showing the properties comes before the change of the current log, the same order as in
    // tvwLog_NodeClick.
    ShowLogProperties(key);
    m_host.page->lvwLog->setDropHighlight(QString());
    setCurrentLog(key);
}

void DataControl::lvwLog_MouseDown(Qt::MouseButton button, const QString& key, const QPoint& pos) {
    if (key.isEmpty()) return;
    platform::KeyedList* list = m_host.page->lvwLog;
    // Any button but the right one only records the key; showing the log is left to the item
    // click. A right press shows and selects the row before the menu opens, and sets neither the
    // clicked key nor the current log here.
    if (button != Qt::RightButton) {
        *m_host.clickedKey = key;
        return;
    }
    list->setDropHighlight(QString());
    ShowLogProperties(key);
    list->selectItem(key);
    popUpDeleteMenu(key, list->viewport(), pos);
}

// The signal carries no key, so the one recorded by the press or item click before it is used.
void DataControl::lvwLog_DblClick() {
    const QString key = *m_host.clickedKey;
    if (key.isEmpty()) return;
    const QString letter = LogKinds::letterOf(key);
    if (LogKinds::isGrouping(letter) || LogKinds::byCategory(letter)) {
        // Folder and category rows carry the key of their tree node. Its parent is opened so that
        // the node becomes visible in the tree, then the list goes one level down into it.
        QTreeWidgetItem* node = m_host.page->tvwLog->node(key);
        if (!node || !node->parent()) return;  // the root has no parent to open
        node->parent()->setExpanded(true);
        ShowLogList(key);
        const platform::KeyedList* list = m_host.page->lvwLog;
        if (list->itemCount() > 0) ShowLogProperties(list->keyAtRow(0));
        return;
    }
    // A log row opens its details as if the detail button had been pressed, but only once a log is
    // current, as the handler works on that one.
    if (*m_host.selectedDataType != records::kTypeNone && *m_host.selectedSeqNo != 0)
        emit m_host.page->cmdDetail->clicked();
}

// ---- deletion -------------------------------------------------------------------------------

// A run that would start by itself waits for the deletion's end, and so does the window's close; the
// input lock ends first, so the close comes once the page is back.
struct DataControl::PageLock {
    PageLock(bool& flag, QWidget* window, std::vector<QWidget*> widgets, std::vector<QObject*> alsoDropFor)
        : locked(flag), closing(window), input(std::move(widgets), std::move(alsoDropFor)) {
        locked = true;
    }
    ~PageLock() { locked = false; }
    // Refers to m_pageLocked, which MakeLogTree reads to decide whether the window may answer
    // while the logs are grouped.
    bool& locked;
    // The three members end in reverse order of declaration, after the destructor's body: first
    // the input lock, then the held close, then the hold on automatic starts. Reordering these
    // fields would change that sequence.
    const platform::StartHold hold;
    const CloseAfterward closing;
    const InputLock input;
};

// The caller must keep the returned pointer until the tree has been rebuilt, as the page comes
// back as soon as it is released. Null buttons are allowed; InputLock passes over them.
std::unique_ptr<DataControl::PageLock> DataControl::lockPage() {
    std::vector<QWidget*> widgets{m_host.page};
    widgets.insert(widgets.end(), m_host.pageButtons.begin(), m_host.pageButtons.end());
    return std::make_unique<PageLock>(m_pageLocked, m_host.window, std::move(widgets),
                                      std::vector<QObject*>{m_host.page->mnuDeletes, m_host.page->mnuDelete});
}

QString DataControl::folderQuestion(const QString& key, const LogWhere& where) const {
    QStringList path;
    // Stops before the root, the one node without a parent, so its caption is not part of the
    // path. A node S1 with U2 below it and 12 logs reads "S1 > U2 (12 logs)".
    for (const QTreeWidgetItem* node = m_host.page->tvwLog->node(key); node && node->parent();
         node = node->parent())
        path.prepend(node->text(0));
    // Stays a dash when there is no condition or the count fails, so the question can still be
    // asked without naming a wrong number.
    QString logs = QStringLiteral("-");
    if (!where.isEmpty()) {
        try {
            platform::Database db = platform::Database::open(modMain::DatabasePath);
            logs = QString::number(
                db.query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_head WHERE %1").arg(where.sql),
                         where.params)
                    .toInt(0, QStringLiteral("n")));
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "logs of a folder not counted:" << e.what();
        }
    }
    // The target goes on a line of its own after the question's first sentence.
    const QString target = modMain::LoadResText(kFolderTargetText, path.join(QStringLiteral(" > ")), logs);
    const QString question = modMain::LoadResText(5339);
    const qsizetype firstLineEnd = question.indexOf(QStringLiteral("\r\n"));
    // A question without a line break has no first sentence to insert after, so the target goes
    // below the whole text. Otherwise the + 2 steps over the two characters of the break.
    if (firstLineEnd < 0) return question + QStringLiteral("\r\n") + target;
    return question.left(firstLineEnd + 2) + target + QStringLiteral("\r\n") + question.mid(firstLineEnd + 2);
}

// The frame shared by the three deletions. It returns true only when the work ended without an
// exception, and callers touch the tree or the list only then.
bool DataControl::deleteWithReport(LogDeletion& deletion, int caption, const std::function<void()>& work) {
    // Another program holds the location now: nothing of it is deleted.
    if (const std::optional<QString> taken = modMain::LocationTakenText()) {
        platform::dialogs().msgBox(*taken, platform::vbCritical, modMain::LoadResText(caption));
        return false;
    }
    // Stays null until m_progressAfterMs has passed, so a short deletion shows no progress window.
    // Without an upload factory none is ever shown.
    frmUpload* shown = nullptr;
    int percent = 0;  // never back: a count found on the way may make the total larger
    QElapsedTimer clock;
    clock.start();
    deletion.tellEveryMs = m_progressEveryMs;
    // The callback holds references to this method's local variables, so it may be called only
    // while work is running.
    deletion.progress = [&](qint64 done, qint64 total) {
        if (!shown && m_host.upload && clock.elapsed() >= m_progressAfterMs) {
            shown = &m_host.upload();
            shown->Show();
            shown->setCaption(modMain::LoadResText(caption));
        }
        // If 50 of 100 are done and the total then grows to 200, 60 done would be 30 percent; the
        // display stays at 50 until the real share passes it.
        percent = std::max(percent, percentOf(done, total));
        if (shown)
            shown->setLabel(QStringLiteral("%1 %2%").arg(modMain::LoadResText(kDeletingText)).arg(percent));
        // Keeps the windows painted and the progress window usable during the deletion. Input for
        // the page arrives here too and is dropped by the input lock.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    // Unloads the progress window on every way out. It holds a reference to the pointer, so it
    // sees a window that the callback opens later. After a failure the error message is answered
    // first.
    struct Back {
        frmUpload*& shown;
        ~Back() {
            if (shown) shown->Unload();
        }
    } back{shown};
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        platform::dialogs().msgBox(modMain::LoadResText(5395, QString::fromUtf8(e.what())),
                                   platform::vbCritical, modMain::LoadResText(5322));
        return false;
    }
}

void DataControl::mnuDelete_Click() {
    // The node the person chose, by its key, taken at the choice; everything after finds it by that key.
    const QString key = m_host.page->mnuDelete->data().toString();
    // The password comes before the question, and a refusal ends here with nothing locked or
    // changed.
    if (!frmPassword::Confirm(m_host.window, m_host.page->lvwLog)) return;

    const QString letter = LogKinds::letterOf(key);
    auto ask = [](const QString& prompt, int title) {
        return platform::dialogs().msgBox(prompt, int(platform::vbYesNo) | int(platform::vbQuestion),
                                          modMain::LoadResText(title)) == platform::vbYes;
    };
    LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
    LogDeletion::Deleted deleted;
    platform::KeyedTree* tree = m_host.page->tvwLog;
    platform::KeyedList* list = m_host.page->lvwLog;

    if (letter == QLatin1String("#")) {
        if (!ask(modMain::LoadResText(5317), 5318)) return;
        // Taken after the question is answered and held to the end of this block, so it covers the
        // rebuild and the new listing as well as the deletion.
        const auto locked = lockPage();
        if (!deleteWithReport(deletion, 5318, [&] { deleted = deletion.DeleteAll(); })) return;
        *m_host.logTreeDirty = true;
        MakeLogTree();
        ShowLogList(kRootKey);
    } else if (LogKinds::isGrouping(letter) || LogKinds::byCategory(letter)) {
        // Built once and used for both the count in the question and the deletion, so both go by
        // the same condition.
        const LogWhere where = MakeLogWhere(key);
        if (!ask(folderQuestion(key, where), 5340)) return;
        const QTreeWidgetItem* node = tree->node(key);
        // The parent is remembered by its position, because the rebuild destroys the nodes and the
        // pointer with them. A node that is gone or has no parent gives 0, which leads to the root
        // below.
        const int parentIndex =
            node && node->parent() ? tree->indexOf(platform::KeyedTree::keyOf(node->parent())) : 0;
        const auto locked = lockPage();
        if (!deleteWithReport(deletion, 5340, [&] { deleted = deletion.DeleteSelected(where); })) return;
        *m_host.logTreeDirty = true;
        MakeLogTree();
        // The deletion may have removed more nodes than the chosen one. If the parent was number 5
        // and only 4 nodes are left, the root is listed; otherwise whichever node now has that
        // number is selected, which need not be the former parent.
        if (parentIndex < 1 || tree->nodeCount() < parentIndex) {
            ShowLogList(kRootKey);
        } else {
            const QString near = platform::KeyedTree::keyOf(tree->nodeAt(parentIndex));
            tree->selectNode(near);
            tree->setDropHighlight(near);
            ShowLogList(near);
        }
    } else if (const auto log = LogKinds::parseLogKey(key)) {
        if (!ask(modMain::LoadResText(5327, list->itemText(key)), 5328)) return;
        const auto locked = lockPage();
        if (!deleteWithReport(deletion, 5328, [&] { deleted = deletion.DeleteOne(*log); })) return;
        // For a single log the row alone is taken out; the tree is neither marked dirty nor
        // rebuilt.
        list->removeItem(key);
        list->viewport()->update();
    } else {
        // A key of no known sort deletes nothing.
        return;
    }
    // Refusals and failures have returned by now, so this runs only after a completed deletion,
    // with the logs it reported as deleted.
    dropCurrentLogIfIn(deleted);
}
