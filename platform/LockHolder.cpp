#include "platform/LockHolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QList>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kProgram = QStringLiteral("ZD-4410 Data Logger, process %1 on %2");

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

// What follows " on " in a program line: the host it ran on.
QString hostOf(const QString& program) {
    const qsizetype at = program.indexOf(QStringLiteral(" on "));
    return at < 0 ? QString() : program.mid(at + 4);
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
    return {thisComputerName(), thisAccountName(),
            kProgram.arg(QCoreApplication::applicationPid()).arg(thisHost()),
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
    const QString host = hostOf(program);
    if (!host.isEmpty()) return host == thisHost();
    return program.isEmpty() && !computer.isEmpty() && computer == thisComputerName();
}

}  // namespace platform
