#include "core/modMainSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "core/modMainSettingsDetail.h"
#include "platform/Trace.h"

namespace modMain {

namespace {

// ---- Password records ----------------------------------------------------------------------

// The password is kept as a key derived from its upper-case form with Argon2id, in the library's
// standard record "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<key>", which names the scheme
// and carries its cost and its salt. The "$" keeps every record apart from the letters of the
// scrambled form of older files.
constexpr unsigned long long kKeyPasses = crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
constexpr size_t kKeyMemory = crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
using KeyRecordBuffer = std::array<char, crypto_pwhash_argon2id_STRBYTES>;

QByteArray secretOf(const QString& text) {
    return text.toUpper().toUtf8();
}

void needSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("the key-derivation library cannot start");
}

QString keyRecord(const QString& text) {
    needSodium();
    const QByteArray secret = secretOf(text);
    KeyRecordBuffer record{};
    if (crypto_pwhash_argon2id_str(record.data(), secret.constData(), size_t(secret.size()), kKeyPasses,
                                   kKeyMemory) != 0)
        throw std::runtime_error("not enough memory to derive the password key");
    return QString::fromLatin1(record.data());
}

// The record as the library reads it: ended by a NUL within its record size.
std::optional<KeyRecordBuffer> keyRecordBuffer(const QString& record) {
    const QByteArray bytes = record.toLatin1();
    if (bytes.size() >= qsizetype(crypto_pwhash_argon2id_STRBYTES) || bytes.contains('\0'))
        return std::nullopt;
    KeyRecordBuffer buffer{};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return buffer;
}

// A record of this scheme and of the cost this program derives with. One of another cost is not
// taken: a hand-made record could ask for minutes of work and gigabytes at every check.
bool isKeyRecord(const QString& record) {
    if (!record.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))) return false;
    needSodium();
    const std::optional<KeyRecordBuffer> buffer = keyRecordBuffer(record);
    return buffer && crypto_pwhash_argon2id_str_needs_rehash(buffer->data(), kKeyPasses, kKeyMemory) == 0;
}

bool keyMatches(const QString& record, const QString& text) {
    const std::optional<KeyRecordBuffer> buffer = keyRecordBuffer(record);
    const QByteArray secret = secretOf(text);
    return buffer && crypto_pwhash_argon2id_str_verify(buffer->data(), secret.constData(),
                                                       static_cast<unsigned long long>(secret.size())) == 0;
}

// The record of earlier runs, "$sha256$<iterations>$<salt hex>$<digest hex>": a salted SHA-256
// iterated by hand. Still taken; the first right entry replaces it with the standard record.
const QString kOldHashTag = QStringLiteral("sha256");
constexpr int kMaxOldHashIterations = 10'000'000;
constexpr int kOldSaltBytes = 16;

QByteArray oldDigestOf(const QString& text, const QByteArray& salt, int iterations) {
    const QByteArray secret = secretOf(text);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(secret);
    QByteArray digest = hash.result();
    for (int i = 1; i < iterations; ++i) {
        hash.reset();
        hash.addData(digest);
        hash.addData(salt);
        hash.addData(secret);
        digest = hash.result();
    }
    return digest;
}

bool isHex(const QString& text, qsizetype length) {
    if (text.size() != length) return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
    }
    return true;
}

struct OldHashRecord {
    int iterations = 0;
    QByteArray salt, digest;
};

std::optional<OldHashRecord> parseOldHashRecord(const QString& record) {
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kOldHashTag) return std::nullopt;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxOldHashIterations) return std::nullopt;
    if (!isHex(parts[3], 2 * kOldSaltBytes) || !isHex(parts[4], 64)) return std::nullopt;
    return OldHashRecord{iterations, QByteArray::fromHex(parts[3].toLatin1()),
                         QByteArray::fromHex(parts[4].toLatin1())};
}

bool oldHashMatches(const OldHashRecord& record, const QString& text) {
    const QByteArray digest = oldDigestOf(text, record.salt, record.iterations);
    return digest.size() == record.digest.size() &&
           sodium_memcmp(digest.constData(), record.digest.constData(), size_t(digest.size())) == 0;
}

}  // namespace

// ---- Password ------------------------------------------------------------------------------

bool PasswordMatches(const QString& text) {
    if (Password.isEmpty()) return text.isEmpty();
    if (isKeyRecord(Password)) return keyMatches(Password, text);
    const std::optional<OldHashRecord> old = parseOldHashRecord(Password);
    if (!old || !oldHashMatches(*old, text)) return false;
    SetPassword(text);  // the record of earlier runs gives way to the standard one
    return true;
}

void SetPassword(const QString& text) {
    Password = text.isEmpty() ? QString() : keyRecord(text);
}

QString DefaultPassword() {
    QString language = QStringLiteral("EN");
    try {
        if (LoadResText(101) != QLatin1String("EN")) language = QStringLiteral("JP");
    } catch (const std::exception& e) {
        qCWarning(lcCaught) << "no language text for the default password, English taken:" << e.what();
    }
    QFile file(QStringLiteral(":/defaults/passwords.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    for (const QString& line : detail::splitLines(QString::fromUtf8(file.readAll()))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0 && line.left(tab) == language) return line.mid(tab + 1);
    }
    return QString();
}

// ---- Scrambler -----------------------------------------------------------------------------

QString ScrambleText(const QString& text) {
    QString out;
    const QByteArray bytes = text.toLocal8Bit();
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += QLatin1Char(char('F' + (byte >> 4)));
        out += QLatin1Char(char('F' + (byte & 0x0F)));
    }
    return out;
}

QString UnscrambleText(const QString& text, bool* ok) {
    if (ok) *ok = true;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = text[i].unicode() - 'F';
        const int low = text[i + 1].unicode() - 'F';
        if (high < 0 || high > 15 || low < 0 || low > 15) {
            if (ok) *ok = false;
            return QString();
        }
        bytes.append(static_cast<char>((high << 4) | low));
    }
    const QString result = QString::fromLocal8Bit(bytes);
    if (result.toLocal8Bit() != bytes) {
        if (ok) *ok = false;
        return QString();
    }
    return result;
}

namespace detail {

bool takePasswordValue(const QString& value) {
    if (value.isEmpty()) {
        Password.clear();
        return true;
    }
    if (value.startsWith(QLatin1Char('$'))) {
        if (!isKeyRecord(value) && !parseOldHashRecord(value)) return false;
        Password = value;
        return true;
    }
    // The scrambled form of older files: taken, and kept from now on as a derived key.
    bool ok = false;
    const QString once = UnscrambleText(value, &ok);
    if (!ok) return false;
    const QString clear = UnscrambleText(once, &ok);
    if (!ok) return false;
    SetPassword(clear);
    return true;
}

}  // namespace detail

}  // namespace modMain
