/*
 * Pins down how quick actions are written to text, read back and kept in order, without any
 * widgets. The first class tests the record functions: the two readers, the encoder, the choice of
 * target and the reordering. The second tests the selection object, which loads its lists from
 * Preferences and writes them back after a change. Results are mostly compared by identity, and in
 * full text where the stored form itself matters. Preferences is shared, so both classes empty it
 * before each test.
 */
#include "testkit/TestRegistry.h"
#include "core/Preferences.h"
#include "core/QuickActions.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The identity is the label of a catalogue record or the custom label of the user's own, so a list
// of them shows both content and order.
QStringList identities(const QList<QuickAction> &actions)
{
    QStringList ids;
    for (const QuickAction &a : actions)
        ids << a.identity();
    return ids;
}

// Returns the raw texts without reading them, so an unreadable entry would be counted here, while
// the readers drop it.
QStringList stored()
{
    return Preferences::instance().getStringList(QStringLiteral("quick_actions")).value_or(QStringList());
}

// The order counts, since the lists are compared entry by entry. These are also the first four
// records of the catalogue.
const QStringList kDefaultLabels = {
    QStringLiteral("home.quick_actions.invoice"), QStringLiteral("home.quick_actions.quote"),
    QStringLiteral("home.quick_actions.customer"), QStringLiteral("home.quick_actions.appointment"),
};
}

class QuickActionRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferences::instance().clear(); }

    void dashboardReading_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("labels");
        const QString invoices = "{\"icon\":62787,\"label\":\"home.quick_actions.invoices\",\"route\":\"/invoicing/invoices\"}";
        const QString products = "{\"icon\":62568,\"label\":\"home.quick_actions.products\",\"route\":\"/inventory/products\"}";
        // An empty list gives the defaults, so the dashboard is not left without actions.
        QTest::newRow("nothing stored") << QStringList() << kDefaultLabels;
        // One readable record is enough to keep the defaults out: the bad text is dropped and the
        // other two stay in their order.
        QTest::newRow("one bad text of three is skipped")
            << QStringList{invoices, QStringLiteral("{not json"), products}
            << QStringList{QStringLiteral("home.quick_actions.invoices"), QStringLiteral("home.quick_actions.products")};
        // The last two texts are valid JSON but not objects, so they are no more usable than the
        // broken first one. With nothing left over, the defaults are shown.
        QTest::newRow("every text unreadable")
            << QStringList{QStringLiteral("{"), QStringLiteral("[1,2]"), QStringLiteral("\"just text\"")} << kDefaultLabels;
        // The whole text is one JSON string with the record inside it. The first decoding gives
        // the inner text, the second gives the record.
        QTest::newRow("record wrapped in an escaped JSON string")
            << QStringList{QStringLiteral("\"{\\\"label\\\":\\\"Wrapped\\\",\\\"route\\\":\\\"/sales/quotes\\\"}\"")}
            << QStringList{QStringLiteral("Wrapped")};
        // Here the backslashes stand in the text with no quotes around it, so decoding fails at
        // first and works only once the escaping is undone.
        QTest::newRow("escaped without being valid JSON text")
            << QStringList{QStringLiteral("{\\\"label\\\":\\\"Escaped\\\"}")} << QStringList{QStringLiteral("Escaped")};
        // A quote inside a label survives: the text is decoded before any unescaping.
        QTest::newRow("quote inside a label")
            << QStringList{QStringLiteral("{\"custom_label\":\"Say \\\"hi\\\"\",\"custom_route\":\"/x\"}")}
            << QStringList{QStringLiteral("Say \"hi\"")};
    }

    void dashboardReading()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, labels);
        QCOMPARE(identities(QuickActions::readForDashboard(texts)), labels);
    }

    void iconsAndStyles()
    {
        const QList<QuickAction> defaults = QuickActions::defaults();
        QCOMPARE(defaults.at(0).iconCodePoint(), std::optional<char32_t>(0xF570));
        QVERIFY(!defaults.at(0).regularIcon);
        QVERIFY(defaults.at(1).regularIcon);  // the document and the calendar are regular-style
        QVERIFY(defaults.at(3).regularIcon);
        // Stored and read again, every icon is solid.
        const QList<QuickAction> back = QuickActions::readForDashboard(QuickActions::encodeAll(defaults));
        // The encoded form has no field for the style, so the quote and the appointment lose
        // theirs, while the code point survives, as the check on 0xF15C shows.
        QCOMPARE(back.size(), 4);
        for (const QuickAction &a : back)
            QVERIFY(!a.regularIcon);
        QCOMPARE(back.at(1).iconCodePoint(), std::optional<char32_t>(0xF15C));

        // The value equals 0xF570, a valid icon, but it is written as a real number. Only a JSON
        // integer is accepted, so the record is kept without a code point.
        const auto real = QuickActions::readForDashboard({QStringLiteral("{\"label\":\"x\",\"icon\":62832.0}")});
        QCOMPARE(real.at(0).iconCodePoint(), std::nullopt);  // shows the circle
        // The same number as a string is refused too. The record itself still reads, so a bad icon
        // does not cost the user the action.
        const auto text = QuickActions::readForDashboard({QStringLiteral("{\"label\":\"x\",\"icon\":\"62832\"}")});
        QCOMPARE(text.at(0).iconCodePoint(), std::nullopt);
    }

    void encodingKeepsKeyOrderAndIntegerIcon()
    {
        // The full text is compared, so the order of the keys is part of the stored form. A JSON
        // object that sorts its keys would put "action" first and fail here.
        QCOMPARE(QuickActions::encode(QuickActions::catalogue().at(3)),
                 QStringLiteral("{\"icon\":62068,\"label\":\"home.quick_actions.appointment\",\"action\":\"_openMeetingForm\"}"));
        // Outer spaces are gone from the label and the route by the time the record is written,
        // and a custom action gets the icon 61713, which is 0xF111.
        QCOMPARE(QuickActions::encode(QuickActions::custom(QStringLiteral("  Banking "), QStringLiteral(" /accounting/banking "))),
                 QStringLiteral("{\"custom_label\":\"Banking\",\"custom_route\":\"/accounting/banking\",\"icon\":61713}"));
        QCOMPARE(QuickActions::catalogue().size(), 22);
    }

    void targets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        // A record may carry both a route and an action. The route decides, and the action is then
        // ignored.
        QTest::newRow("route wins over action")
            << "{\"label\":\"x\",\"route\":\"/sales/quotes\",\"action\":\"_openMeetingForm\"}" << int(QuickActions::Target::Route)
            << "/sales/quotes";
        QTest::newRow("action") << "{\"label\":\"x\",\"action\":\"_openMeetingForm\"}" << int(QuickActions::Target::Action)
                                << "_openMeetingForm";
        // A custom route is reported as a kind of its own, so the caller can tell it from a route
        // of the catalogue.
        QTest::newRow("custom route") << "{\"custom_label\":\"Banking\",\"custom_route\":\"/accounting/banking\",\"icon\":61713}"
                                      << int(QuickActions::Target::CustomRoute) << "/accounting/banking";
        // A record that leads nowhere is still read. It gives the kind None and an empty name, not
        // an error.
        QTest::newRow("nothing") << "{\"label\":\"x\"}" << int(QuickActions::Target::None) << "";
    }

    void targets()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, name);
        // An unreadable text would give the defaults here, so a typing error in the table shows up
        // as the target of the first default.
        const auto target = QuickActions::targetOf(QuickActions::readForDashboard({text}).at(0));
        QCOMPARE(int(target.kind), kind);
        QCOMPARE(target.name, name);
    }

    void reorderLikeADrag_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        // The target is a gap in the list as it was before the move. Moving 0 to 3 first takes out
        // "a", which shifts the gap to 2, and so gives b, c, a.
        QTest::newRow("first below the third") << 0 << 3 << QStringList{"b", "c", "a"};
        QTest::newRow("third to the top") << 2 << 0 << QStringList{"c", "a", "b"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"a", "b", "c"};
        // Gap 2 is the lower edge of row 1 itself, so nothing moves. Without the shift by one, "b"
        // would end up below "c".
        QTest::newRow("just below itself") << 1 << 2 << QStringList{"a", "b", "c"};
        // Three entries have the gaps 0 to 3. A target of 4 leaves the list untouched and is not
        // pulled back to the end.
        QTest::newRow("out of range") << 0 << 4 << QStringList{"a", "b", "c"};
    }

    void reorderLikeADrag()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        QList<QuickAction> list;
        for (const char *l : {"a", "b", "c"})
            list << QuickActions::custom(QString::fromLatin1(l), QStringLiteral("/x"));
        QuickActions::reorder(list, from, to);
        QCOMPARE(identities(list), order);
    }

    void editorReading()
    {
        // A bare catalogue label (an older stored form) is the catalogue record; the editor
        // does not undo escaping.
        const auto read = QuickActions::readForEditor(
            {QStringLiteral("home.quick_actions.products"), QStringLiteral("nonsense"),
             QStringLiteral("\"{\\\"label\\\":\\\"Wrapped\\\"}\""),
             QStringLiteral("{\"custom_label\":\"Banking\",\"custom_route\":\"/accounting/banking\",\"icon\":61713}")});
        // Two of the four texts survive. The wrapped record, which the dashboard's reader accepts,
        // is dropped here like the nonsense.
        QCOMPARE(identities(read), (QStringList{"home.quick_actions.products", "Banking"}));
        // The stored text was only the label, so the route and the icon must have come from the
        // catalogue.
        QCOMPARE(QuickActions::targetOf(read.at(0)).name, QStringLiteral("/inventory/products"));
        QCOMPARE(read.at(0).iconCodePoint(), std::optional<char32_t>(0xF468));
    }
};
TARVEL_TEST(QuickActionRecordsTest)

// The editor's lists, without the widgets.
class QuickActionSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferences::instance().clear(); }

    void nothingStoredWritesTheDefaults()
    {
        // Loading from an empty store does two things: it selects the defaults and writes them, so
        // the next start reads the same list.
        QuickActionSelection s;
        s.initActions();
        QCOMPARE(identities(s.selected()), kDefaultLabels);
        QCOMPARE(s.available().size(), 22);
        QCOMPARE(stored().size(), 4);
        // The offered list is the catalogue in its own order, so the defaults are its first four
        // entries.
        for (int i = 0; i < 22; ++i)
            QCOMPARE(s.isSelected(s.available().at(i)), i < 4);
        // The regular-style catalogue icons come back solid once stored.
        QuickActionSelection again;
        again.initActions();
        QVERIFY(!again.selected().at(1).regularIcon);
    }

    void unreadableListIsReplacedByTheDefaults()
    {
        Preferences::instance().setStringList(QStringLiteral("quick_actions"), {QStringLiteral("garbage")});
        QuickActionSelection s;
        s.initActions();
        QCOMPARE(identities(s.selected()), kDefaultLabels);
        // The texts are compared whole: the garbage has to be gone from the store, not merely
        // skipped while reading.
        QCOMPARE(stored(), QuickActions::encodeAll(QuickActions::defaults()));
    }

    void everyChangeIsWritten()
    {
        QuickActionSelection s;
        s.initActions();
        // The spy is attached after loading, so only the four changes below are counted.
        QSignalSpy changed(&s, &QuickActionSelection::changed);

        // This index belongs to the offered list, not to the selected one. The record is added at
        // the end, which makes five.
        s.setOfferedSelected(5, true);  // products
        QCOMPARE(stored().size(), 5);
        QVERIFY(stored().last().contains("home.quick_actions.products"));

        // The invoice moves from the top into gap 3, behind the customer: quote, customer,
        // invoice, appointment, products.
        s.reorderSelected(0, 3);
        QCOMPARE(identities(QuickActions::readForEditor(stored())).mid(0, 3),
                 (QStringList{"home.quick_actions.quote", "home.quick_actions.customer", "home.quick_actions.invoice"}));

        // The index again points into the offered list. The invoice is third among the selected by
        // now, so the record has to be found by what it is, not by its position.
        s.setOfferedSelected(0, false);  // deselecting the invoice chip removes the record
        QVERIFY(!identities(QuickActions::readForEditor(stored())).contains("home.quick_actions.invoice"));
        // This index does belong to the selected list, where the quote is now first. Five records
        // less the two removed leave three.
        s.removeActionAt(0);
        QCOMPARE(stored().size(), 3);
        // One signal for each change: the selection, the move, the deselection and the removal.
        QCOMPARE(changed.count(), 4);
    }

    void storedCustomActionIsOfferedAndSurvivesAReset()
    {
        const QString banking = QuickActions::encode(QuickActions::custom(QStringLiteral("Banking"), QStringLiteral("/accounting/banking")));
        Preferences::instance().setStringList(QStringLiteral("quick_actions"), {banking});
        QuickActionSelection s;
        s.initActions();
        // A stored action that is not in the catalogue is added behind its 22 records, so it can
        // be switched off and on again like the others.
        QCOMPARE(s.available().size(), 23);
        QVERIFY(s.isSelected(s.available().last()));

        // The reset changes what is selected and stored, but not what is offered: the custom
        // action stays in the list, deselected. It is no longer in the store.
        s.resetToDefault();
        QCOMPARE(identities(s.selected()), kDefaultLabels);
        QCOMPARE(s.available().size(), 23);
        QVERIFY(!s.isSelected(s.available().last()));
        QCOMPARE(stored(), QuickActions::encodeAll(QuickActions::defaults()));

        // A new custom action is offered, selected and stored in one call, at the end of both
        // lists.
        s.addCustom(QuickActions::custom(QStringLiteral(" Reports "), QStringLiteral(" /reports/analysis ")));
        QCOMPARE(s.available().size(), 24);
        QCOMPARE(s.selected().last().value("custom_label"), QStringLiteral("Reports"));
        QVERIFY(stored().last().contains("\"custom_route\":\"/reports/analysis\""));
    }
};
TARVEL_TEST(QuickActionSelectionTest)

#include "tst_quick_actions.moc"
