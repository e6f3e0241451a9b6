/*
 * Exercises a dropdown with a search box: opening it, filtering after a pause in typing, choosing
 * by keyboard or mouse, and showing a caller-built control when nothing matches. Fixture places
 * the dropdown on a shown window and records what its two callbacks receive, so a test can check
 * both what is displayed and how often a choice was reported. Filtering runs on a delay, so tests
 * shorten it and poll for the result instead of reading the list at once.
 */
#include "testkit/TestRegistry.h"
#include "screens/partials/SearchableDropdown.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Two of the texts start with "Fr" and one does not, so a search for "FR" has to drop exactly one
// entry.
const QList<DropdownEntry> Categories{
    {QStringLiteral("c1"), QStringLiteral("Drinks")},
    {QStringLiteral("c2"), QStringLiteral("Fresh food")},
    {QStringLiteral("c3"), QStringLiteral("Frozen")},
};

// A field on a shown window, as pages hold it, with a record of the change callback's calls.
struct Fixture {
    // Passed to the dropdown as its last argument, the parent, so the tests hold a plain pointer
    // and delete nothing themselves.
    QWidget window;
    SearchableDropdown *dropdown = nullptr;
    QStringList changes;
    QStringList builtFor;

    explicit Fixture(std::optional<QString> value = std::nullopt)
    {
        dropdown = new SearchableDropdown(
            Categories, std::move(value), [this](const QString &v) { changes << v; }, QStringLiteral("Category"),
            QStringLiteral("Search category..."),
            [this](const QString &search, QWidget *parent) {
                // Records every search text the control is built for. Texts met halfway through
                // typing may be in here too, so tests look at the last one.
                builtFor << search;
                return new QPushButton(QStringLiteral("Create \"%1\"").arg(search), parent);
            },
            &window);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QStringList listed() const
    {
        // Reads the rows of the view's model, not what is painted, so it gives the filtered
        // entries whatever the popup's size or scroll position.
        QStringList texts;
        const QAbstractItemModel *model = dropdown->listView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
};
} // namespace

class SearchableDropdownTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheTextOfTheSelectedValue()
    {
        Fixture known(QStringLiteral("c2"));
        QCOMPARE(known.dropdown->shownText(), QStringLiteral("Fresh food"));
        QCOMPARE(known.dropdown->accessibleName(), QStringLiteral("Category"));
        // A value that matches no entry shows an empty text, the same as no value at all.
        Fixture unknown(QStringLiteral("gone"));
        QCOMPARE(unknown.dropdown->shownText(), QString());
        Fixture none;
        QCOMPARE(none.dropdown->shownText(), QString());
    }

    void keyboardOpensSearchesAndChooses()
    {
        Fixture f(QStringLiteral("c1"));
        QCOMPARE(f.dropdown->filterDelay(), 1000ms);
        // The default of one second is checked first, then shortened so that the polling below
        // does not have to wait it out.
        f.dropdown->setFilterDelay(1ms);
        QSignalSpy chosen(f.dropdown, &SearchableDropdown::valueChosen);

        f.dropdown->setFocus();
        QTest::keyClick(f.dropdown, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(f.dropdown->isPopupOpen());
        QVERIFY(f.dropdown->popup()->height() <= SearchableDropdown::PopupMaxHeight);
        QCOMPARE(f.dropdown->searchBox()->accessibleName(), QStringLiteral("Search category..."));
        QCOMPARE(f.listed(), (QStringList{"Drinks", "Fresh food", "Frozen"}));

        QTest::keyClicks(f.dropdown->searchBox(), QStringLiteral("FR"));
        // Upper-case "FR" finds both "Fresh food" and "Frozen", so the search ignores case.
        QTRY_COMPARE(f.listed(), (QStringList{"Fresh food", "Frozen"}));
        // One step down followed by Return yields "c3", the second of the two remaining rows. The
        // filter therefore has to leave the first row current.
        QTest::keyClick(f.dropdown->searchBox(), Qt::Key_Down);
        QTest::keyClick(f.dropdown->searchBox(), Qt::Key_Return);

        QVERIFY(!f.dropdown->isPopupOpen());
        // The signal and the callback each report the choice once; a second report would make a
        // page apply the same change twice.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("c3"));
        QCOMPARE(f.changes, QStringList{QStringLiteral("c3")});
        QCOMPARE(f.dropdown->shownText(), QStringLiteral("Frozen"));
    }

    void searchWaitsForThePauseInTyping()
    {
        Fixture f;
        QTest::mouseClick(f.dropdown, Qt::LeftButton);
        QVERIFY(f.dropdown->isPopupOpen());
        // Kept at one second: right after typing the list still shows everything.
        QTest::keyClicks(f.dropdown->searchBox(), QStringLiteral("drin"));
        QCOMPARE(f.listed().size(), 3);
        f.dropdown->setFilterDelay(1ms);
        // A further key is needed for the new delay to take effect. It turns the search into
        // "drink", which leaves one of the three entries.
        QTest::keyClick(f.dropdown->searchBox(), Qt::Key_K);
        QTRY_COMPARE(f.listed(), QStringList{QStringLiteral("Drinks")});
    }

    void noMatchShowsTheCallersControlAndClickChoosesOnce()
    {
        Fixture f;
        f.dropdown->setFilterDelay(1ms);
        f.dropdown->openPopup();
        QTest::keyClicks(f.dropdown->searchBox(), QStringLiteral("Snacks"));
        QTRY_VERIFY(f.dropdown->emptyResult());
        // The widget shown must be the very kind the caller's builder returned, hence the cast to
        // a button.
        auto *create = qobject_cast<QPushButton *>(f.dropdown->emptyResult());
        QVERIFY(create);
        QCOMPARE(create->text(), QStringLiteral("Create \"Snacks\""));
        QCOMPARE(f.builtFor.last(), QStringLiteral("Snacks"));
        QVERIFY(create->isVisible());
        QVERIFY(!f.dropdown->listView()->isVisible());
        QCOMPARE(f.dropdown->emptyResult()->parentWidget()->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
        QTest::keyClick(f.dropdown->searchBox(), Qt::Key_Return);  // nothing to take
        QVERIFY(f.changes.isEmpty());

        // Clearing the search brings the list back, and a click takes an item.
        f.dropdown->searchBox()->clear();
        // Filtering is delayed here as well, so both the removal of the control and the return of
        // the list are polled before the click.
        QTRY_VERIFY(!f.dropdown->emptyResult());
        QTRY_VERIFY(f.dropdown->listView()->isVisible());
        QListView *list = f.dropdown->listView();
        // The click position comes from the row's rectangle in viewport coordinates, so the list
        // has to be visible and laid out. Row 1 of the unfiltered list is "Fresh food", value
        // "c2".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(f.changes, QStringList{QStringLiteral("c2")});
        QVERIFY(!f.dropdown->isPopupOpen());
    }

    void longListsStayWithinTheHeight()
    {
        Fixture f;
        QList<DropdownEntry> many;
        // Two hundred rows would need far more room than the limit, so the popup must end up at
        // exactly PopupMaxHeight.
        for (int i = 0; i < 200; ++i)
            many << DropdownEntry{QString::number(i), QStringLiteral("Item %1").arg(i)};
        f.dropdown->setEntries(many);
        f.dropdown->openPopup();
        QCOMPARE(f.dropdown->popup()->height(), SearchableDropdown::PopupMaxHeight);
        QTest::keyClick(f.dropdown->popup(), Qt::Key_Escape);
        QVERIFY(!f.dropdown->isPopupOpen());
        // Closing with Escape is not a choice, so the callback must not have run.
        QVERIFY(f.changes.isEmpty());
    }
};
TARVEL_TEST(SearchableDropdownTest)

#include "tst_searchable_dropdown.moc"
