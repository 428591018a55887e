#include "core/modMainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <vector>

#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/FileHandle.h"
#include "platform/FileWait.h"
#include "platform/RenameNoReplace.h"

namespace modMain {

namespace {

// Declared types of the log tables and how SQLite holds them.
enum class Col { Integer, Long, Float, YesNo, Date, Text, IdText };

struct Column {
    QString name;
    Col type;
};

struct Table {
    QString name;
    std::vector<Column> columns;  // after SeqNo, which every table begins with
};

QString sqlType(Col type) {
    switch (type) {
        case Col::Integer:
        case Col::Long:
        case Col::YesNo:  // 0/1, any non-zero read as true
            return QStringLiteral("INTEGER");
        case Col::Float:
            return QStringLiteral("REAL");
        case Col::Date:  // "YYYY-MM-DD HH:MM:SS", sorts and compares as dates do
        case Col::Text:
            return QStringLiteral("TEXT");
        case Col::IdText:  // identities compare without regard to case, as they always did
            return QStringLiteral("TEXT COLLATE NOCASE");
    }
    return {};
}

// The same group of columns for gas channels 1 to 5; "#" in a name stands for the channel digit.
void addGasGroups(std::vector<Column>& columns, const std::vector<Column>& group) {
    for (int gas = 1; gas <= 5; ++gas)
        for (const Column& c : group)
            columns.push_back({QString(c.name).replace(QLatin1Char('#'), QString::number(gas)), c.type});
}

Table table(const QString& name, std::vector<Column> head, const std::vector<Column>& gasGroup = {},
            std::vector<Column> tail = {}) {
    addGasGroups(head, gasGroup);
    head.insert(head.end(), tail.begin(), tail.end());
    return {name, std::move(head)};
}

// Varchar lengths (Names 40, identities and gas names 20, FolderID 10, units 5) belong to the
// data the instrument sends; SQLite does not enforce them.
std::vector<Table> schema() {
    const Col I = Col::Integer, L = Col::Long, F = Col::Float, B = Col::YesNo, D = Col::Date, T = Col::Text,
              ID = Col::IdText;
    const std::vector<Column> identity = {{"UserID", ID}, {"StationID", ID}, {"SerialNo", ID}};
    auto withIdentity = [&](std::vector<Column> head, std::vector<Column> tail) {
        head.insert(head.end(), identity.begin(), identity.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    return {
        table("Log_head",
              {{"Names", ID}, {"UserID", ID},  {"StationID", ID}, {"SerialNo", ID},  {"RomNum", I},
               {"Types", I},  {"LogNo", I},    {"Dcount", I},     {"FolderID", ID},  {"Dates", D},
               {"Last", D},   {"Interval", I}, {"Sampling", I},   {"LunchBreak", I}, {"LEL_lo", I},
               {"LEL_hi", I}, {"ppm_lo", I},   {"ppm_hi", I},     {"vol_lo", I},     {"vol_hi", I}},
              {{"Gas#Name", T},
               {"Gas#Full", F},
               {"Gas#Desit", F},
               {"Gas#Enable", B},
               {"Gas#Point", I},
               {"Gas#Unit", T},
               {"Gas#Avr", F},
               {"Gas#Max", F},
               {"Gas#Min", F},
               {"Gas#Warning", F},
               {"Gas#Alarm", F},
               {"Gas#TWA", F},
               {"Gas#STEL", F},
               {"Gas#MaxDate", D},
               {"Gas#MinDate", D},
               {"Gas#Ratio", F}}),
        table("Interval_Data", {{"RelNo", I}, {"Datetimes", D}, {"EvtTime", D}},
              {{"Gas#Value", F}, {"Gas#cnt", I}}),
        table("Interval_Event", {{"RelNo", I}, {"Datetimes", D}, {"BaseDate", D}}, {{"Gas#Event", I}}),
        table("Alarm_Data", {{"RelNo", I}, {"Datetimes", D}}, {{"Gas#Value", F}}),
        table("SnapShot", withIdentity({{"RelNo", I}}, {{"WriteDates", D}, {"Dates", D}}),
              {{"Gas#Name", T},
               {"Gas#Full", F},
               {"Gas#Desit", F},
               {"Gas#Point", I},
               {"Gas#Unit", T},
               {"Gas#Enable", B},
               {"Gas#val", F},
               {"Gas#sts", I}}),
        table("Bump", withIdentity({{"RelNo", I}}, {{"WriteDates", D}, {"Dates", D}}),
              {{"Gas#Name", T},
               {"Gas#Desit", F},
               {"Gas#Point", I},
               {"Gas#Unit", T},
               {"Gas#Enable", B},
               {"Gas#Before", F},
               {"Gas#After", F},
               {"Gas#Judge", I}}),
        table("cHistory", withIdentity({{"RelNo", I}}, {{"WriteDates", D}, {"Dates", D}}),
              {{"Gas#Name", T},
               {"Gas#Desit", F},
               {"Gas#Point", I},
               {"Gas#Unit", T},
               {"Gas#Enable", B},
               {"Gas#Before", F},
               {"Gas#After", F}}),
        table("cLatestHist", withIdentity({}, {{"WriteDates", D}, {"CalLimit", I}}),
              {{"Gas#Name", T},
               {"Gas#Desit", F},
               {"Gas#Point", I},
               {"Gas#Unit", T},
               {"Gas#Enable", B},
               {"Gas#AutoCal", F},
               {"Gas#CalDate", D},
               {"Gas#Before", F},
               {"Gas#After", F}}),
        table("Alarm_Event", {{"RelNo", I}, {"GasNo", I}, {"GasName", T}, {"Alarm_Type", I}, {"Dates", D}}),
        table("Trouble_Event", {{"RelNo", I}, {"GasNo", I}, {"GasName", T}, {"Alarm_Type", I}, {"Dates", D}}),
        table("Power_Event", {{"RelNo", I}, {"LogCnt", L}, {"Dates", D}, {"Power_Type", B}}),
    };
}

QString createTableSql(const Table& t) {
    QStringList columns{QStringLiteral("SeqNo INTEGER CONSTRAINT SeqNoKey PRIMARY KEY")};
    for (const Column& c : t.columns) columns << c.name + QLatin1Char(' ') + sqlType(c.type);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, columns.join(QLatin1Char(',')));
}

// What the lookups search by: logs by kind, identity and date; detail rows by their owner and time;
// the latest calibration by identity.
const char* const kIndexes[] = {
    "CREATE INDEX IX_Log_head_Lookup ON Log_head (Types,SerialNo,StationID,UserID,Dates)",
    "CREATE INDEX IX_Log_head_Dates ON Log_head (Dates)",
    "CREATE INDEX IX_Interval_Data_RelNo ON Interval_Data (RelNo,Datetimes)",
    "CREATE INDEX IX_Interval_Event_RelNo ON Interval_Event (RelNo,Datetimes)",
    "CREATE INDEX IX_Alarm_Data_RelNo ON Alarm_Data (RelNo,Datetimes)",
    "CREATE INDEX IX_SnapShot_RelNo ON SnapShot (RelNo,Dates)",
    "CREATE INDEX IX_Bump_RelNo ON Bump (RelNo,Dates)",
    "CREATE INDEX IX_cHistory_RelNo ON cHistory (RelNo,Dates)",
    "CREATE INDEX IX_cLatestHist_Identity ON cLatestHist (SerialNo,StationID,UserID)",
    "CREATE INDEX IX_Alarm_Event_RelNo ON Alarm_Event (RelNo,Dates)",
    "CREATE INDEX IX_Trouble_Event_RelNo ON Trouble_Event (RelNo,Dates)",
    "CREATE INDEX IX_Power_Event_RelNo ON Power_Event (RelNo,Dates)",
};

void removeBuildFiles(const QString& building) {
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
}

void buildSchema(const QString& building) {
    platform::Database db = platform::Database::create(building);
    platform::Transaction tx = db.transaction();
    for (const Table& t : schema()) db.execute(createTableSql(t));
    for (const char* sql : kIndexes) db.execute(QString::fromLatin1(sql));
    tx.commit();
}

// The new database could not take its name: ~1 the new file, ~2 the system's cause.
constexpr int kNotPlacedText = 5951;

// Why the database at a path could not be made by this process: what a download that finds it missing
// tells, rather than that it is missing.
QHash<QString, QString>& notMade() {
    static QHash<QString, QString> causes;
    return causes;
}

void buildInPlace(const QString& path) {
    // Built aside and renamed into place: a file at the path is always complete, and a failed
    // build leaves nothing that a later start would take for a finished database.
    const QString building = path + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
    removeBuildFiles(building);
    try {
        buildSchema(building);
    } catch (...) {
        removeBuildFiles(building);
        throw;
    }
    // Never over whatever took the name meanwhile, nor copied through a link there.
    if (const int error = platform::renameNoReplace(building, path)) {
        removeBuildFiles(building);
        // Something put there meanwhile is not replaced; a database there is as good as ours.
        if (!QFileInfo::exists(path))
            throw platform::DatabaseError(
                LoadResText(kNotPlacedText, QFileInfo(building).fileName(), platform::errnoText(error))
                    .toStdString());
    }
    // The build's journal, cut to nothing by its commit, belongs to no file now.
    QFile::remove(building + QStringLiteral("-journal"));
    if (!platform::waitForFileExists(path))
        throw platform::DatabaseError("the new database does not show up: " + path.toStdString());
}

}  // namespace

void CreateLogDatabase(const QString& path) {
    if (QFileInfo::exists(path)) return;
    try {
        buildInPlace(path);
        notMade().remove(path);
    } catch (const std::exception& e) {
        notMade().insert(path, QString::fromUtf8(e.what()));
        throw;
    }
}

namespace {

// Texts of a database of another layout: ~1 the table; ~2 the column.
constexpr int kNoTableText = 5936;
constexpr int kNoColumnText = 5937;
// A database that does not read whole: ~1 what the check found.
constexpr int kNotWholeText = 5938;

// The first table or column of the layout the database lacks, as the user reads it.
std::optional<QString> layoutLack(platform::Database& db) {
    for (const Table& t : schema()) {
        QSet<QString> held;
        const platform::RecordSet rows =
            db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.name});
        for (int r = 0; r < rows.rowCount(); ++r)
            held.insert(rows.value(r, QStringLiteral("name")).toString().toLower());
        if (held.isEmpty()) return LoadResText(kNoTableText, t.name);
        if (!held.contains(QStringLiteral("seqno")))
            return LoadResText(kNoColumnText, t.name, QStringLiteral("SeqNo"));
        for (const Column& c : t.columns)
            if (!held.contains(c.name.toLower())) return LoadResText(kNoColumnText, t.name, c.name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<DatabaseUnusable> CheckLogDatabase(const QString& path,
                                                 const std::function<bool()>& keepWaiting) {
    const QFileInfo file(path);
    if (!file.exists()) return DatabaseUnusable{notMade().value(path, platform::errnoText(ENOENT))};
    if (file.isDir()) return DatabaseUnusable{platform::errnoText(EISDIR)};
    for (;;) {
        try {
            // No wait inside a statement: the waits are the caller's, between tries.
            platform::Database db = platform::Database::open(path, 0);
            const platform::RecordSet check = db.query(QStringLiteral("PRAGMA quick_check(1)"));
            const QString found = check.rowCount() == 1 ? check.value(0, 0).toString() : QString();
            if (found != QLatin1String("ok")) return DatabaseUnusable{LoadResText(kNotWholeText, found)};
            if (const std::optional<QString> lack = layoutLack(db)) return DatabaseUnusable{*lack};
            db.execute(QStringLiteral("BEGIN IMMEDIATE"));
            db.execute(QStringLiteral("ROLLBACK"));
            return std::nullopt;
        } catch (const platform::DatabaseError& e) {
            if (e.busy() && keepWaiting && keepWaiting()) continue;
            return DatabaseUnusable{QString::fromUtf8(e.what()), e.busy()};
        }
    }
}

void RemoveInterruptedBuilds(const QString& path) {
    const QFileInfo db(path);
    const QRegularExpression shape(QStringLiteral("^%1\\.[1-9][0-9]{0,9}\\.new(-journal)?$")
                                       .arg(QRegularExpression::escape(db.fileName())));
    const QDir folder = db.dir();
    for (const QString& name : folder.entryList({db.fileName() + QStringLiteral(".*.new*")}, QDir::Files))
        if (shape.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

}  // namespace modMain
