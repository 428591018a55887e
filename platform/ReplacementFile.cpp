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

#include "platform/FileLock.h"
#include "platform/RenameNoReplace.h"

namespace platform {

namespace {

// A new file is named <target's name> + kNewMark + six random letters or digits: a shape no person
// gives a copy of a file, so the sweep never takes one of theirs. An old file a replacement set aside
// until its record commits carries a mark of its own: the start puts it back or removes it by what
// the record says, where a new file is only ever removed.
constexpr char kNewMark[] = ".~zd4410-new~";
constexpr char kOldMark[] = ".~zd4410-old~";
constexpr size_t kMarkLength = sizeof kNewMark - 1;
static_assert(sizeof kOldMark == sizeof kNewMark);
constexpr int kRandomLength = 6;

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The length of the name the file was made for, when name carries mark; 0 when it does not.
size_t targetLengthOf(const char* name, const char* mark) {
    const size_t length = std::strlen(name);
    if (length <= kMarkLength + kRandomLength) return 0;  // the mark alone names no file
    const char* at = name + length - kRandomLength - kMarkLength;
    return std::memcmp(at, mark, kMarkLength) == 0 &&
                   std::all_of(at + kMarkLength, name + length, isLetterOrDigit)
               ? size_t(at - name)
               : 0;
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
// digits. An old copy's name is read back as its target's (the trend files' short names are never
// cut).
QByteArray markedName(const QByteArray& target, const char* mark = kNewMark) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name;
    name.reserve(target.size() + qsizetype(kMarkLength) + kRandomLength);
    name.append(fittedForSuffix(target, qsizetype(kMarkLength) + kRandomLength))
        .append(mark, qsizetype(kMarkLength));
    // Six draws of 6 bits from one 64-bit number; 62 letters and digits, a few slightly more often.
    quint64 bits = QRandomGenerator::global()->generate64();
    for (int k = 0; k < kRandomLength; ++k, bits >>= 6)
        name.append(kChars[(bits & 63) % (sizeof kChars - 1)]);
    return name;
}

// Removes the new file `name` of folder fd that a killed write left. Without the folder's lock, only
// one whose writer no longer runs: each writer holds a lock on its new file while it lives, and the
// sweep removes a file only while it holds that lock itself, and only the file it locked.
void removeUnfinished(int folderFd, const char* name, Sweep sweep) {
    if (sweep == Sweep::UnderLock) {
        ::unlinkat(folderFd, name, 0);
        return;
    }
    const int fd = ::openat(folderFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;  // another account's, which cannot be told: it stays
    if (lockOpenFile(fd, LockKind::Exclusive) == 0 && isNamedBy(fd, name, folderFd))
        ::unlinkat(folderFd, name, 0);
    ::close(fd);
}

// The walk of one folder, and with subfolders of every folder under it; takes the open folder
// descriptor over. Answers every kAnswerEvery entries.
struct Walk {
    static constexpr int kAnswerEvery = 256;
    Sweep sweep;
    bool subfolders;
    QByteArray asideSuffix;
    const std::function<void()>* answer;
    Leftovers found;
    int entries = 0;

    void folder(int folderFd, const QByteArray& path) {
        DIR* dir = ::fdopendir(folderFd);
        if (!dir) {
            ::close(folderFd);
            return;
        }
        const int fd = ::dirfd(dir);
        // A writer on another computer holds a lock this one may not see: without the folder's lock,
        // a share's new files all stay.
        const bool removes = sweep == Sweep::UnderLock || !locksMayStopAtThisComputer(fd);
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (answer && *answer && ++entries % kAnswerEvery == 0) (*answer)();
            const size_t newTarget = targetLengthOf(name, kNewMark);
            const size_t oldTarget = newTarget ? 0 : targetLengthOf(name, kOldMark);
            const bool aside = !asideSuffix.isEmpty() && QByteArrayView(name).endsWith(asideSuffix);
            const bool ours = newTarget || oldTarget || aside;
            if (!ours && !subfolders) continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN || ours) {
                // The type as the entry is now, not through a link.
                struct stat st {};
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
            const QByteArray full = path + '/' + name;
            if (type == DT_REG && newTarget) {
                if (removes) removeUnfinished(fd, name, sweep);
            } else if (type == DT_REG && oldTarget) {
                found.setAside.push_back(
                    {QFile::decodeName(full),
                     QFile::decodeName(path + '/' + QByteArray(name, qsizetype(oldTarget)))});
            } else if (type == DT_REG && aside) {
                found.deletions << QFile::decodeName(full);
            } else if (subfolders && type == DT_DIR) {
                const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) folder(sub, full);
            }
        }
        ::closedir(dir);
    }
};

}  // namespace

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_file(std::move(other.m_file)),
      m_held(std::move(other.m_held)),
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

bool ReplacementFile::create(const QString& target, FolderLock folder) {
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
        if (error == 0) error = holdAsOwn(name, folder);  // EEXIST: a sweep took it, another name
        if (error == 0) m_nativeNew = std::move(name);
    }
    return error == 0 || fail(WriteStep::Create, error);
}

int ReplacementFile::holdAsOwn(const QByteArray& name, FolderLock folder) {
    // Under the folder's lock no sweep runs beside the write: no lock of its own (none to hold open
    // through a store's many files, none to ask of a network share's lock server each file).
    if (folder == FolderLock::Held) return 0;
    // Held through a second descriptor, so the lock lasts past the close that finishes the file, up to
    // its rename. A file system without such locks leaves the file unheld: a sweep then cannot hold it
    // either, and removes nothing outside its folder's lock.
    m_held = m_file.duplicate();
    const int error = m_held.isOpen() ? m_held.lockExclusive() : errno;
    const bool locked = error == 0 || error == EINVAL || error == ENOLCK || error == EOPNOTSUPP;
    if (locked && m_file.isNamedBy(name)) return 0;
    m_held.close();
    m_file.close();
    // Locked or removed by a sweep between the create and the lock: that name is the sweep's.
    return locked || error == EAGAIN || error == EACCES ? EEXIST : error;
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
    m_held.close();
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
        // Under the old file's own mark: after a kill before the caller settles, the start puts it
        // back or removes it by what the record says (never as a new file).
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            QByteArray aside = markedName(m_nativeTarget, kOldMark);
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
    if (!m_nativeNew.isEmpty()) {
        ::unlink(m_nativeNew.constData());
        m_nativeNew.clear();
    }
    m_held.close();
}

Leftovers walkLeftovers(const QString& folder, const LeftoverWalk& how) {
    Walk walk{how.sweep, how.subfolders, QFile::encodeName(how.asideSuffix), &how.answer, {}};
    const QByteArray native = QFile::encodeName(folder);
    if (native.isEmpty()) return {};
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) walk.folder(fd, native);
    return std::move(walk.found);
}

void removeUnfinishedWrites(const QString& folder) {
    walkLeftovers(folder, LeftoverWalk{});
}

int putBackSetAside(const SetAside& file) {
    // Under the location's lock whatever holds the place is this program's own new file, or nothing.
    return ::rename(QFile::encodeName(file.copy).constData(), QFile::encodeName(file.target).constData()) == 0
               ? 0
               : errno;
}

}  // namespace platform
