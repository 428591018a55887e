/*
 * Turns grouped head rows into the flat, parents-first node list of the tree. The rows are first
 * merged into nested branches, one level per ticked grouping and a month level below them, and the
 * kinds found are collected on the month branches. A depth-first walk then sorts the children of a
 * branch, writes its node and goes down, building keys from the path walked so far. Reading
 * touches the database; building works on the rows alone.
 */
#include "navigator/LogTreeBuilder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/modMain.h"
#include "navigator/LogKinds.h"
#include "platform/Database.h"
#include "records/LogType.h"

namespace LogTreeBuilder {

namespace {

// Picture names must match those SmallIcons::Make gives its images.
const QString kClosed = QStringLiteral("CloseFolder");
const QString kOpen = QStringLiteral("OpenFolder");
const QString kRootPicture = QStringLiteral("ZD4410");

// Parts of a path are joined with the unit separator; the two separator characters inside a text
// are escaped, so the joined text stands for exactly one list of texts.
const QChar kJoin(0x1F);
const QChar kEscape(0x1E);

// The escape character has to be escaped as well; otherwise a text that already holds it followed
// by "1" would read the same as an escaped separator.
QString escapePart(const QString& text) {
    if (!text.contains(kJoin) && !text.contains(kEscape)) return text;
    QString out;
    for (QChar c : text) {
        if (c == kEscape)
            out += kEscape + QLatin1Char('0');
        else if (c == kJoin)
            out += kEscape + QLatin1Char('1');
        else
            out += c;
    }
    return out;
}

// ASCII-only case folding, as the database's NOCASE comparison.
QString folded(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

// "mm/yy" folders in time order, then any other folder text.
bool folderBefore(const QString& a, const QString& b) {
    // A folder text becomes a sortable number, year first: "12/23" gives 2312 and "03/24" gives
    // 2403, so December 2023 comes before March 2024. Text of another shape gives -1.
    auto month = [](const QString& t) -> int {
        if (t.size() != 5 || t.at(2) != QLatin1Char('/')) return -1;
        bool okM = false, okY = false;
        const int m = t.left(2).toInt(&okM), y = t.right(2).toInt(&okY);
        return okM && okY ? y * 100 + m : -1;
    };
    const int ma = month(a), mb = month(b);
    // When just one of the two is a month, it goes first; two other texts both have -1 and fall
    // through to the plain text comparison.
    if ((ma < 0) != (mb < 0)) return ma >= 0;
    if (ma != mb) return ma < mb;
    return a < b;
}

// The case-sensitive tie-break gives a fixed order to siblings that differ only in the case of a
// non-ASCII letter, which the ASCII folding keeps as separate branches.
bool textBefore(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

struct Branch {
    QString text;
    char letter = 0;
    std::map<QString, std::unique_ptr<Branch>> children;  // by folded text
    std::set<qint32> kinds;                               // month folders: the kinds present
};

// Finds or makes the child for a text. The first spelling met becomes the node's text: after
// "Lab", a row with "LAB" lands in the same branch and still shows "Lab".
Branch& child(Branch& parent, char letter, const QString& text) {
    auto& slot = parent.children[folded(text)];
    if (!slot) {
        slot = std::make_unique<Branch>();
        slot->text = text;
        slot->letter = letter;
    }
    return *slot;
}

// The children in the order the tree shows them: month folders in time order, groups by text.
std::vector<const Branch*> sortedChildren(const Branch& branch) {
    std::vector<const Branch*> kids;
    for (const auto& [_, c] : branch.children) kids.push_back(c.get());
    // Looking at the first child is enough, because Build adds the same levels for every row and
    // siblings therefore share one letter.
    const bool months = !kids.empty() && kids.front()->letter == LogKinds::kMonth;
    std::sort(kids.begin(), kids.end(), [months](const Branch* a, const Branch* b) {
        return months ? folderBefore(a->text, b->text) : textBefore(a->text, b->text);
    });
    return kids;
}

// The path is taken by value, so what one branch appends does not leak into the keys of its
// siblings.
void addBranch(const Branch& branch, const QString& parentKey, QStringList path, bool modelSwitch,
               std::vector<platform::KeyedTree::Node>& out) {
    path << branch.text;
    const QString key = pathKey(path, branch.letter);
    out.push_back({parentKey, key, branch.text, kClosed, kOpen});
    if (branch.letter == LogKinds::kMonth) {
        // A category key is the folder's key with the last letter exchanged: without groupings,
        // "03/24 M" leads to "03/24 I". Going through kKinds instead of the set gives the
        // categories their fixed order.
        const QString body = key.left(key.size() - 2);
        for (const LogKinds::Kind& k : LogKinds::kKinds) {
            // Without the model switch the power events get no node, yet a folder holding nothing
            // else still appears.
            if (k.code == records::kTypePowerEvents && !modelSwitch) continue;
            if (!branch.kinds.count(k.code)) continue;
            out.push_back({key, body + QLatin1Char(' ') + QLatin1Char(k.category),
                           modMain::LoadResText(k.text), kClosed, kOpen});
        }
        return;
    }
    for (const Branch* c : sortedChildren(branch)) addBranch(*c, key, path, modelSwitch, out);
}

}  // namespace

QString pathKey(const QStringList& texts, char letter) {
    QStringList parts;
    parts.reserve(texts.size());
    for (const QString& t : texts) parts << escapePart(t);
    return parts.join(kJoin) + QLatin1Char(' ') + QLatin1Char(letter);
}

std::vector<HeadGroup> ReadHeadGroups(platform::Database& db) {
    const platform::RecordSet rs =
        db.query(QStringLiteral("SELECT SerialNo, StationID, UserID, FolderID, Types FROM Log_head "
                                "GROUP BY SerialNo, StationID, UserID, FolderID, Types"));
    std::vector<HeadGroup> out;
    out.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r)
        out.push_back({rs.toText(r, QStringLiteral("SerialNo")), rs.toText(r, QStringLiteral("StationID")),
                       rs.toText(r, QStringLiteral("UserID")), rs.toText(r, QStringLiteral("FolderID")),
                       qint32(rs.toInt(r, QStringLiteral("Types")))});
    return out;
}

std::vector<platform::KeyedTree::Node> Build(const std::vector<HeadGroup>& rows, Grouping grouping,
                                             bool modelSwitch, const QString& rootText) {
    // This branch only holds the first level; its text never enters a path, and the visible root
    // node is written separately below.
    Branch root;
    for (const HeadGroup& row : rows) {
        Branch* at = &root;
        if (grouping.serialNo) at = &child(*at, LogKinds::kSerial, modMain::DashIfBlank(row.serialNo, 2));
        if (grouping.stationId) at = &child(*at, LogKinds::kStation, modMain::DashIfBlank(row.stationId, 1));
        if (grouping.userId) at = &child(*at, LogKinds::kUser, modMain::DashIfBlank(row.userId, 0));
        at = &child(*at, LogKinds::kMonth, modMain::DashIfBlank(row.folderId, 4));
        at->kinds.insert(row.types);
    }
    std::vector<platform::KeyedTree::Node> out;
    out.push_back({QString(), kRootKey, rootText, kRootPicture, kRootPicture});
    for (const Branch* c : sortedChildren(root)) addBranch(*c, kRootKey, {}, modelSwitch, out);
    return out;
}

}  // namespace LogTreeBuilder
