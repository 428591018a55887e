#pragma once
// The start of every in-process test of the main window: a temporary folder that is both the
// working folder and the program folder, English texts, and no settings left by an earlier test.
// Fixtures that derive from it call its SetUp first and its TearDown last.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/UiLanguage.h"

class StartFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::ClearSettingsValues();
        modMain::ProgramFolder = dir.path();
    }

    void TearDown() override {
        platform::setUiLanguage(platform::UiLanguage::System);
        QDir::setCurrent(m_oldCwd);
    }

    QTemporaryDir dir;

private:
    QString m_oldCwd;
};
