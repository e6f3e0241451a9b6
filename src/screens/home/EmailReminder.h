#pragma once
// The reminder to confirm the e-mail address, with its dismiss and send buttons.
#include <QFrame>

class Translations;

class EmailReminder : public QFrame {
    Q_OBJECT
public:
    explicit EmailReminder(const Translations &translations, QWidget *parent = nullptr);

signals:
    void dismissRequested();
    void sendRequested();
};
