#pragma once
// The behaviour of the Data page: the tree of stored logs and its grouping boxes, the list of the
// selected node's folders or logs, the selection filter of a node, the current log, and the
// deletion of a log, a folder or everything behind the program password.
//
// Everything runs on the user-interface thread. Only a deletion yields to the event loop, between
// its steps, with the page and the page buttons locked, so the window keeps answering and shows its
// progress; no click can land in the middle of a rebuild, a listing or a deletion, and input aimed at
// the page meanwhile is dropped, never replayed on the tree rebuilt after it. The password
// window and the questions are modal.

#include <QObject>
#include <QString>

#include <memory>

#include "navigator/DataHost.h"
#include "navigator/LogDeletion.h"
#include "navigator/LogKinds.h"
#include "navigator/LogWhere.h"
#include "platform/widgets/ImageList.h"

class DataControl : public QObject {
    Q_OBJECT
public:
    // Wires itself to the page's tree, list, grouping boxes and delete menu.
    explicit DataControl(DataHost host, QObject* parent = nullptr);

    // ---- tree
    // Rebuilds the tree when the tree is marked dirty (clearing the mark), and redraws it.
    void MakeLogTree();
    // The condition for the Log_Head rows below the tree node of that key.
    LogWhere MakeLogWhere(const QString& key) const;
    void chkLog_Click(int index);
    void tvwLog_NodeClick(const QString& key);
    void tvwLog_MouseDown(Qt::MouseButton button, const QString& key, const QPoint& pos);

    // ---- list
    void ShowLogList(const QString& key);
    void RepaintDataPage();
    void lvwLog_ColumnClick(int index);
    void lvwLog_ItemClick(const QString& key);
    void lvwLog_MouseDown(Qt::MouseButton button, const QString& key, const QPoint& pos);
    void lvwLog_DblClick();

    // ---- property sheet and current log
    void ShowLogProperties(const QString& key);

    // ---- deletion of the key held by the delete menu
    void mnuDelete_Click();

    const platform::ImageList& images() const { return m_images; }

    // A deletion that lasts longer than afterMs shows its progress (in the host's progress window),
    // told at most every everyMs of its work (0: after every step).
    static constexpr int kProgressAfterMs = 1000;
    void setProgressPace(int afterMs, int everyMs) {
        m_progressAfterMs = afterMs;
        m_progressEveryMs = everyMs;
    }

private:
    void setCurrentLog(const QString& key);
    void clearCurrentLog();
    // Clears the current log when the deletion took it.
    void dropCurrentLogIfIn(const LogDeletion::Deleted& deleted);
    void popUpDeleteMenu(const QString& key, QWidget* over, const QPoint& pos);
    void showNonLogSheet();
    void showFolderListing(const QString& key);
    void showCategoryListing(const QString& key, const LogKinds::Kind& kind);
    // Locks the page, the page buttons and the delete menu until the result goes: input aimed at them
    // meanwhile is dropped.
    struct PageLock;
    std::unique_ptr<PageLock> lockPage();
    // Question 5339 with the node's place in the tree and how many logs it selects on a line of its own.
    QString folderQuestion(const QString& key, const LogWhere& where) const;
    // Runs a deletion with its progress shown under the caption (its question's title), the window
    // answering; a failure is reported. False when it failed.
    bool deleteWithReport(LogDeletion& deletion, int caption, const std::function<void()>& work);

    DataHost m_host;
    bool m_pageLocked = false;  // a deletion's lock holds
    platform::ImageList m_images;
    int m_progressAfterMs = kProgressAfterMs;
    int m_progressEveryMs = LogDeletion::kTellEveryMs;
};
