#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "platform/UiLanguage.h"

namespace platform {

namespace {

const char* iconvName(CodePage page) {
    return page == CodePage::Cp932 ? "CP932" : "CP1252";
}

// Converts with iconv; an unconvertible byte or character becomes '?' so no text is ever lost whole.
QByteArray convert(const QByteArray& in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    QByteArray out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), qsizetype(buf.size() - dstLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append('?');
            // Skip one byte of an undecodable input; for UTF-8 input skip the whole character.
            size_t skip = 1;
            if (from[0] == 'U') {
                const auto lead = static_cast<unsigned char>(*src);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (skip > srcLeft) skip = srcLeft;
            }
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

QString decode(const QByteArray& bytes, CodePage page) {
    return QString::fromUtf8(convert(bytes, iconvName(page), "UTF-8"));
}

QByteArray encode(const QString& text, CodePage page) {
    return convert(text.toUtf8(), "UTF-8", iconvName(page));
}

CodePage instrumentCodePage() {
    return isJapaneseUi() ? CodePage::Cp932 : CodePage::Cp1252;
}

}  // namespace platform
