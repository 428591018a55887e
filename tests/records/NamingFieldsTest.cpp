// A field that names a gas, a scale, a verdict or an entry's kind takes only what the instrument
// writes. Every value of each such field of a snapshot, a calibration-history and bump-test page, an
// alarm-trend header and an event page is imported as the download imports it (read, then stored in a
// real database): a value the instrument writes is stored as it always was, with nothing named; any
// other is named at its page or block (the erase held), its log is not stored, and every other log is
// stored as the sound memory stores it.
//
// The fields: each gas block's tag (the values that are gas tags; any other value ends the list of
// blocks, which moves every field after it, and must be named) and its decimals-and-unit byte; a
// history entry's lead, a bump test's result byte, the end mark and the mark pair before it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

#include "core/modBinaryDump.h"
#include "core/modMainDatabase.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/LogHeader.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsSnapShots.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

using Content = std::map<QString, QStringList>;

// What an import left: what it named, and the database.
struct Imported {
    QString failLine;
    Content content;
};

// The rows that match the pattern, or all the others.
Content rowsMatching(const Content& content, const QString& pattern, bool matching) {
    const QRegularExpression re(pattern);
    Content out;
    for (const auto& [table, rows] : content) {
        QStringList kept;
        for (const QString& row : rows)
            if (re.match(row).hasMatch() == matching) kept << row;
        out[table] = kept;
    }
    return out;
}

int rowsIn(const Content& content) {
    int n = 0;
    for (const auto& [table, rows] : content) n += int(rows.size());
    return n;
}

// What one value of a field should give.
struct Expected {
    bool written = true;         // stored, nothing named
    const char* what = nullptr;  // named: the exact damage, or nullptr for any
    QString column;              // written: a column the damaged log's rows hold ("Gas1Point=2")
};

// One field: the byte at `address` and what each value gives.
struct Field {
    QString name;
    qint32 address;
    std::function<Expected(quint8)> expect;
};

// The gas tags of a reader (snapshot headers also take 32h-37h).
int slotOfTag(quint8 tag, bool snapshot) {
    return bd::GasSlotOfTag(tag, snapshot);
}

// The tag of block k (slot k) of a four-gas header whose tags are `tagBase` + slot changed to
// `value`: the sixth slot, which no gas channel fills, is named; a slot another block lists is named;
// a tag of the other sampling mode than the others' (02h-07h against 42h-47h) is named; its own slot
// in another family is written; the empty fifth slot is written unless the log holds a reading or
// entry of the slot it leaves (`usedSlots`), which is then of a gas the header does not list; a byte
// that is no tag ends the list and is named.
Expected tagExpected(quint8 value, int k, bool snapshot, quint8 tagBase, const std::vector<int>& usedSlots,
                     const char* unlisted) {
    const int slot = slotOfTag(value, snapshot);
    if (slot < 0) return {false, nullptr, {}};
    if (slot == 5) return {false, records::kGasSlotNoChannel, {}};
    if (slot != k && slot < 4) return {false, records::kGasTagListedTwice, {}};
    const int mode = bd::SamplingOfTag(value), others = bd::SamplingOfTag(tagBase);
    if (mode >= 0 && others >= 0 && mode != others) return {false, records::kSamplingModesMixed, {}};
    if (slot == k) return {true, nullptr, {}};
    if (std::find(usedSlots.begin(), usedSlots.end(), k) != usedSlots.end()) return {false, unlisted, {}};
    return {true, nullptr, QStringLiteral("Gas%1Enable=0").arg(k + 1)};
}

// A block's decimals-and-unit byte: decimals 0 to 4 and units 0 to 3 are written.
Expected pointUnitExpected(quint8 value, int k) {
    const int point = value & 0x0F, unit = value >> 4;
    if (point > 4) return {false, records::kDecimalsNeverWritten, {}};
    if (unit > 3) return {false, records::kUnitCodeNeverWritten, {}};
    return {true, nullptr, QStringLiteral("Gas%1Point=%2").arg(k + 1).arg(point)};
}

qint32 tagAddress(qint32 header, int k) {
    return header + bd::kHeaderGasOffset + k * bd::kGasBlockSize;
}

class NamingFieldsTest : public RecordsDbTest {
protected:
    NamingFieldsTest() : RecordsDbTest(platform::makeDate(2025, 2, 3, 4, 5, 6)) {}

    void SetUp() override {
        RecordsDbTest::SetUp();
        // Thousands of imports: in memory where the system offers it.
        const bool memory = QFileInfo(QStringLiteral("/dev/shm")).isWritable() && m_memory.isValid();
        const QString at = memory ? m_memory.path() : root;
        imagePath = at + "/ZD4410.DAT";
        m_empty = at + "/empty.db";
        modMain::DatabasePath = at + "/ZD4410.db";
        modMain::DataFolder = at + "/Data";
        modMain::CreateLogDatabase(m_empty);
    }

    // One import of a region's logs from these image bytes into an empty database, as the download
    // runs it.
    template <class Collection>
    Imported import(const QByteArray& bytes, const std::function<void(Collection&)>& store) {
        image.image() = bytes;
        saveImage();
        QFile::remove(modMain::DatabasePath);
        EXPECT_TRUE(QFile::copy(m_empty, modMain::DatabasePath));
        QDir(modMain::DataFolder).removeRecursively();
        QDir().mkpath(modMain::DataFolder);
        Collection logs;
        logs.setInstruments(instrument);
        logs.ReadBinaryLog(imagePath);
        store(logs);
        return {logs.FailLine(), databaseContent(modMain::DatabasePath)};
    }

    // Every value of every field. `place` begins the line that names the damaged log ("Snapshot page
    // 30000h"), whose bytes are the `size` bytes at `logAt`; `rows` matches its rows.
    template <class Collection>
    void sweep(const QByteArray& sound, const std::vector<Field>& fields, const QString& place, qint32 logAt,
               qint32 size, const QString& rows, const std::function<void(Collection&)>& store) {
        const Imported reference = import <Collection>(sound, store);
        ASSERT_TRUE(reference.failLine.isEmpty()) << reference.failLine.toStdString();
        const Content others = rowsMatching(reference.content, rows, false);
        ASSERT_GT(rowsIn(rowsMatching(reference.content, rows, true)), 0) << "the damaged log stores rows";
        ASSERT_GT(rowsIn(others), 0) << "another log stores rows";
        // Named, the damaged log is stored as if the memory did not hold it.
        QByteArray withoutLog = sound;
        withoutLog.replace(logAt, size, QByteArray(size, char(0xFF)));
        const Content unstored = import <Collection>(withoutLog, store).content;
        int written = 0, named = 0;
        for (const Field& f : fields) {
            const quint8 was = quint8(sound[f.address]);
            ASSERT_TRUE(f.expect(was).written) << f.name.toStdString() << ": the sound value";
            for (int v = 0; v < 256; ++v) {
                if (v == was) continue;
                SCOPED_TRACE(f.name.toStdString() + " " + QString::number(v, 16).toStdString() + "h");
                QByteArray bytes = sound;
                bytes[f.address] = char(v);
                const Imported got = import <Collection>(bytes, store);
                const Expected e = f.expect(quint8(v));
                if (e.written) {
                    ++written;
                    EXPECT_TRUE(got.failLine.isEmpty()) << got.failLine.toStdString();
                    // The other logs as the sound memory stores them, the damaged one stored.
                    const Content other = rowsMatching(got.content, rows, false);
                    EXPECT_TRUE(other == others) << difference(others, other);
                    const Content own = rowsMatching(got.content, rows, true);
                    EXPECT_GT(rowsIn(own), 0);
                    if (!e.column.isEmpty())
                        EXPECT_GT(rowsIn(rowsMatching(own, e.column + QStringLiteral("(\\||$)"), true)), 0)
                            << e.column.toStdString() << "\n"
                            << difference(own, {});
                } else {
                    ++named;
                    EXPECT_TRUE(records::NamesDamage(got.failLine));
                    EXPECT_TRUE(got.failLine.startsWith(place + ": ")) << got.failLine.toStdString();
                    if (e.what) {
                        EXPECT_EQ(got.failLine, place + ": " + e.what);
                        // Nothing of the damaged log stored, nothing else changed.
                        EXPECT_TRUE(got.content == unstored) << difference(unstored, got.content);
                    }
                }
            }
        }
        std::printf("%s: %d values written and stored, %d named\n", place.toUtf8().constData(), written,
                    named);
        EXPECT_GT(named, 0);
    }

    QTemporaryDir m_memory{QStringLiteral("/dev/shm/zd-naming-fields-XXXXXX")};
    QString m_empty;
};

}  // namespace

// The four gas blocks of the header at `header`: each tag and each decimals-and-unit byte.
std::vector<Field> gasBlockFields(qint32 header, bool snapshot, quint8 tagBase,
                                  const std::vector<int>& usedSlots, const char* unlisted) {
    std::vector<Field> out;
    for (int k = 0; k < 4; ++k) {
        const qint32 tag = tagAddress(header, k);
        out.push_back({QStringLiteral("gas %1's tag").arg(k), tag,
                       [=](quint8 v) { return tagExpected(v, k, snapshot, tagBase, usedSlots, unlisted); }});
        out.push_back({QStringLiteral("gas %1's decimals and unit").arg(k), tag + 15,
                       [=](quint8 v) { return pointUnitExpected(v, k); }});
    }
    return out;
}

TEST_F(NamingFieldsTest, SnapshotGasBlocks) {
    // The first snapshot reads all four gases.
    sweep<clsSnapShots>(
        everykind::image(),
        gasBlockFields(bd::kSnapshotStart, true, 0x32, {0, 1, 2, 3}, records::kReadingOfUnlistedGas),
        QStringLiteral("Snapshot page 30000h"), bd::kSnapshotStart, bd::kPageSize,
        QStringLiteral("2024-05-01 10:00:00"), [this](clsSnapShots& logs) {
            records::StoreEachLog(logs, instrument,
                                  [](clsSnapShot& l, platform::Database& db) { l.StoreInto(db); });
        });
}

// The history region of everykind's image: a calibration page (CH4 and O2), a bump-test page (CH4
// pass, O2 fail), and a page with no entry whose end mark has a mark pair before it.
QByteArray historyImage() {
    MemoryImageBuilder b;
    b.image() = everykind::image();
    HistoryLog empty = everykind::historyPage(2, false);
    empty.entries.clear();
    b.placeHistoryPage(2, empty);
    const int stream = empty.header.size() + 2;
    b.put(bd::kHistoryStart + 2 * bd::kPageSize + stream, QByteArray::fromHex("EEEEFF"));
    return b.image();
}

void storeHistory(clsHistorys& logs, const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreEachLog(logs, instrument,
                          [](clsHistory& l, platform::Database& db) { l.HistoryStoreInto(db); });
}

// An entry's lead changed to `value`: an entry of the page's kind of a gas the header lists is written,
// unless it is the other entry's gas (two entries of one gas, as the instrument never writes: one
// calibration under another gas's name); a bump test (70h-75h) on a calibration page or the reverse
// mixes the kinds or reads the next byte as a result, and anything else starts no entry: named.
Expected leadExpected(quint8 value, bool bumpPage, int otherEntrysGas) {
    const int kindBase = bumpPage ? 0x70 : 0x60;
    if (value == kindBase + otherEntrysGas) return {false, records::kEntryGasTwice, {}};
    if (value >= kindBase && value < kindBase + 4) return {true, nullptr, {}};
    return {false, nullptr, {}};
}

TEST_F(NamingFieldsTest, HistoryHeadersAndEntries) {
    const QByteArray sound = historyImage();
    const int stream = everykind::historyPage(0, false).header.size() + 2;
    const auto store = [this](clsHistorys& logs) { storeHistory(logs, instrument); };
    auto page = [](int n) { return bd::kHistoryStart + n * bd::kPageSize; };

    SCOPED_TRACE("the calibration page");
    std::vector<Field> calibration =
        gasBlockFields(page(0), false, 0x02, {0, 1}, records::kEntryListNotWellFormed);
    calibration.push_back(
        {"the first entry's lead", page(0) + stream, [](quint8 v) { return leadExpected(v, false, 1); }});
    calibration.push_back({"the second entry's lead", page(0) + stream + 5,
                           [](quint8 v) { return leadExpected(v, false, 0); }});
    // Any other byte at the end mark starts an entry of the erased bytes after it, or none.
    calibration.push_back(
        {"the end mark", page(0) + stream + 10, [](quint8 v) {
             return Expected{v == 0xFF, v == 0xFF ? nullptr : records::kEntryListNotWellFormed, {}};
         }});
    sweep<clsHistorys>(sound, calibration, QStringLiteral("Calibration History page 70000h"), page(0),
                       bd::kPageSize, QStringLiteral("Types=3|2024-04-01 09:00:00"), store);
}

TEST_F(NamingFieldsTest, BumpTestEntries) {
    const QByteArray sound = historyImage();
    const int stream = everykind::historyPage(1, true).header.size() + 2;
    const qint32 page = bd::kHistoryStart + bd::kPageSize;
    // A result of 00h (fail) or 01h (pass) is stored as Judge 1 or 2; any other is named.
    auto result = [](int gas) {
        return [gas](quint8 v) {
            if (v <= 1)
                return Expected{true, nullptr, QStringLiteral("Gas%1Judge=%2").arg(gas + 1).arg(v + 1)};
            return Expected{false, records::kBumpResultNeverWritten, {}};
        };
    };
    const std::vector<Field> fields{
        {"the first entry's lead", page + stream, [](quint8 v) { return leadExpected(v, true, 1); }},
        {"the first entry's result", page + stream + 5, result(0)},
        {"the second entry's lead", page + stream + 6, [](quint8 v) { return leadExpected(v, true, 0); }},
        {"the second entry's result", page + stream + 11, result(1)},
    };
    sweep<clsHistorys>(sound, fields, QStringLiteral("Calibration History page 70100h"), page, bd::kPageSize,
                       QStringLiteral("Types=10|2024-04-02 09:00:00"),
                       [this](clsHistorys& logs) { storeHistory(logs, instrument); });
}

// The page without entries: its mark pair's first byte read as an entry's lead makes the end mark and
// the erased rest its readings, or leaves a lone mark byte: never a calibration or a bump test.
TEST_F(NamingFieldsTest, AnEmptyHistoryPagesMarkPair) {
    const QByteArray sound = historyImage();
    const int stream = everykind::historyPage(2, false).header.size() + 2;
    const qint32 page = bd::kHistoryStart + 2 * bd::kPageSize;
    const std::vector<Field> fields{
        {"the mark pair's first byte", page + stream,
         [](quint8 v) {
             return Expected{v == 0xEE, v == 0xEE ? nullptr : records::kEntryListNotWellFormed, {}};
         }},
        {"the mark pair's second byte", page + stream + 1,
         [](quint8 v) {
             return Expected{v == 0xEE, v == 0xEE ? nullptr : records::kEntryListNotWellFormed, {}};
         }},
    };
    sweep<clsHistorys>(sound, fields, QStringLiteral("Calibration History page 70200h"), page, bd::kPageSize,
                       QStringLiteral("Types=3|2024-04-03 09:00:00"),
                       [this](clsHistorys& logs) { storeHistory(logs, instrument); });
}

// An alarm trend's decimals and units (its tags: AlarmTrendGasTagTest).
TEST_F(NamingFieldsTest, AlarmTrendDecimalsAndUnits) {
    std::vector<Field> fields;
    for (int k = 0; k < 4; ++k)
        fields.push_back({QStringLiteral("gas %1's decimals and unit").arg(k),
                          tagAddress(bd::kAlarmTrendStart, k) + 15,
                          [k](quint8 v) { return pointUnitExpected(v, k); }});
    sweep<clsAlarms>(everykind::image(), fields, QStringLiteral("Alarm Trend block 10000h"),
                     bd::kAlarmTrendStart, bd::kAlarmBlockSize, QStringLiteral("2024-06-01 12:00:00"),
                     [this](clsAlarms& logs) {
                         records::StoreEachLog(logs, instrument,
                                               [](clsAlarm& l, platform::Database& db) { l.StoreInto(db); });
                     });
}

// An event page's header: its events are captioned with their gas's name, scale and unit.
TEST_F(NamingFieldsTest, AlarmEventGasBlocks) {
    // An event's gas byte is taken as it comes: a gas the header does not list is no damage.
    sweep<clsAlarmEvents>(everykind::image(), gasBlockFields(bd::kAlarmEventStart, false, 0x02, {}, nullptr),
                          QStringLiteral("Alarm Event page 50000h"), bd::kAlarmEventStart, bd::kPageSize,
                          QStringLiteral("Types=5|2024-03-01 08:00:00"),
                          [this](clsAlarmEvents& logs) { logs.UpdateAll(instrument); });
}
