// What the instrument reports is what is stored, whatever the person does with the Set page's
// identity boxes while automatic runs come and go: no box changes the instrument while a run goes
// on. (The same on a desk, with the keys typed through the window system: DeskTest.)
#include "tests/download/AutomaticRunsFixture.h"
#include "tests/support/PersonEdit.h"

namespace {

class SetBoxesDuringRuns : public AutomaticRunsFixture {};

// Typed into the box while a run goes on, nothing reaches the instrument: the box is read-only,
// and an edit left in it when the focus goes is not stored. Between runs the person's edit is
// taken again.
TEST_F(SetBoxesDuringRuns, NoEditDuringARunAndTheEditBetweenRuns) {
    bool readOnly = false, stored = true;
    duringNextRun([&] {
        window->cmdInst[4]->click();
        QLineEdit& user = userBox();
        readOnly = waitFor([&] { return user.isReadOnly(); }, 5000);
        testsupport::editBox(user, QStringLiteral("INTRUDER"));
        stored = window->CurrentInstrument().UserID().trimmed() == QLatin1String("INTRUDER");
    });
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    EXPECT_TRUE(readOnly) << "read-only during the run";
    EXPECT_FALSE(stored);
    EXPECT_EQ(latestCalibrations().join(QLatin1String(" | ")).toStdString(),
              instrumentIdentity().toStdString());

    ASSERT_TRUE(betweenRuns());
    window->cmdInst[4]->click();
    QLineEdit& user = userBox();
    ASSERT_TRUE(waitFor([&] { return !user.isReadOnly(); }, 5000)) << "editable between runs";
    testsupport::editBox(user, QStringLiteral("OPERATOR"));
    EXPECT_EQ(window->CurrentInstrument().UserID(), QStringLiteral("OPERATOR"));
    EXPECT_TRUE(window->CurrentInstrument().Change_UserID());
}

}  // namespace
