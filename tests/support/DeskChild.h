#pragma once
// The desk tests' own runs: a test of this program that needs a desk is written disabled and run
// here, in a child of this program on a new virtual desk (VirtualDesk.h), whose result is the test's.
// Without Xvfb the runs are skipped; scripts/setup installs it with openbox and xdotool.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>

#include <algorithm>

#include "tests/support/ProcessWait.h"
#include "tests/support/VirtualDesk.h"

namespace testsupport {

// Runs the tests of this program that `filter` names (gtest's filter) in a child on a new desk
// (a screen of that size; `more` adds to the child's environment); every one of them must pass,
// `count` of them. A child not ended within boundMs is ended, and its output shown.
inline void runChildOnADesk(const QString& filter, int boundMs, int count = 1,
                            QSize screen = QSize(1024, 768), const QProcessEnvironment& more = {}) {
    VirtualDesk desk;
    ASSERT_TRUE(desk.start(screen.width(), screen.height())) << desk.why().toStdString();
    QProcess child;
    QProcessEnvironment env = desk.environment();
    env.insert(more);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    startTied(
        child, QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForStarted(kProcessWaitMs));
    const bool ended = desk.waitFor([&] { return child.state() == QProcess::NotRunning; }, boundMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << "not ended within " << boundMs / 1000 << " s:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    const QString passed = count == 1 ? QStringLiteral("[  PASSED  ] 1 test.")
                                      : QStringLiteral("[  PASSED  ] %1 tests.").arg(count);
    EXPECT_TRUE(output.contains(passed)) << output.toStdString();
}

// The tests of this program named, one after the other, each on a desk of its own: together within
// one bound that leaves room under the test run's own (ctest --timeout 600).
inline void runOnADesk(const QStringList& tests, int boundMs = 540000) {
    QElapsedTimer clock;
    clock.start();
    for (const QString& test : tests) {
        SCOPED_TRACE(test.toStdString());
        runChildOnADesk(test, int(std::max<qint64>(boundMs - clock.elapsed(), 1000)));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace testsupport

#define SKIP_WITHOUT_A_DESK()                                                                             \
    do {                                                                                                  \
        const QStringList missing = testsupport::VirtualDesk::missingPrograms();                          \
        if (missing.contains(QLatin1String("Xvfb")))                                                      \
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it with openbox and xdotool)"; \
        ASSERT_TRUE(missing.isEmpty()) << "scripts/setup installs " << missing.join(' ').toStdString();   \
    } while (false)
