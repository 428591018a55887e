// Frames byte by byte, the checksum and the serial-log form of control characters.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/device/DeviceFixture.h"

namespace {

// Checks the static frame functions of uclLmif on fixed bytes, then the same connect frame as it
// leaves the port and enters the serial log. A frame is STX, 0001, the body, ETX, two checksum
// digits and an end byte. BuildFrame and FrameChecksumOk have to agree on that layout, since
// requests and replies follow one rule.
TEST(Frames, ConnectRequestIsTheDocumentedBytes) {
    // The literal is split because a hex escape takes in all hex digits after it: \x03 followed
    // directly by FB would be read as one number.
    const QByteArray expected(
        "\x02"
        "0001RC,R,\x03"
        "FB\x04");
    // The bytes from STX through ETX add up to 205h; the low byte 05h negated is FBh. The end byte
    // is not part of the sum.
    EXPECT_EQ(uclLmif::BuildFrame("RC,R,", uclLmif::EOT), expected);
}

TEST(Frames, ChecksumIsTwosComplementWithLeadingZero) {
    // Sum 0x200: a multiple of 256 gives "00".
    QByteArray f;
    // 02h, FBh and 03h add up to 100h, so the low byte is zero and its negation must still give
    // two digits.
    f += char(0x02);
    f += char(0xFB);
    f += char(0x03);
    EXPECT_EQ(uclLmif::Checksum(f), "00");
    // Sums F3h and F4h: one hex digit, padded.
    EXPECT_EQ(uclLmif::Checksum(QByteArray("\x02\xEE\x03", 3)), "0D");
    EXPECT_EQ(uclLmif::Checksum(QByteArray("\x02\xEF\x03", 3)), "0C");
}

TEST(Frames, AReplyChecksumIsVerifiedWithTheRuleOfRequests) {
    const QByteArray good = uclLmif::BuildFrame(
        "VP,R,\x06"
        "1234",
        uclLmif::EOT);
    ASSERT_EQ(good.mid(good.size() - 3, 2), "1A");
    // Changes one of the 19 bytes. Index 12 is the 2 of 1234; from the end come EOT, the digits A
    // and 1, and then ETX.
    auto with = [&](qsizetype at, char c) {
        QByteArray f = good;
        f[at] = c;
        return f;
    };
    struct Case {
        QByteArray frame;
        bool ok;
    };
    const Case cases[] = {
        {good, true},
        {with(good.size() - 2, 'a'), true},           // either case of hex digit
        {with(good.size() - 2, 'B'), false},          // checksum off by one
        {with(good.size() - 1, uclLmif::ETB), true},  // a frame of several
        {with(12, '3'), false},                       // a data bit flipped
        {good.left(12) + good.mid(13), false},        // a data byte lost
        {with(0, 'X'), false},                        // no STX
        {with(good.size() - 4, ','), false},          // no ETX before the checksum
        {with(good.size() - 3, 'G'), false},          // not hexadecimal
        {with(good.size() - 1, '\r'), false},         // no terminator
        {QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uclLmif::FrameChecksumOk(c.frame), c.ok) << c.frame.toHex().constData();
}

TEST(Frames, ShowControlChars) {
    struct Case {
        QByteArray in;
        QString out;
    };
    // CR and LF pass unchanged, and control bytes without a name become two hex digits. The zero
    // byte needs its length given, or the array would end before it.
    const Case cases[] = {
        {QByteArray("\x02\x03\x04\x05\x06\x15\x17\x1A\x1B"), "[STX][ETX][EOT][ENQ][ACK][NAK][ETB][SUB][ESC]"},
        {QByteArray("A\rB\nC"), "A\rB\nC"},
        {QByteArray("\x01\x1F\x07", 3), "[01][1F][07]"},
        {QByteArray("\x00", 1), "[00]"},
        {QByteArray(" ~\x7F"), QStringLiteral(" ~") + QChar(0x7F)},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(uclLmif::ShowControlChars(c.in), c.out) << c.in.toHex().constData();
}

// DEL (7Fh) is dropped here, although ShowControlChars lets it through.
TEST(Frames, StripControlCharsDropsOnlyControlBytes) {
    // Bytes above 127 are text of the instrument's code page.
    EXPECT_EQ(uclLmif::StripControlChars(QByteArray("\x02"
                                                    "0001A,\x06x\xE9y\x7F\x8E\x52\x03",
                                                    15)),
              QByteArray("0001A,x\xE9y\x8E\x52"));
}

TEST(Frames, StarsOrNumeric) {
    EXPECT_TRUE(uclLmif::IsStarsOrNumeric("*****"));
    EXPECT_TRUE(uclLmif::IsStarsOrNumeric("  2.0"));
    EXPECT_TRUE(uclLmif::IsStarsOrNumeric("-1"));
    // Exactly five stars count as a value; four are neither that nor a number.
    EXPECT_FALSE(uclLmif::IsStarsOrNumeric("****"));
    EXPECT_FALSE(uclLmif::IsStarsOrNumeric("abc"));
    EXPECT_FALSE(uclLmif::IsStarsOrNumeric(""));
}

TEST(Frames, FirstTerminatorPos) {
    EXPECT_EQ(uclLmif::FirstTerminatorPos(0, 0, 0), 0);
    // Zero means that a terminator was not found, so a plain minimum of 7, 3 and 0 would wrongly
    // give 0.
    EXPECT_EQ(uclLmif::FirstTerminatorPos(7, 3, 0), 3);
    EXPECT_EQ(uclLmif::FirstTerminatorPos(0, 9, 0), 9);
    EXPECT_EQ(uclLmif::FirstTerminatorPos(4, 0, 2), 2);
}

class FramesOnLink : public DeviceFixture {};

TEST_F(FramesOnLink, ConnectFrameIsSentAndLogged) {
    ASSERT_TRUE(connectLink());
    // first() must not be called on an empty list, so the test stops here if nothing was written.
    ASSERT_FALSE(port->written().isEmpty());
    EXPECT_EQ(port->written().first(), QByteArray("\x02"
                                                  "0001RC,R,\x03"
                                                  "FB\x04"));
    bool found = false;
    // Each line begins with the time of the run, so the end of the line is compared.
    for (const QString& line : serialLog())
        if (line.endsWith(QStringLiteral("W : [STX]0001RC,R,[ETX]FB[EOT]"))) found = true;
    EXPECT_TRUE(found) << serialLog().join('\n').toStdString();
    // Time, blank, text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d W : "))
                    .match(serialLog().value(1))
                    .hasMatch())
        << serialLog().value(1).toStdString();
}

}  // namespace
