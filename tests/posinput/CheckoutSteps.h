#pragma once
// What a cashier does on the checkout pages, for the tests that drive them: press a control by
// its name (it must be there and enabled) and read what a label shows.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace postest {

inline void press(QWidget *page, const char *name)
{
    auto *b = page->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

inline QString shown(QWidget *page, const char *name)
{
    auto *label = page->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
}

} // namespace postest
