#pragma once
// The messages written to the "zd.caught" category while one lives, for tests that check a failure
// the program rides over is traced once, naming what failed.

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

class CaughtTraces {
public:
    CaughtTraces() : m_previous(qInstallMessageHandler(&CaughtTraces::keep)) { lines().clear(); }
    ~CaughtTraces() { qInstallMessageHandler(m_previous); }
    CaughtTraces(const CaughtTraces&) = delete;
    CaughtTraces& operator=(const CaughtTraces&) = delete;

    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && context.category && std::strcmp(context.category, "zd.caught") == 0)
            lines() << message;
    }

    QtMessageHandler m_previous;
};
