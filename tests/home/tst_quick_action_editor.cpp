/*
 * Drives the quick action editor the way a user does, through its header, chips, rows, buttons and
 * dialog, and compares what it shows with the list kept under "quick_actions" in Preferences. That
 * store is shared by the whole program, so it is emptied before each test, and a test that needs
 * its own actions stores them before it builds the editor. Where a change may arrive only after a
 * click has returned, the checks wait with the event loop running.
 */
#include "testkit/TestRegistry.h"
#include "core/Preferences.h"
#include "core/QuickActions.h"
#include "screens/home/QuickActionEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {
// Goes through the editor's own reader, so a text it can't read is left out of the result. A key
// that is not there counts as an empty list.
QStringList storedIds()
{
    QStringList ids;
    const auto texts = Preferences::instance().getStringList(QStringLiteral("quick_actions")).value_or(QStringList());
    for (const QuickAction &a : QuickActions::readForEditor(texts))
        ids << a.identity();
    return ids;
}

// Reads the labels from the row widgets, not from the list items, and so also checks that each row
// has its widget.
QStringList rowTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        QWidget *row = list->itemWidget(list->item(i));
        // Row names must follow the current order after a move. On a mismatch the message is
        // returned as the only entry, so the caller's comparison fails and prints it.
        if (!row || row->objectName() != QStringLiteral("selected_%1").arg(i))
            return {QStringLiteral("row %1 is not keyed by its position").arg(i)};
        texts << row->findChild<QLabel *>(QStringLiteral("text"))->text();
    }
    return texts;
}

// Replaces the whole stored list. Each label also gives the route, so "one" is stored with "/one".
void storeCustom(const QStringList &labels)
{
    QStringList texts;
    for (const QString &l : labels)
        texts << QuickActions::encode(QuickActions::custom(l, QStringLiteral("/") + l));
    Preferences::instance().setStringList(QStringLiteral("quick_actions"), texts);
}
}

class QuickActionEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferences::instance().clear(); }

    void opensCollapsedWithTheDefaults()
    {
        Translations t;
        t.load(QStringLiteral("en"));
        QuickActionEditor editor(t);
        editor.show();
        QVERIFY(!editor.isExpanded());
        editor.findChild<QToolButton *>(QStringLiteral("quickActionsHeader"))->click();
        QVERIFY(editor.isExpanded());
        // One chip for each of the 22 catalogue records. The first four are the defaults and start
        // out checked.
        QCOMPARE(editor.chips().size(), 22);
        for (int i = 0; i < 22; ++i)
            QCOMPARE(editor.chips().at(i)->isChecked(), i < 4);
        QCOMPARE(editor.chips().at(0)->text(), t.translate(QStringLiteral("home.quick_actions.invoice")));
        QCOMPARE(rowTexts(editor.selectedList()).size(), 4);
        // Nothing was stored beforehand, so opening the editor has itself written the four
        // defaults.
        QCOMPARE(storedIds().size(), 4);
    }

    void draggingTheFirstBelowTheThird()
    {
        storeCustom({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        // The braces matter: with round brackets this line would declare a function instead of an
        // editor.
        QuickActionEditor editor{Translations()};
        editor.setExpanded(true);
        editor.show();
        QListWidget *list = editor.selectedList();
        QCOMPARE(rowTexts(list), (QStringList{"one", "two", "three"}));
        // What a drop onto the end of the list does to the view's model.
        QVERIFY(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QTRY_COMPARE(storedIds(), (QStringList{"two", "three", "one"}));
        // The stored order alone is not enough: the row widgets have to be renamed to their new
        // positions too, which rowTexts checks.
        QTRY_COMPARE(rowTexts(list), (QStringList{"two", "three", "one"}));

        // The keyboard's way: Ctrl+Up on the last row.
        list->setCurrentRow(2);
        // Row 2 holds "one" after the drag and changes places with "three". The store is compared
        // without waiting, so it has to be written before the key event returns.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(storedIds(), (QStringList{"two", "one", "three"}));
    }

    void chipsAndRemoveButtonsChangeTheStoredList()
    {
        QuickActionEditor editor{Translations()};
        editor.setExpanded(true);
        editor.show();
        editor.chips().at(0)->click();  // deselect the invoice
        QTRY_VERIFY(!storedIds().contains(QStringLiteral("home.quick_actions.invoice")));
        QCOMPARE(storedIds().size(), 3);
        // The chip is fetched again on each try instead of being held in a pointer, so the check
        // also works if the editor rebuilds its chips.
        QTRY_VERIFY(!editor.chips().at(0)->isChecked());

        // A newly selected action goes to the end of the stored list, whatever its place among the
        // chips.
        editor.chips().at(5)->click();  // select products
        QTRY_COMPARE(storedIds().last(), QStringLiteral("home.quick_actions.products"));

        QListWidget *list = editor.selectedList();
        // With the invoice deselected, the quote is in row 0. Removing it takes the stored list
        // from four records back to three.
        list->itemWidget(list->item(0))->findChild<QToolButton *>(QStringLiteral("remove"))->click();
        QTRY_COMPARE(storedIds().size(), 3);
        QVERIFY(!storedIds().contains(QStringLiteral("home.quick_actions.quote")));

        editor.findChild<QPushButton *>(QStringLiteral("resetToDefault"))->click();
        QCOMPARE(storedIds(), (QStringList{"home.quick_actions.invoice", "home.quick_actions.quote",
                                           "home.quick_actions.customer", "home.quick_actions.appointment"}));
    }

    void markupInALabelIsShownAsWritten()
    {
        storeCustom({QStringLiteral("<b>Bold</b>")});
        QuickActionEditor editor{Translations()};
        editor.setExpanded(true);
        editor.show();
        QListWidget *list = editor.selectedList();
        auto *remove = list->itemWidget(list->item(0))->findChild<QToolButton *>(QStringLiteral("remove"));
        // What the tooltip shows: markup is rendered, plain text is shown as it is.
        QString shown = remove->toolTip();
        // A tooltip holding escaped markup is turned back into the text a user would read, so
        // either way of keeping the label literal passes. Markup that took effect would lose its
        // tags here and fail.
        if (Qt::mightBeRichText(shown)) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        QCOMPARE(shown, QStringLiteral("Remove <b>Bold</b>"));
        // The accessible name is compared as it is, so escape sequences meant for the tooltip must
        // not end up in it.
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove <b>Bold</b>"));
    }

    void customActionDialog()
    {
        QuickActionEditor editor{Translations()};
        editor.setExpanded(true);
        editor.show();
        editor.findChild<QPushButton *>(QStringLiteral("addCustom"))->click();
        AddCustomQuickActionDialog *dialog = nullptr;
        // The dialog is searched for again until it exists, since it may open only after the click
        // has returned. The assignment inside the check keeps the pointer that was found.
        QTRY_VERIFY((dialog = editor.findChild<AddCustomQuickActionDialog *>()));
        // A label of spaces counts as empty, while the padded route is valid. Only the label's
        // error may show, and the dialog has to stay open for another try.
        dialog->labelField()->setText(QStringLiteral("   "));
        dialog->routeField()->setText(QStringLiteral(" /accounting/banking "));
        dialog->addButton()->click();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("labelError"))->isVisible());
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("routeError"))->isVisible());

        dialog->labelField()->setText(QStringLiteral("  Banking "));
        dialog->addButton()->click();
        // The 22 catalogue chips plus the new one, which goes last and is selected straight away.
        QTRY_COMPARE(editor.chips().size(), 23);
        QVERIFY(editor.chips().last()->isChecked());
        QCOMPARE(editor.chips().last()->text(), QStringLiteral("Banking"));
        const QStringList texts = Preferences::instance().getStringList(QStringLiteral("quick_actions")).value();
        // The stored text holds both fields without their outer spaces. The icon 61713 is 0xF111,
        // the circle given to a custom action.
        QCOMPARE(texts.last(),
                 QStringLiteral("{\"custom_label\":\"Banking\",\"custom_route\":\"/accounting/banking\",\"icon\":61713}"));
    }
};
TARVEL_TEST(QuickActionEditorTest)

#include "tst_quick_action_editor.moc"
