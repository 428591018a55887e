/*
 * Checks how a log's name is percent-escaped into a file name that no other name shares, and how a
 * path is joined to a folder or judged to lie inside it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/SafeName.h"

using namespace platform;

// A dot is escaped only in first place, so "../x" gives "%2E.%2Fx".
TEST(SafeName, EscapesPathCharactersLeadingDotAndTheEscapeItself) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"05103020", "05103020"}, {"iv01100000_SN-E2E", "iv01100000_SN-E2E"},
        {"../x", "%2E.%2Fx"},     {"a\\b", "a%5Cb"},
        {"*AB*", "%2AAB%2A"},     {".hidden", "%2Ehidden"},
        {"a.b.", "a.b."},         {"tab\there", "tab%09here"},
        {"del\x7f", "del%7F"},    {"50%", "50%25"},
        {"日本_é", "日本_é"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Names that differ only where a file name cannot hold them, or where an escape could be read into
// them, keep apart: two logs never write one file.
TEST(SafeName, DifferentNamesNeverShareAFileName) {
    // Escaping "%" itself keeps the last kinds apart: "AB%2F1" becomes "AB%252F1", while "AB/1"
    // becomes "AB%2F1".
    const char* const pairs[][2] = {
        {"AB/1", "AB_1"}, {"AB*1", "AB_1"},   {"AB\\1", "AB_1"}, {"AB/1", "AB*1"},    {".x", "_x"},
        {"a\tb", "a_b"},  {"AB%2F1", "AB/1"}, {"%", "%25"},      {"AB%5C1", "AB\\1"}, {".x", "%2Ex"},
    };
    for (const auto& p : pairs) {
        const QString a = QString::fromUtf8(p[0]), b = QString::fromUtf8(p[1]);
        EXPECT_NE(safeFileName(a), safeFileName(b)) << p[0] << " / " << p[1];
    }
}

TEST(SafeName, InsideFolderCheck) {
    QTemporaryDir dir;
    const QString root = dir.path();
    EXPECT_TRUE(isInsideFolder(root + "/Data/09/07/x.Dat", root));
    // The text starts with the root, yet ".." leads out of it.
    EXPECT_FALSE(isInsideFolder(root + "/../x.Dat", root));
    // A sibling folder whose name merely begins with the root's; a bare prefix match would accept
    // it.
    EXPECT_FALSE(isInsideFolder(root + "2/x", root));
    EXPECT_FALSE(isInsideFolder(root, root));
    // The third argument admits the folder itself.
    EXPECT_TRUE(isInsideFolder(root, root, true));
    EXPECT_EQ(joinPath("a/", "b"), "a/b");
    EXPECT_EQ(joinPath("a", "b"), "a/b");
}
