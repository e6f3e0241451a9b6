#pragma once
// The dialog that a running coroutine opened and is waiting on.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

namespace testkit {

// Waits for a visible top-level dialog of the type; a dialog that never opens ends the test run.
template <typename Dialog>
Dialog *openDialog()
{
    Dialog *found = nullptr;
    const bool opened = QTest::qWaitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    if (!opened || !found)
        qFatal("the awaited dialog never opened");
    return found;
}

// A button's text as it shows: "&&" is an ampersand, a lone "&" marks the next letter as a
// shortcut and is not shown.
inline QString shownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Presses the button of the message box that shows this text, as a user would; false when the
// box has no such button.
inline bool pressButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (shownText(b->text()) == text) {
            b->click();
            return true;
        }
    return false;
}

} // namespace testkit
