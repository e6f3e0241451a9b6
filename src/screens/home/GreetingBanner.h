#pragma once
// The greeting at the top of the dashboard, on the primary colour.
#include <QFrame>

class QLabel;
class Translations;

class GreetingBanner : public QFrame {
public:
    explicit GreetingBanner(const Translations &translations, QWidget *parent = nullptr);
    void setFirstName(const QString &name);

private:
    QLabel *m_firstName = nullptr;
};
