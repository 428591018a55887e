#pragma once
// The start of every in-process test of the main window: a temporary folder that is both the
// working folder and the program folder, the texts' language, and no settings left by an earlier
// test. Fixtures that derive from it call its SetUp first and its TearDown last.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/UiLanguage.h"

// Base is ::testing::Test, or a TestWithParam for fixtures run once per parameter.
template <typename Base>
class StartFolderIn : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        platform::setUiLanguage(startLanguage());
        modMain::ClearSettingsValues();
        modMain::ProgramFolder = dir.path();
    }

    void TearDown() override {
        platform::setUiLanguage(platform::UiLanguage::System);
        QDir::setCurrent(m_oldCwd);
    }

    // The language the window's texts are in; a fixture over languages returns its parameter.
    virtual platform::UiLanguage startLanguage() const { return platform::UiLanguage::English; }

    QTemporaryDir dir;

private:
    QString m_oldCwd;
};

using StartFolderFixture = StartFolderIn<::testing::Test>;
