// The display widget's tests: the facade over the recording stand-in of the
// library, and a helper that answers the next modal question box.
#pragma once

#include "operations/OperationsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

// Clicks the button with `text` of the next modal dialog once it is open.
inline void answerNextQuestion(const QString &text, bool *asked)
{
    QTimer::singleShot(0, [text, asked] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            answerNextQuestion(text, asked);
            return;
        }
        *asked = true;
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        dialog->close();
    });
}
