// The selection filter of a tree node: which head rows each kind of node selects, with identities
// that hold quotes, blanks and the wildcard characters of SQL and of file patterns, and paths whose
// texts would run together.
#include "records/LogType.h"
#include "tests/navigator/DataPageFixture.h"

namespace {

using navtest::dashes;

class LogWhereTest : public navtest::DataPageFixture {
protected:
    void SetUp() override {
        DataPageFixture::SetUp();
        // Names tell the rows apart in the expectations.
        add("ab-it", records::kTypeInterval, "AB12", "ST1", "JOHN DOE", "06/15");
        add("ab-it-lower", records::kTypeInterval, "ab12", "ST1", "JOHN DOE",
            "06/15");  // the database ignores case
        add("ab-bar", records::kTypeBarHole, "AB12", "ST1", "JOHN DOE", "06/15");
        add("ab-alarm", records::kTypeAlarmTrend, "AB12", "ST2", "JOHN DOE", "07/15");
        add("ab-hist", records::kTypeHistory, "AB12", "ST1", "JOHN DOE", "-----");
        add("ab-bump", records::kTypeBump, "AB12", "ST1", "JOHN DOE", "-----");
        add("ab-snap", records::kTypeSnapShot, "AB12", "ST1", "JOHN", "06/15");
        add("ab-aev", records::kTypeAlarmEvents, "AB12", "ST1", "JOHN DOE", "-----");
        add("ab-tev", records::kTypeTroubleEvents, "AB12", "ST1", "JOHN DOE", "-----");
        add("ab-pev", records::kTypePowerEvents, "AB12", "ST1", "JOHN DOE", "-----");
        add("ab-sens", records::kTypeSensorHistory, "AB12", "ST1", "JOHN DOE", "-----");
        // Texts that run together: A + BC and AB + C.
        add("a-bc", records::kTypeInterval, "A", "S", "BC", "06/15");
        add("ab-c", records::kTypeInterval, "AB", "S", "C", "06/15");
        // Quotes and wildcards, and their look-alikes that a pattern would also match.
        add("quote", records::kTypeInterval, "O'Brien", "50%_*", "x_y", "06/15");
        add("quote-like", records::kTypeInterval, "O_Brien", "50%_*", "x_y", "06/15");
        add("pct-like", records::kTypeInterval, "O'Brien", "500_a", "xAy", "06/15");
        add("injection", records::kTypeInterval, "x' OR '1'='1", "ST1", "U", "06/15");
        add("no-serial", records::kTypeInterval, dashes(20), dashes(16), dashes(16), "06/15");
    }
    void add(const char* name, int types, const QString& serial, const QString& station, const QString& user,
             const QString& folder) {
        names[addHead(types, QString::fromUtf8(name), serial, station, user, folder)] = name;
    }

    // The key of the node reached from the root through the texts.
    QString keyAt(const QStringList& path) {
        QString key = QStringLiteral("0 #");
        for (const QString& text : path) key = childKey(key, text);
        return key;
    }
    std::set<std::string> selected(const QString& key) {
        const LogWhere where = control->MakeLogWhere(key);
        std::set<std::string> out;
        for (qint64 seq : seqNos(where.sql, where.params)) out.insert(names[seq]);
        return out;
    }

    std::map<qint64, std::string> names;
};

TEST_F(LogWhereTest, EachKindOfNodeSelectsExactlyTheRowsBelowIt) {
    struct Case {
        bool serial, station, user;
        QStringList path;
        std::set<std::string> rows;
    };
    const QString it = QStringLiteral("Interval Trend");
    const Case cases[] = {
        // Month folders and categories with no grouping.
        {false, false, false, {"07/15"}, {"ab-alarm"}},
        {false, false, false, {"07/15", "Alarm Trend"}, {"ab-alarm"}},
        {false, false, false, {"06/15", "BarHole"}, {"ab-bar"}},
        {false, false, false, {"06/15", "SnapShot"}, {"ab-snap"}},
        {false, false, false, {"-----", "Calibration History"}, {"ab-hist"}},
        {false, false, false, {"-----", "BumpTest"}, {"ab-bump"}},
        {false, false, false, {"-----", "Alarm Events"}, {"ab-aev"}},
        {false, false, false, {"-----", "Trouble Events"}, {"ab-tev"}},
        {false, false, false, {"-----", "Sensor Change History"}, {"ab-sens"}},
        // Serial number: the stored case does not split a group.
        {true,
         false,
         false,
         {"AB12"},
         {"ab-it", "ab-it-lower", "ab-bar", "ab-alarm", "ab-hist", "ab-bump", "ab-snap", "ab-aev", "ab-tev",
          "ab-pev", "ab-sens"}},
        {true, false, false, {dashes(20)}, {"no-serial"}},
        {true, false, false, {dashes(20), "06/15", it}, {"no-serial"}},
        // Station, user (with a blank) and all three.
        {false, true, false, {"ST2"}, {"ab-alarm"}},
        {false, false, true, {"JOHN"}, {"ab-snap"}},
        {true, true, true, {"AB12", "ST1", "JOHN DOE", "06/15", it}, {"ab-it", "ab-it-lower"}},
        {true, true, true, {"AB12", "ST1", "JOHN DOE", "06/15"}, {"ab-it", "ab-it-lower", "ab-bar"}},
        // Texts that run together stay apart.
        {true, false, true, {"A", "BC"}, {"a-bc"}},
        {true, false, true, {"AB", "C"}, {"ab-c"}},
        // Quotes and wildcards select exactly their own rows.
        {true, false, false, {"O'Brien"}, {"quote", "pct-like"}},
        {true, true, false, {"O'Brien", "50%_*"}, {"quote"}},
        {true, true, true, {"O_Brien", "50%_*", "x_y", "06/15", it}, {"quote-like"}},
        {true, false, false, {"x' OR '1'='1"}, {"injection"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(" / ").toStdString());
        setGrouping(c.serial, c.station, c.user);
        rebuild();
        EXPECT_EQ(selected(keyAt(c.path)), c.rows);
    }
    // The power-events category, shown under the model switch.
    modelSwitch = true;
    setGrouping(false, false, false);
    rebuild();
    EXPECT_EQ(selected(keyAt({"-----", "Power Events"})), std::set<std::string>{"ab-pev"});
}

TEST_F(LogWhereTest, RootAndUnknownKeysGiveNoCondition) {
    setGrouping(false, false, false);
    rebuild();
    for (const char* key : {"0 #", "57 G", "nothing S", "", "06/15 Z"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(control->MakeLogWhere(QString::fromUtf8(key)).isEmpty());
    }
}

TEST_F(LogWhereTest, PiecesRunFromTheNodeUpWithEveryValueBound) {
    setGrouping(true, true, false);
    rebuild();
    const QString key = keyAt({"AB12", "ST1", "06/15", "Interval Trend"});
    const LogWhere where = control->MakeLogWhere(key);
    EXPECT_EQ(where.sql, "Types=? And FolderID=? And StationID=? And SerialNo=?");
    ASSERT_EQ(where.params.size(), 4u);
    EXPECT_EQ(std::get<qint64>(where.params[0].value()), 1);
    EXPECT_EQ(std::get<QString>(where.params[1].value()), "06/15");
    EXPECT_EQ(std::get<QString>(where.params[2].value()), "ST1");
    EXPECT_EQ(std::get<QString>(where.params[3].value()), "AB12");
    // A first-level node is one piece.
    setGrouping(false, false, false);
    rebuild();
    EXPECT_EQ(control->MakeLogWhere(keyAt({"06/15"})).sql, "FolderID=?");
}

}  // namespace
