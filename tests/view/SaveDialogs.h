#pragma once
// The dialogs an Export meets, scripted: the save dialog answers with a path and a file-type entry,
// every message box with one answer; what they were shown is kept for the tests to read.

#include <QStringList>

#include "platform/widgets/Dialogs.h"

class SaveDialogs : public platform::Dialogs {
public:
    SaveDialogs() { platform::setDialogs(this); }
    ~SaveDialogs() override { platform::setDialogs(nullptr); }
    SaveDialogs(const SaveDialogs&) = delete;
    SaveDialogs& operator=(const SaveDialogs&) = delete;

    int msgBox(const QString& prompt, int, const QString&) override {
        prompts << prompt;
        return answer;
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString& f, const QString& i, int* index) override {
        filter = f;
        initial = i;
        filters << f;
        proposed << i;
        openedOn = *index;
        *index = entry;
        return path;
    }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    // The answers.
    QString path;
    int entry = 1;
    int answer = platform::vbYes;
    // What the save dialog was given the last time and every time, and the prompts of the messages.
    QString filter, initial;
    QStringList filters, proposed;
    int openedOn = 0;
    QStringList prompts;
};
