#include "platform/LockHolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kProgram = QStringLiteral("ZD-4410 Data Logger, process %1 on %2; boot %3, started %4");

// The fields of a program line; the boot and the start are missing from an older program's.
struct ProgramLine {
    QString host;
    qint64 pid = 0;
    QString boot;
    QString started;
};

ProgramLine parseProgram(const QString& program) {
    static const QRegularExpression shape(
        QStringLiteral("^.*, process (\\d+) on (.*?)(?:; boot ([0-9a-f]*), started (\\d+))?$"));
    const QRegularExpressionMatch m = shape.match(program);
    if (!m.hasMatch()) return {};
    return {m.captured(2), m.captured(1).toLongLong(), m.captured(3), m.captured(4)};
}

QByteArray firstLineOf(const char* path) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// This boot of this system, as a process number is only good within it: the system's boot identity
// (drawn anew at every start, so two computers made from one system image differ) and the process
// namespace (a container of one system has numbers of its own). Hashed, as the system's identity is
// not to be shown. Empty where the system does not tell its boot. Read at each look, as the host is.
QString thisBoot() {
    const QByteArray id = firstLineOf("/proc/sys/kernel/random/boot_id");
    if (id.isEmpty()) return QString();
    char ns[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
    const QByteArray space = n > 0 ? QByteArray(ns, int(n)) : QByteArray();
    return QString::fromLatin1(
        QCryptographicHash::hash(id + "/" + space + "/ZD-4410 Data Logger", QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

// A process's state and start (clock ticks since the boot) as the system's process table has them;
// false where the table cannot be read for it.
bool processStart(qint64 pid, char* state, QByteArray* started) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = f.readAll();
    // The command name may hold blanks and brackets: the fields start after its last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20) return false;
    *state = fields[0].isEmpty() ? '?' : fields[0][0];
    *started = fields[19];
    return true;
}

QString thisProcessStarted() {
    char state = 0;
    QByteArray started;
    // Unknown: the line then names no start, and nobody takes this holder for ended by its process.
    return processStart(::getpid(), &state, &started) ? QString::fromLatin1(started) : QString();
}

// The host's name and its machine identity: two computers of one name are still told apart. The
// identity is the system's own only hashed for this program, as the system's is not to be shown.
QString thisHost() {
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty()) return QSysInfo::machineHostName();
    const QByteArray hashed =
        QCryptographicHash::hash(machine + "/ZD-4410 Data Logger", QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("%1 (%2)").arg(QSysInfo::machineHostName(), QString::fromLatin1(hashed));
}

}  // namespace

QString thisComputerName() {
    const QString env = qEnvironmentVariable("COMPUTERNAME");
    return env.isEmpty() ? QSysInfo::machineHostName() : env;
}

QString thisAccountName() {
    for (const char* var : {"USERNAME", "USER", "LOGNAME"}) {
        const QString env = qEnvironmentVariable(var);
        if (!env.isEmpty()) return env;
    }
    return accountName(::getuid());
}

QString accountName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

LockHolder LockHolder::thisProgram() {
    return {
        thisComputerName(), thisAccountName(),
        kProgram.arg(QCoreApplication::applicationPid()).arg(thisHost(), thisBoot(), thisProcessStarted()),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
}

LockHolder LockHolder::fromFile(const QByteArray& bytes) {
    // Only whole lines: a line without its end was cut by a write in progress or a kill.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    QString fields[4];
    for (qsizetype i = 0; i < lines.size() && i < 4; ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        fields[i] = QString::fromLocal8Bit(line);
    }
    return {fields[0], fields[1], fields[2], fields[3]};
}

QByteArray LockHolder::toFile() const {
    return (computer + QStringLiteral("\r\n") + account + QStringLiteral("\r\n") + program +
            QStringLiteral("\r\n") + time + QStringLiteral("\r\n"))
        .toLocal8Bit();
}

bool LockHolder::onThisComputer() const {
    const QString host = parseProgram(program).host;
    if (!host.isEmpty()) return host == thisHost();
    return program.isEmpty() && !computer.isEmpty() && computer == thisComputerName();
}

HolderProcess LockHolder::process() const {
    const ProgramLine line = parseProgram(program);
    if (line.host.isEmpty() || line.host != thisHost() || line.boot.isEmpty() || line.boot != thisBoot() ||
        line.pid <= 0 || line.started.isEmpty())
        return HolderProcess::Unknown;
    if (line.pid == ::getpid()) return HolderProcess::Ended;
    char state = 0;
    QByteArray started;
    if (!processStart(line.pid, &state, &started))
        // No entry: gone, unless the system hides other accounts' processes from this one.
        return ::kill(pid_t(line.pid), 0) != 0 && errno == ESRCH ? HolderProcess::Ended
                                                                 : HolderProcess::Unknown;
    // A zombie holds nothing; a number taken by a process started at another moment is not the holder.
    if (state == 'Z' || state == 'X' || started != line.started.toLatin1()) return HolderProcess::Ended;
    return HolderProcess::Runs;
}

}  // namespace platform
