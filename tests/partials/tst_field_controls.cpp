// What a screen reader meets in and beside a form's fields: a field's icons are named buttons
// or no control at all, and a check box or radio button changed by a screen reader's "Toggle"
// reaches the page as a click does, while the page's own setting of it reaches no one.
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/MarkAfterText.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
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

    // "Reminder:" then its switch, in the reading order of either language, also after the
    // language changes under an open page.
    void aSwitchMarkedAfterItsTextStandsAfterItInEitherDirection()
    {
        QWidget page;
        page.resize(300, 40);
        auto *box = new QCheckBox(QStringLiteral("Reminder:"), &page);
        box->resize(300, 30);
        markAfterText(box);
        const auto markIsLeft = [box] {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            return mark.center().x() < text.center().x();
        };
        QCOMPARE(markIsLeft(), false);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const bool leftInArabic = markIsLeft();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(leftInArabic);
        QCOMPARE(markIsLeft(), false);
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
