#pragma once
// One snapshot: a single reading of the instrument's gas channels taken at one moment, a value and a
// status byte per gas under the common log header. Stored as one Log_Head row of kind 11 and one
// SnapShot row, unless a snapshot of the same moment and identity is stored already.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

#include "core/IGasListInfo.h"
#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "records/LogHeader.h"
#include "records/UnstoredLogs.h"

class clsInstrument;

namespace platform {
class Database;
}

class clsSnapShot : public IGasListInfo {
public:
    static constexpr int kReadingSlots = 6;  // gas slots 0..5; parsing and loading fill 0..4
    static constexpr int kBlocks = 2;        // reading blocks 0 and 1; only block 0 is used
    static constexpr float kNoStatus = 255;  // the instrument's status byte of "no status"

    // A new snapshot is cleared (ClearDatas).
    clsSnapShot();

    // Key empty, SeqNo 0, header and gas slots 0..4 cleared, Duplicate and Error false, the readings
    // of block 0 (slots 0..4) back to no data (-101, status FFh), and a fresh copy of the program's
    // database path. LogNo, Instrument, BaseDate, gas slot 5 and reading block 1 keep their values.
    void ClearDatas();

    // Header field by number with Last (3); Null for 10 and any number outside 0..17. The setter ignores
    // 3, 10 and other numbers.
    QVariant GasBaseInfo(int field) const;
    void setGasBaseInfo(int field, const QVariant& value);
    // Gas record of slot 0..4: Empty outside, Null for a field outside 0..15.
    QVariant GasListInfo(int gasIndex, int field) const override;
    void setGasListInfo(int gasIndex, int field, const QVariant& value);

    // Reading value of slot 0..5 in block 0, and status of slot 0..5 in block 0..1, as singles. Any
    // other index throws std::out_of_range.
    QVariant GasValue(int gas) const;
    void setGasValue(int gas, float value);
    QVariant GasEvent(int gas, int block) const;
    void setGasEvent(int gas, int block, float value);
    // The SnapShot row number the block was loaded from (0 when not loaded).
    platform::SeqNumber DetailSeqNo(int block) const;

    std::shared_ptr<clsInstrument> Instrument() const { return m_instrument; }
    void setInstrument(std::shared_ptr<clsInstrument> instrument) { m_instrument = std::move(instrument); }
    bool Duplicate() const { return m_duplicate; }
    void setDuplicate(bool value) { m_duplicate = value; }
    bool Error() const { return m_error; }
    void setError(bool value) { m_error = value; }
    QString Key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    platform::SeqNumber SeqNo() const { return m_seqNo; }
    void setSeqNo(platform::SeqNumber value) { m_seqNo = value; }
    platform::OleDate BaseDate() const { return m_baseDate; }
    void setBaseDate(platform::OleDate value) { m_baseDate = value; }

    // Stores the snapshot: a Log_Head row of kind 11 and its SnapShot row, in one transaction; nothing
    // when Error is set or a snapshot of the same moment and identity is stored. Errors
    // (platform::DatabaseError; std::logic_error without an Instrument) reach the caller with nothing
    // of this snapshot stored.
    void Update();
    // The store of Update inside a transaction the caller holds open on db (an import storing many
    // snapshots at once). Throws as Update does; the caller undoes this snapshot's rows.
    void StoreInto(platform::Database& db);
    // Fills the header and gas table from the Log_Head row numbered SeqNo and the readings of block 0
    // from its SnapShot row. Nothing happens without a database file; a missing row leaves its fields
    // as they were. Database errors reach the caller.
    void ReLoad();
    // True when the last load met a stored gas state that no 16-bit code holds (modGasCommon::StoredCode);
    // the reading keeps it, and it shows as damaged. ClearDatas clears it.
    bool StatesDamaged() const { return m_statesDamaged; }

    // Reads the page's header at pos and leaves pos just past it. Throws modBinaryDump::DumpRangeError
    // when the header does not fit in the page.
    bool SetHeader(const QByteArray& page, int& pos);
    // Reads the five value words and status bytes at pos into block 0 and moves pos on by 17. A gas the
    // header has no block for reads -101. Throws modBinaryDump::DumpRangeError when they leave the page.
    bool SetData(const QByteArray& page, int& pos);
    // True when the readings at pos hold, for a gas the header has no block for, a word neither a marker
    // nor 0: a value no decimals scale (the scan ends there as an error). The instrument reads only the
    // gases its header lists, so such a reading is damage: a gas tag of the header or the word changed
    // on the line. Throws modBinaryDump::DumpRangeError when the readings leave the page.
    bool ReadingOfUnlistedGas(const QByteArray& page, int pos) const;
    // What of the page's gases is not as the instrument writes it, or nullptr: a gas block of the
    // header at the page's start (records::HeaderGasDamage), or a reading of a gas the header has no
    // block for (ReadingOfUnlistedGas; the readings at pos). Either reads a gas under another's slot,
    // or with a scale or unit it never had.
    const char* GasDamage(const QByteArray& page, int pos) const;

    const records::LogHeader& Header() const { return m_header; }
    // This log, listed as not stored for why, at its place in the image (-1: unknown).
    records::UnstoredLog AsUnstored(records::UnstoredWhy why, qint64 place) const;
    QString DatabaseFile() const { return m_databasePath; }

private:
    struct ReadingBlock {
        platform::SeqNumber SeqNo = 0;
        std::array<float, kReadingSlots> Value{};
        std::array<float, kReadingSlots> Status{};
    };

    static void checkSlot(int gas, int block);
    void SaveToDatabase();
    bool CheckDuplicate(platform::Database& db) const;
    void insertDetailRow(platform::Database& db, platform::SeqNumber relNo) const;

    QString m_key;
    platform::SeqNumber m_seqNo = 0;
    std::shared_ptr<clsInstrument> m_instrument;
    bool m_duplicate = false;
    bool m_error = false;
    bool m_statesDamaged = false;
    platform::OleDate m_baseDate = 0.0;
    records::LogHeader m_header;
    std::array<ReadingBlock, kBlocks> m_blocks{};
    QString m_databasePath;
};
