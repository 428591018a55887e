/*
 * Builds the Data page and its controller over a test database and gives tests the means to fill
 * that database, drive the page with mouse events and read its tree and list back as texts. Data
 * gets in either as a memory image, written to a file and stored through the import, or as a
 * single head row inserted by SQL. The controller reaches the page, the buttons and the selection
 * state through a host structure that points at the fixture's own members, so a test can set or
 * read that state directly. After filling the database or changing the grouping, a test calls
 * rebuild() before it looks at the tree. The controller has to be destroyed before the objects the
 * host points at.
 */
#pragma once
// The Data page (tree, list, property grid, grouping boxes, delete menu) with its controller, over
// a real log database in a temporary data location. The database is filled by the real import of
// memory images, or row by row where a case needs identities no instrument sends.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "core/modTrendFile.h"
#include "device/progress/frmUpload.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "navigator/frmPassword.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/navigator/NavigatorFixture.h"
#include "tests/navigator/PasswordAnswer.h"

namespace navtest {

// One instrument's memory image with every kind the image can hold, under its own identity.
inline testimage::MemoryImageBuilder instrumentImage(const QByteArray& serial, const QByteArray& station,
                                                     const QByteArray& user, int dayOffset = 0) {
    using namespace everykind;
    // Applied to each header before its log is placed. A log left out would keep the identity its
    // maker function gives it and fall under another serial number, station or user.
    auto identify = [&](testimage::LogHeader& h) {
        h.serialNo = serial;
        h.stationId = station;
        h.userId = user;
    };
    MemoryImageBuilder b;
    std::vector<IntervalLog> intervals;
    // With dayOffset 0 these logs take day arguments 0, 1 and 2. Another offset moves all the logs
    // of the image, so that a second instrument can have other dates.
    for (int n = 0; n < 3; ++n) {
        IntervalLog log = intervalLog(n + dayOffset, 40);
        identify(log.header);
        intervals.push_back(log);
    }
    // One more a month later: two month folders.
    IntervalLog later = intervalLog(28 + dayOffset, 40);
    identify(later.header);
    intervals.push_back(later);
    b.placeIntervalLogs(intervals);
    for (int k = 0; k < 2; ++k) {
        AlarmTrendLog log = alarmLog(k + dayOffset);
        identify(log.header);
        b.placeAlarmTrend(k, log);
    }
    for (int p = 0; p < 2; ++p) {
        // The trouble pages use arguments 100 above those of the alarm pages, so no page of one
        // kind is built from the same argument as one of the other.
        EventLog a = eventPage(p + dayOffset), t = eventPage(p + 100 + dayOffset);
        identify(a.header);
        identify(t.header);
        b.placeAlarmEventPage(p, a);
        b.placeTroubleEventPage(p, t);
        SnapshotLog s = snapshotPage(p + dayOffset);
        identify(s.header);
        b.placeSnapshotPage(p, s);
    }
    for (int p = 0; p < 2; ++p)
        b.placePowerEvent(
            p, {quint16(p + 1), testimage::RawDate::of(2024, 2, 1 + p + dayOffset, 8, 0, 0), quint8(p % 2)});
    // Page 0 is a calibration and page 1 a bump test, so one image yields both kinds of history.
    for (int p = 0; p < 2; ++p) {
        HistoryLog h = historyPage(p + dayOffset, p % 2 == 1);
        identify(h.header);
        b.placeHistoryPage(p, h);
    }
    return b;
}

// The import of every kind the image holds into the database at modMain::DatabasePath, as a
// download from an instrument of that identity stores them; the image passes through a file.
inline void importImage(const testimage::MemoryImageBuilder& image, const QString& path,
                        const QString& serial, const QString& station, const QString& user) {
    // A failed assertion leaves only this function, not the calling test, which goes on with
    // nothing imported.
    ASSERT_TRUE(image.saveTo(path));
    // The identity comes from the arguments. Nothing here compares it with the headers inside the
    // image, so the caller has to pass matching values where a test depends on them.
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setRomNumber(4410);
    instrument->setSerialNo(serial);
    instrument->setStationID(station);
    instrument->setUserID(user);
    storeEveryKind(path, instrument);
    QFile::remove(path);
}

class DataPageFixture : public RecordsDbTest {
protected:
    // The language is set before the page is built, so that texts made during construction are
    // English whatever the system's language is.
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        RecordsDbTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only; without this check
        // the page would be built over a database that is not ready.
        if (HasFatalFailure()) return;

        page = std::make_unique<DataPage>();
        page->resize(1000, 700);
        // The page is sized and shown because the mouse helpers work with the real positions of
        // items in the viewport.
        page->show();
        for (int i = 0; i < 6; ++i) {
            buttons[size_t(i)] = std::make_unique<QPushButton>();
            host.pageButtons[size_t(i)] = buttons[size_t(i)].get();
        }
        host.window = page.get();
        host.page = page.get();
        // The controller gets pointers to these members, so what it selects or clears can be read
        // from the fixture, and what a test sets is what the controller sees.
        host.logTreeDirty = &logTreeDirty;
        host.selectedDataType = &selectedDataType;
        host.selectedSeqNo = &selectedSeqNo;
        host.clickedKey = &clickedKey;
        // Read at each call, so a test can flip modelSwitch after the controller has been built.
        host.modelSwitch = [this] { return modelSwitch; };
        host.formResize = [] {};
        upload = std::make_unique<frmUpload>();
        host.upload = [this]() -> frmUpload& { return *upload; };
        control = std::make_unique<DataControl>(host);
        QObject::connect(page->cmdDetail, &QPushButton::clicked, [this] { ++viewDataClicks; });
    }

    void TearDown() override {
        // The controller goes first because its host points into the page and the progress window.
        // The language is put back once no page is left, and the base cleans up last.
        control.reset();
        upload.reset();
        page.reset();
        platform::setUiLanguage(platform::UiLanguage::System);
        RecordsDbTest::TearDown();
    }

    // ---- filling the database

    void import(const testimage::MemoryImageBuilder& image, const QString& serial = QString(),
                const QString& station = QString(), const QString& user = QString()) {
        importImage(image, root + "/ZD4410.DAT", serial, station, user);
    }

    // A head row written directly, for identities and kinds no instrument sends.
    qint64 addHead(int types, const QString& names, const QString& serial, const QString& station,
                   const QString& user, const QString& folder, const QVariant& sampling = 0) {
        // Adds the head alone: no detail rows and no trend file come with it, and every such head
        // has the same date. A null sampling is stored as SQL NULL, which differs from the default
        // of 0.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        const qint64 seq = db.nextSeqNo("Log_head");
        platform::SqlParam samplingParam =
            sampling.isNull() ? platform::SqlParam(nullptr) : platform::SqlParam(sampling.toInt());
        db.execute(QStringLiteral(
                       "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID, "
                       "Dates, Sampling) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {seq, types, names, serial, station, user, folder, QStringLiteral("2024-06-01 12:00:00"),
                    samplingParam});
        return seq;
    }

    // The condition goes into the SQL text as it is, so values belong in params behind a "?". An
    // empty condition gives all heads; the set returns the numbers in rising order.
    std::set<qint64> seqNos(const QString& where = QString(), const platform::SqlParams& params = {}) const {
        const platform::RecordSet rs = query(
            QStringLiteral("SELECT SeqNo FROM Log_head") + (where.isEmpty() ? QString() : " WHERE " + where),
            params);
        std::set<qint64> out;
        for (int r = 0; r < rs.rowCount(); ++r) out.insert(rs.toInt(r, QStringLiteral("SeqNo")));
        return out;
    }
    // The lowest number of that type, or -1 when no log of it is stored.
    qint64 firstSeqNo(int types) const {
        const auto all = seqNos(QStringLiteral("Types=?"), {types});
        return all.empty() ? -1 : *all.begin();
    }

    // ---- the page

    void setGrouping(bool serial, bool station, bool user) {
        // Blocked signals keep the three changes from setting off the page's reactions one by one.
        // The tree therefore keeps its old grouping until rebuild() is called.
        const QSignalBlocker b0(page->chkLog[0]), b1(page->chkLog[1]), b2(page->chkLog[2]);
        page->chkLog[0]->setChecked(serial);
        page->chkLog[1]->setChecked(station);
        page->chkLog[2]->setChecked(user);
    }
    void rebuild() {
        // The flag is the one the host points at, so the controller finds the tree marked as out
        // of date when it is asked to build it.
        logTreeDirty = true;
        control->MakeLogTree();
    }

    platform::KeyedTree& tree() { return *page->tvwLog; }
    platform::KeyedList& list() { return *page->lvwLog; }

    // The texts of a node's children, in the tree's order.
    QStringList childTexts(const QString& key) {
        QStringList out;
        const QTreeWidgetItem* node = tree().node(key);
        // A missing node gives a text with its key, so a failed comparison names the node. An
        // empty list therefore means a node without children, which childKeys cannot tell from a
        // missing one.
        if (!node) return {QStringLiteral("<no node ") + key + QLatin1Char('>')};
        for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    }
    QStringList childKeys(const QString& key) {
        QStringList out;
        const QTreeWidgetItem* node = tree().node(key);
        for (int i = 0; node && i < node->childCount(); ++i)
            out << platform::KeyedTree::keyOf(node->child(i));
        return out;
    }
    // The key of the child with that text.
    QString childKey(const QString& key, const QString& text) {
        const QTreeWidgetItem* node = tree().node(key);
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == text) return platform::KeyedTree::keyOf(node->child(i));
        // Records a failure but lets the test run on with an empty key. Where several children
        // share the text, the first one is taken.
        ADD_FAILURE() << "no child " << text.toStdString() << " below " << key.toStdString();
        return {};
    }
    QStringList listColumn(int column) {
        QStringList out;
        for (int r = 0; r < list().itemCount(); ++r) out << list().itemAtRow(r)->text(column);
        return out;
    }
    QStringList listCaptions() {
        QStringList out;
        for (int c = 0; c < list().columnCount(); ++c) out << list().columnCaption(c);
        return out;
    }

    // ---- the user's mouse on a tree or list item (nullptr: empty space)

    static QPoint pointOf(QTreeWidget& view, QTreeWidgetItem* item) {
        // Empty space is taken to be two pixels inside the bottom right corner, which holds only
        // while the items do not reach that far.
        if (!item) return QPoint(view.viewport()->width() - 2, view.viewport()->height() - 2);
        // Scrolling comes first, since the rectangle is in viewport coordinates and an item out of
        // view would give a point outside it.
        view.scrollToItem(item);
        return view.visualItemRect(item).center();
    }
    static void send(QTreeWidget& view, QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
        // Qt reports the buttons still held after the event, so a release carries none while a
        // press carries its own button.
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        // Item views take mouse events on their viewport, not on the widget itself. The event is
        // delivered before the call returns, so its direct effects can be checked at once.
        QApplication::sendEvent(view.viewport(), &e);
    }
    void click(QTreeWidget& view, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint at = pointOf(view, item);
        send(view, QEvent::MouseButtonPress, at, button);
        send(view, QEvent::MouseButtonRelease, at, button);
        // A click may have opened the delete menu; it is closed here so that an open popup does
        // not stand in the way of the next event.
        page->mnuDeletes->hide();
    }
    // Follows the order in which Qt reports a double click: a full single click, then the
    // double-click event in place of the second press, then a release. Handlers of single clicks
    // therefore run too.
    void doubleClick(QTreeWidget& view, QTreeWidgetItem* item) {
        const QPoint at = pointOf(view, item);
        send(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        send(view, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    void answerPassword(const QString& text) { navtest::answerPassword(text); }
    // Stands in for choosing the entry in the opened menu: the action carries the key of the node
    // or log to delete, so the data must be set before the trigger.
    void chooseDelete(const QString& key) {
        page->mnuDelete->setData(key);
        page->mnuDelete->trigger();
    }

    std::unique_ptr<DataPage> page;
    std::array<std::unique_ptr<QPushButton>, 6> buttons;
    DataHost host;
    // Starts as true, since no tree has been built yet when a test begins.
    bool logTreeDirty = true;
    qint32 selectedDataType = 0;
    qint64 selectedSeqNo = 0;
    QString clickedKey;
    bool modelSwitch = false;
    // Counts clicks on the detail button, including those the code itself causes.
    int viewDataClicks = 0;
    std::unique_ptr<frmUpload> upload;  // the progress window of a long deletion
    std::unique_ptr<DataControl> control;
    platform::ScriptedDialogs dialogs;
};

}  // namespace navtest
