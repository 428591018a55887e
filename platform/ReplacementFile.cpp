#include "platform/ReplacementFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RenameNoReplace.h"

namespace platform {

namespace {

// A new file is named <target's name> + kMark + six random letters or digits: a shape no person
// gives a copy of a file, so the sweep never takes one of theirs.
constexpr char kMark[] = ".~zd4410-new~";
constexpr size_t kMarkLength = sizeof kMark - 1;
constexpr int kRandomLength = 6;

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool carriesTheMark(const char* name) {
    const size_t length = std::strlen(name);
    if (length <= kMarkLength + kRandomLength) return false;  // the mark alone names no file
    const char* mark = name + length - kRandomLength - kMarkLength;
    return std::memcmp(mark, kMark, kMarkLength) == 0 &&
           std::all_of(mark + kMarkLength, name + length, isLetterOrDigit);
}

// The target's path cut so that its last name and `suffix` more bytes fit in a name the system
// takes (NAME_MAX): a name the person chose up to the limit is never refused for the suffix. The cut
// falls between characters, as a file system that checks its names' encoding refuses half of one.
QByteArray fittedForSuffix(const QByteArray& target, qsizetype suffix) {
    const qsizetype nameStart = target.lastIndexOf('/') + 1;
    const qsizetype room = NAME_MAX - suffix;
    if (target.size() - nameStart <= room) return target;
    qsizetype end = nameStart + room;
    while (end > nameStart && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
    return target.left(end);
}

// The target's name in the system's bytes (cut to leave room), the mark and six random letters or
// digits.
QByteArray markedName(const QByteArray& target) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name;
    name.reserve(target.size() + qsizetype(kMarkLength) + kRandomLength);
    name.append(fittedForSuffix(target, qsizetype(kMarkLength) + kRandomLength))
        .append(kMark, qsizetype(kMarkLength));
    // Six draws of 6 bits from one 64-bit number; 62 letters and digits, a few slightly more often.
    quint64 bits = QRandomGenerator::global()->generate64();
    for (int k = 0; k < kRandomLength; ++k, bits >>= 6)
        name.append(kChars[(bits & 63) % (sizeof kChars - 1)]);
    return name;
}

// Takes the open folder descriptor over.
void sweep(int folderFd, bool subfolders) {
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const bool marked = carriesTheMark(name);
        if (!marked && !subfolders) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || marked) {
            // The type as the entry is now, not through a link.
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (marked && type == DT_REG) {
            ::unlinkat(fd, name, 0);
        } else if (subfolders && type == DT_DIR) {
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) sweep(sub, true);
        }
    }
    ::closedir(dir);
}

}  // namespace

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_file(std::move(other.m_file)),
      m_target(std::move(other.m_target)),
      m_nativeTarget(std::move(other.m_nativeTarget)),
      m_nativeNew(std::exchange(other.m_nativeNew, {})),
      m_nativeOld(std::exchange(other.m_nativeOld, {})),
      m_placed(std::exchange(other.m_placed, false)),
      m_failed(other.m_failed),
      m_failure(other.m_failure) {}

ReplacementFile::~ReplacementFile() {
    // Not settled: the transaction it waited for was never seen to commit.
    if (m_placed) putBack();
    discard();
}

bool ReplacementFile::create(const QString& target) {
    discard();
    m_target = target;
    m_nativeTarget = QFile::encodeName(target);
    m_failed = false;
    m_failure = {};
    struct stat st {};
    if (::lstat(m_nativeTarget.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(WriteStep::Create, EISDIR);
    // A name another write holds already is passed over; a few tries find a free one.
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        QByteArray name = markedName(m_nativeTarget);
        error = m_nativeTarget.isEmpty() ? ENOENT : m_file.createNew(name);
        if (error == 0) m_nativeNew = std::move(name);
    }
    return error == 0 || fail(WriteStep::Create, error);
}

bool ReplacementFile::writeAt(qint64 offset, const char* data, qint64 size) {
    if (m_failed) return false;
    if (!m_file.isOpen()) return fail(WriteStep::Write, EBADF);
    const int error = m_file.writeAt(offset, data, size);
    return error == 0 || fail(WriteStep::Write, error);
}

bool ReplacementFile::readAt(qint64 offset, char* data, qint64 size) {
    if (!m_file.isOpen()) return fail(WriteStep::Write, EBADF);
    const int error = m_file.readAt(offset, data, size);
    return error == 0 || fail(WriteStep::Write, error);
}

qint64 ReplacementFile::size() const {
    qint64 bytes = -1;
    return m_file.isOpen() && m_file.size(&bytes) == 0 ? bytes : -1;
}

bool ReplacementFile::fail(WriteStep step, int error) {
    if (!m_failed) m_failure = WriteFailure{step, m_target, error};
    m_failed = true;
    return false;
}

bool ReplacementFile::failAndDiscard(WriteStep step, int error) {
    fail(step, error);
    discard();
    return false;
}

bool ReplacementFile::finish(Sync sync) {
    if (m_failed) {
        discard();
        return false;
    }
    if (!m_file.isOpen()) return fail(WriteStep::Write, EBADF);
    if (sync == Sync::Now)
        if (const int error = m_file.sync()) return failAndDiscard(WriteStep::Sync, error);
    // A network file system may report a failed write only at the close.
    if (const int error = m_file.close()) return failAndDiscard(WriteStep::Write, error);
    return true;
}

bool ReplacementFile::commit(Sync sync) {
    if (m_file.isOpen() && !finish(sync)) return false;
    if (m_failed || m_nativeNew.isEmpty()) {
        discard();
        return m_failed ? false : fail(WriteStep::Write, EBADF);
    }
    if (::rename(m_nativeNew.constData(), m_nativeTarget.constData()) != 0)
        return failAndDiscard(WriteStep::Rename, errno);
    m_nativeNew.clear();
    if (sync == Sync::Later) return true;
    // The rename is an entry of the folder: until the folder is synced a power cut may undo it.
    const QString folder = QFileInfo(m_target).absolutePath();
    const int error = syncToDisk(folder);
    if (error == 0 || error == EINVAL) return true;
    m_failure = WriteFailure{WriteStep::SyncFolder, folder, error};
    m_failed = true;
    return false;
}

bool ReplacementFile::commitSettingOldAside() {
    if (m_file.isOpen() && !finish(Sync::Later)) return false;
    struct stat st {};
    if (::lstat(m_nativeTarget.constData(), &st) == 0) {
        // Under the mark: a kill before the caller settles leaves it to the sweep.
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            QByteArray aside = markedName(m_nativeTarget);
            error = renameNoReplace(m_nativeTarget.constData(), aside.constData());
            if (error == 0) m_nativeOld = std::move(aside);
        }
        if (error != 0) return failAndDiscard(WriteStep::Rename, error);
    }
    if (!commit(Sync::Later)) {
        putBack();
        return false;
    }
    m_placed = true;
    return true;
}

void ReplacementFile::keepNew() {
    m_placed = false;
    if (m_nativeOld.isEmpty()) return;
    ::unlink(m_nativeOld.constData());
    m_nativeOld.clear();
}

int ReplacementFile::putBack() {
    const bool placed = std::exchange(m_placed, false);
    int error = 0;
    if (!m_nativeOld.isEmpty()) {
        // The old file takes its place again, whatever the new one there became.
        error = ::rename(m_nativeOld.constData(), m_nativeTarget.constData()) == 0 ? 0 : errno;
        if (error == 0) m_nativeOld.clear();
    } else if (placed) {
        // Nothing held the place before: the new file goes.
        error = ::unlink(m_nativeTarget.constData()) == 0 || errno == ENOENT ? 0 : errno;
    }
    discard();
    return error;
}

void ReplacementFile::discard() {
    m_file.close();
    if (m_nativeNew.isEmpty()) return;
    ::unlink(m_nativeNew.constData());
    m_nativeNew.clear();
}

void removeUnfinishedWrites(const QString& folder, bool subfolders) {
    const QByteArray native = QFile::encodeName(folder);
    if (native.isEmpty()) return;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) sweep(fd, subfolders);
}

}  // namespace platform
