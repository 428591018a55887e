#pragma once
// A Dialogs that answers from a script and records what was asked: for tests of the windows.

#include <QStringList>

#include <deque>

#include "platform/widgets/Dialogs.h"

namespace platform {

class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }

    std::deque<int> msgBoxAnswers;  // an empty queue answers OK or the default of the buttons
    std::deque<QString> fileAnswers;
    std::deque<int> filterAnswers;
    QStringList prompts;  // every message-box text, in order
    QStringList titles;

    int msgBox(const QString& prompt, int style, const QString& title) override {
        prompts << prompt;
        titles << title;
        if (!msgBoxAnswers.empty()) {
            const int a = msgBoxAnswers.front();
            msgBoxAnswers.pop_front();
            return a;
        }
        switch (style & 0x7) {
            case vbYesNo:
            case vbYesNoCancel:
                return (style & vbDefaultButton2) ? vbNo : vbYes;
            default:
                return vbOK;
        }
    }
    QString openFileName(const QString&, const QString&, const QString&, int* index) override {
        return next(index);
    }
    QString saveFileName(const QString&, const QString&, const QString&, int* index) override {
        return next(index);
    }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

private:
    QString next(int* index) {
        if (fileAnswers.empty()) return QString();
        const QString f = fileAnswers.front();
        fileAnswers.pop_front();
        if (index && !filterAnswers.empty()) {
            *index = filterAnswers.front();
            filterAnswers.pop_front();
        }
        return f;
    }
};

}  // namespace platform
