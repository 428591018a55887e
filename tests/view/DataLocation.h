#pragma once
// A data location in a test folder for the Data View, the alarm-trend window and their benchmarks:
// the program, data and database paths pointed into one folder with an empty log database, and the
// logs of a memory image file stored into it the way the download's import stores them.

#include <QString>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"

namespace testlocation {

// root holds the program files, the data folder root/Data (made by the caller) and the database.
inline void Use(const QString& root) {
    modMain::ProgramFolder = root;
    modMain::DataLocation = root;
    modMain::DataFolder = root + "/Data";
    modMain::DatabasePath = root + "/ZD4410.db";
    modMain::CreateLogDatabase(modMain::DatabasePath);
}

// Reads every log of one collection from the image file and stores each for the instrument.
template <class Logs, class Store>
void StoreEach(Logs& logs, const QString& imagePath, const std::shared_ptr<clsInstrument>& instrument,
               Store store) {
    logs.ReadBinaryLog(imagePath);
    for (int i = 1; i <= logs.Count(); ++i) {
        logs.Item(i)->setInstrument(instrument);
        store(*logs.Item(i));
    }
}

// The same for the trend collections, which store a log with Update.
template <class Logs>
void StoreEach(Logs& logs, const QString& imagePath, const std::shared_ptr<clsInstrument>& instrument) {
    StoreEach(logs, imagePath, instrument, [](auto& log) { log.Update(); });
}

}  // namespace testlocation
