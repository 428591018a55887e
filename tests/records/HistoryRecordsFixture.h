#pragma once
// Set-up of the calibration-history and snapshot tests: the common record-test set-up with the clock
// pinned at the first import.

#include "tests/records/RecordsTestBase.h"

class HistoryRecordsTest : public RecordsDbTest {
protected:
    HistoryRecordsTest() : RecordsDbTest(firstImport()) {}

    // A path in the temporary folder, outside the data location.
    QString dirPath(const QString& name) const { return tempDir().filePath(name); }

    // Functions, not constants: dates are made after static start-up, whose order across files is open.
    static platform::OleDate firstImport() { return platform::makeDate(2024, 5, 1, 12, 0, 0); }
    static platform::OleDate secondImport() { return platform::makeDate(2024, 5, 2, 8, 30, 15); }
};
