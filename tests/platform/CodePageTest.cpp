/*
 * Converts text to and from code pages 1252 and 932 and compares exact bytes, with a question mark
 * for what has no counterpart.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

using namespace platform;

TEST(CodePage, DecodesAndEncodesBothPages) {
    EXPECT_EQ(decode(QByteArray("\xB5g/m\xB3"), CodePage::Cp1252), QString::fromUtf8("µg/m³"));
    const QString katakana = QString::fromUtf8("ガス");
    EXPECT_EQ(encode(katakana, CodePage::Cp932), QByteArray("\x83\x4B\x83\x58"));
    EXPECT_EQ(decode(QByteArray("\x83\x4B\x83\x58"), CodePage::Cp932), katakana);
}

TEST(CodePage, UnconvertibleTextIsMarkedNotDropped) {
    EXPECT_EQ(encode(QString::fromUtf8("a\u4E00b"), CodePage::Cp1252), QByteArray("a?b"));
    // Byte 0x81 has no character in 1252.
    EXPECT_EQ(decode(QByteArray("a\x81z"), CodePage::Cp1252), "a?z");
}
