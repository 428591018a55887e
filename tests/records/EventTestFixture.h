#pragma once
// Set-up of the event-log tests: the common record-test set-up with the clock pinned at the first
// import and an instrument that carries its own identity texts.

#include "tests/records/RecordsTestBase.h"

class EventDbTest : public RecordsDbTest {
protected:
    EventDbTest() : RecordsDbTest(kFirstImport()) {}

    void SetUp() override {
        RecordsDbTest::SetUp();
        if (HasFatalFailure()) return;
        instrument->setUserID(QStringLiteral("INSTR-USER"));
        instrument->setStationID(QStringLiteral("INSTR-STATION"));
        instrument->setSerialNo(QStringLiteral("INSTR-SN"));
    }

    static void setNow(platform::OleDate date) { platform::setNowForTesting(date); }

    // What the download control does with a collection: scan, then attach the instrument and store
    // each log in position order. Returns the scan's result.
    template <class Collection>
    bool import(Collection& logs) {
        const bool ok = logs.ReadBinaryLog(imagePath);
        for (int i = 1; i <= logs.Count(); ++i) {
            logs.Item(i)->setInstrument(instrument);
            logs.Item(i)->Update();
        }
        return ok;
    }
    template <class Collection>
    bool importNew() {
        Collection logs;
        return import(logs);
    }

    // The same through the collection's one-transaction store.
    template <class Collection>
    bool importBatched() {
        Collection logs;
        const bool ok = logs.ReadBinaryLog(imagePath);
        logs.UpdateAll(instrument);
        return ok;
    }

    // Functions, not constants: dates are made after static initialisation has finished.
    static platform::OleDate kFirstImport() { return platform::makeDate(2024, 5, 1, 12, 0, 0); }
    static platform::OleDate kSecondImport() { return platform::makeDate(2024, 5, 2, 8, 30, 15); }
};
