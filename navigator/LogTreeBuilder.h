#pragma once
// The nodes of the Data page's tree, built in memory from the distinct identity, folder and kind
// combinations of Log_Head: the root, the ticked grouping levels (serial number, station, user),
// the month folders and one category node per kind present in a folder. Nodes come parents
// first, depth first, in the order the tree adds them.
//
// A node's key is its path (the node texts from the first level down, each part kept apart so two
// different paths never run together into one key), a blank and its letter. Identities group
// without regard to ASCII letter case, as the database compares them.

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/widgets/KeyedTree.h"

namespace platform {
class Database;
}

namespace LogTreeBuilder {

// One distinct combination of Log_Head, values as stored.
struct HeadGroup {
    QString serialNo, stationId, userId, folderId;
    qint32 types = 0;
};

struct Grouping {
    bool serialNo = false;
    bool stationId = false;
    bool userId = false;
};

inline const QString kRootKey = QStringLiteral("0 #");

// The key of a path of node texts with the node's letter. One part gives "<text> <letter>".
QString pathKey(const QStringList& texts, char letter);

// Every distinct combination in the database, in one query.
std::vector<HeadGroup> ReadHeadGroups(platform::Database& db);

// The nodes of the whole tree, the root first (key "0 #", text rootText).
std::vector<platform::KeyedTree::Node> Build(const std::vector<HeadGroup>& rows, Grouping grouping,
                                             bool modelSwitch, const QString& rootText);

}  // namespace LogTreeBuilder
