#pragma once
// The condition that selects the Log_Head rows below a tree node: SQL text with "?" placeholders
// (no "Where", no ";") and the values bound to them, in order. Empty for the root and for a key
// that names no node.

#include <QString>

#include "platform/Database.h"

struct LogWhere {
    QString sql;
    platform::SqlParams params;
    bool isEmpty() const { return sql.isEmpty(); }
};
