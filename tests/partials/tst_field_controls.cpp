// What a screen reader meets in and beside a form's fields: a field's icons are named buttons
// or no control at all, and a check box or radio button changed by a screen reader's "Toggle"
// reaches the page as a click does, while the page's own setting of it reaches no one.
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/FieldIcons.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>

namespace {
QIcon square()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGray);
    return QIcon(pixmap);
}

QStringList childNames(QWidget *widget)
{
    QStringList names;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    return names;
}
} // namespace

class FieldControlsTest : public QObject {
    Q_OBJECT
private slots:
    void aFieldsIconsAreNamedButtonsOrNoControl()
    {
        QLineEdit field;
        decorateField(&field, square());
        decorateField(&field, square(), QLineEdit::TrailingPosition);
        QCOMPARE(childNames(&field), QStringList());
        // The text keeps clear of the drawn icons, as of icons of Qt's own.
        QVERIFY(field.textMargins().left() > 16 && field.textMargins().right() > 16);
        decorateField(&field, square());  // a new icon, in the same place
        QCOMPARE(field.textMargins().left(), field.textMargins().right());

        QLineEdit date;
        QAction *pick = fieldButton(&date, square(), QLineEdit::TrailingPosition, QStringLiteral("Pick a date"));
        clearableField(&date);
        date.setText(QStringLiteral("2024-05-01"));
        QCOMPARE(childNames(&date), (QStringList{QStringLiteral("Pick a date"), QStringLiteral("Clear")}));
        QCOMPARE(pick->toolTip(), QStringLiteral("Pick a date"));
    }

    void aScreenReadersToggleReachesThePageAndTheProgramsOwnSettingDoesNot()
    {
        QWidget page;
        auto *box = new QCheckBox(QStringLiteral("Dark mode"), &page);
        QList<bool> heard;
        onToggled(box, &page, [&heard](bool on) { heard << on; });
        setCheckedQuietly(box, true);
        QVERIFY(box->isChecked());
        QVERIFY(heard.isEmpty());
        QVERIFY(testkit::toggleAccessibly(box));
        box->click();
        QCOMPARE(heard, (QList<bool>{false, true}));
    }

    void choosingARadioButtonQuietlyLeavesTheOtherQuietToo()
    {
        QWidget page;
        auto *business = new QRadioButton(QStringLiteral("Business"), &page);
        auto *individual = new QRadioButton(QStringLiteral("Individual"), &page);
        auto *group = new QButtonGroup(&page);
        group->addButton(business);
        group->addButton(individual);
        QStringList heard;
        onToggled(business, &page, [&heard](bool on) { heard << (on ? QStringLiteral("business on") : QStringLiteral("business off")); });
        onToggled(individual, &page, [&heard](bool on) { heard << (on ? QStringLiteral("individual on") : QStringLiteral("individual off")); });
        setCheckedQuietly(business, true);
        setCheckedQuietly(individual, true);  // unchecks the other in passing
        QVERIFY(heard.isEmpty());
        QVERIFY(testkit::toggleAccessibly(business));
        QCOMPARE(heard, (QStringList{QStringLiteral("individual off"), QStringLiteral("business on")}));
    }
};
TARVEL_TEST(FieldControlsTest)

#include "tst_field_controls.moc"
