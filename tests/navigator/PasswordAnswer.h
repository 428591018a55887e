#pragma once
// How a test answers the program password window that a deletion opens: the one copy shared by
// the Data page and Last Calibration page tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "navigator/frmPassword.h"

namespace navtest {

// Answers the next password window with the text (Continue pressed), or closes it when the text
// is empty; a refused text closes it too, as the user giving up.
inline void answerPassword(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* w = qobject_cast<frmPassword*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no password window";
            return;
        }
        if (text.isEmpty()) {
            w->close();
            return;
        }
        w->txtPass->setText(text);
        w->cmdPass[0]->click();
        if (w->isVisible()) w->close();  // refused: the user gives up
    });
}

}  // namespace navtest
