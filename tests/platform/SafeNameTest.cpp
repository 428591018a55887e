#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/SafeName.h"

using namespace platform;

TEST(SafeName, MapsPathCharactersAndLeadingDot) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"05103020", "05103020"}, {"../x", "_._x"},       {"a\\b", "a_b"},
        {"*AB*", "_AB_"},         {".hidden", "_hidden"}, {"tab\there", "tab_here"},
    };
    for (const Case& c : cases) EXPECT_EQ(safeFileName(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(SafeName, InsideFolderCheck) {
    QTemporaryDir dir;
    const QString root = dir.path();
    EXPECT_TRUE(isInsideFolder(root + "/Data/09/07/x.Dat", root));
    EXPECT_FALSE(isInsideFolder(root + "/../x.Dat", root));
    EXPECT_FALSE(isInsideFolder(root + "2/x", root));
    EXPECT_FALSE(isInsideFolder(root, root));
    EXPECT_TRUE(isInsideFolder(root, root, true));
    EXPECT_EQ(joinPath("a/", "b"), "a/b");
    EXPECT_EQ(joinPath("a", "b"), "a/b");
}
