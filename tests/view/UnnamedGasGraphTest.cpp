// A trend whose stored gas names are empty, opened on the Data View: every gas is drawn under its own
// name and scale in its own slot, on screen and on the printed page, an unnamed gas is not drawn, and
// the graph, print and export are offered as for any log read whole.
#include <QPushButton>

#include <algorithm>
#include <map>

#include "records/LogType.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/view/PdfText.h"
#include "tests/view/SeenEverywhereFixture.h"

namespace {

// What the graph holds in one slot after a fill.
struct Slot {
    QString name, format, caption;
    bool shown = false;
    int marks = 0;
    float minY = 0, maxY = 0;
    std::vector<float> values;
    friend bool operator==(const Slot&, const Slot&) = default;
    friend void PrintTo(const Slot& s, std::ostream* os) {
        *os << s.name.toStdString() << " (" << s.caption.toStdString() << ", " << s.format.toStdString()
            << (s.shown ? ", shown" : ", hidden") << ", " << s.marks << " marks, " << s.minY << " to "
            << s.maxY << ", " << s.values.size() << " values)";
    }
};

class UnnamedGasGraphTest : public SeenEverywhereFixture {
protected:
    void setName(int gas, const QString& name) const {
        platform::Database::open(modMain::DatabasePath)
            .execute(QStringLiteral("UPDATE Log_Head SET Gas%1Name = ? WHERE SeqNo = ?").arg(gas + 1),
                     {name, seqNo});
    }
    std::array<Slot, 4> graphSlots() const {
        const graph::uclVokGraph& g = *page->vokGraph;
        std::array<Slot, 4> out;
        for (int s = 0; s < 4; ++s) {
            Slot& slot = out[size_t(s)];
            slot.name = g.ValueName(s);
            slot.format = g.FormatY(s);
            slot.caption = page->chkBrowse[size_t(s)]->text();
            slot.shown = g.SampleVisible(s) && page->chkBrowse[size_t(s)]->isVisible();
            slot.marks = g.EventCount(s);
            slot.minY = g.MinY(s);
            slot.maxY = g.MaxY(s);
            for (int i = 0; i < g.SampleCount(); ++i) slot.values.push_back(g.valueY(s, i));
        }
        return out;
    }
    // Prints the graph on view into a PDF file and reads its series columns back.
    std::map<QString, QStringList> printedColumns(const QString& name) {
        const QString file = root + QStringLiteral("/%1-%2.pdf").arg(name).arg(++printed);
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page->cmdBrowse[0]->click();
        return pdfColumns(file);
    }
    int printed = 0;
};

TEST_F(UnnamedGasGraphTest, EachGasIsDrawnUnderItsOwnNameAndScaleOnScreenAndOnPaper) {
    const struct {
        const char* what;
        qint32 types;
        std::vector<int> unnamed;  // gas slots whose stored name is emptied
    } cases[] = {
        {"interval trend, gas 1 unnamed", records::kTypeInterval, {0}},
        {"interval trend, gas 2 unnamed", records::kTypeInterval, {1}},
        {"interval trend, gases 1 and 2 unnamed", records::kTypeInterval, {0, 1}},
        {"alarm trend, gas 1 unnamed", records::kTypeAlarmTrend, {0}},
    };
    page->optBrowse[1]->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.types);
        const std::array<Slot, 4> named = graphSlots();
        const std::map<QString, QStringList> namedColumns = printedColumns(QStringLiteral("named"));
        for (int s = 0; s < 4; ++s) {
            ASSERT_TRUE(named[size_t(s)].shown) << s;
            ASSERT_EQ(namedColumns.count(named[size_t(s)].name), 1u) << "a printed column of " << s;
        }

        for (int gas : c.unnamed) setName(gas, QString());
        dialogs.prompts.clear();
        open(c.types);
        EXPECT_EQ(dialogs.prompts, QStringList{}) << "the log is read whole";
        EXPECT_TRUE(page->optBrowse[1]->isEnabled() && page->optBrowse[1]->isChecked());
        EXPECT_TRUE(page->cmdBrowse[0]->isEnabled()) << "print offered";
        EXPECT_TRUE(page->cmdBrowse[2]->isEnabled()) << "export offered";

        // Each named gas in its own slot as with every name stored; an unnamed one keeps its slot,
        // not drawn, its box hidden.
        const std::array<Slot, 4> shown = graphSlots();
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            const bool unnamed = std::count(c.unnamed.begin(), c.unnamed.end(), s) > 0;
            if (unnamed) {
                EXPECT_EQ(shown[size_t(s)].name, QString());
                EXPECT_EQ(shown[size_t(s)].caption, "----(---)");
                EXPECT_FALSE(shown[size_t(s)].shown);
                EXPECT_EQ(shown[size_t(s)].marks, 0) << "no marks in the colour of no line";
            } else {
                EXPECT_EQ(shown[size_t(s)], named[size_t(s)]);
            }
        }

        // On paper each named gas heads the column of its own scale; an unnamed gas heads none.
        std::map<QString, QStringList> expected = namedColumns;
        for (int gas : c.unnamed) expected.erase(named[size_t(gas)].name);
        EXPECT_EQ(printedColumns(QStringLiteral("unnamed")), expected);

        for (int gas : c.unnamed) setName(gas, named[size_t(gas)].name);
    }
}

}  // namespace
