// A name typed without an extension gets the chosen file type's, as a save dialog adds it; every
// save through the dialogs' door follows the one rule, whoever supplies the dialog.
#include <gtest/gtest.h>

#include "platform/widgets/Dialogs.h"

namespace {

using platform::withChosenExtension;

const QString kExport =
    QStringLiteral("Comma csv (*.csv)|*.csv|Tab csv (*.csv)|*.csv|Text Comma (*.txt)|*.txt");

TEST(SaveExtension, TheChosenTypesExtensionIsAddedToANameWithoutOne) {
    struct Case {
        const char* path;
        QString filter;
        int entry;
        const char* expected;
    } cases[] = {
        {"/data/report", kExport, 1, "/data/report.csv"},
        {"/data/report", kExport, 3, "/data/report.txt"},
        {"/data/report.csv", kExport, 3, "/data/report.csv"},  // an extension typed stays
        {"/data/report.v2", kExport, 1, "/data/report.v2"},    // whatever it is
        {"/data.d/report", kExport, 2, "/data.d/report.csv"},  // a dot in a folder is none
        {"/data/report", QStringLiteral("PDF (*.pdf)|*.pdf"), 1, "/data/report.pdf"},
        {"/data/report", QStringLiteral("All files (*.*)|*.*|Comma (*.csv)|*.csv|"), 1, "/data/report"},
        {"/data/report", QStringLiteral("All files (*.*)|*.*|Comma (*.csv)|*.csv|"), 2, "/data/report.csv"},
        {"/data/report", kExport, 9, "/data/report"},  // no such entry
        {"/data/report", QStringLiteral("Bitmap bmp (*.bmp)|*.bmp| "), 1, "/data/report.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withChosenExtension(QString::fromUtf8(c.path), c.filter, c.entry),
                  QString::fromUtf8(c.expected))
            << c.path << " " << c.filter.toStdString() << " " << c.entry;
}

// The door adds it to what a supplied dialog answers, for the entry the person chose.
class Answering final : public platform::Dialogs {
public:
    Answering() { platform::setDialogs(this); }
    ~Answering() override { platform::setDialogs(nullptr); }
    int msgBox(const QString&, int, const QString&) override { return platform::vbYes; }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int* entry) override {
        *entry = chosen;
        return path;
    }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }
    QString path;
    int chosen = 1;
};

TEST(SaveExtension, EverySaveThroughTheDialogsFollowsIt) {
    Answering answering;
    answering.path = QStringLiteral("/data/trend");
    answering.chosen = 3;
    int entry = 1;
    EXPECT_EQ(platform::dialogs().saveFileName(QString(), kExport, QString(), &entry), "/data/trend.txt");
    EXPECT_EQ(entry, 3);
    answering.path.clear();  // Cancel stays Cancel
    EXPECT_TRUE(platform::dialogs().saveFileName(QString(), kExport, QString(), &entry).isEmpty());
}

}  // namespace
