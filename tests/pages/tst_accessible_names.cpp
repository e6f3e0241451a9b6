// Screen readers and UI automation find every control by its name: each page's interactive
// controls must have an accessible name and take keyboard focus.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/ClickableFrame.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace {
bool isControl(QWidget *w)
{
    if (qobject_cast<QAbstractSlider *>(w) && w->parentWidget() && qobject_cast<QAbstractScrollArea *>(w->parentWidget()->parentWidget()))
        return false;  // a scroll area's own scroll bars
    if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
        return false;  // the editor inside an editable combo box is named by the box
    if (auto *frame = qobject_cast<ClickableFrame *>(w))
        return frame->isActionable();
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// The row of a layout that holds the widget, from the widget's own layout down.
QBoxLayout *rowOf(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w) {
            auto *box = qobject_cast<QBoxLayout *>(layout);
            return box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft) ? box : nullptr;
        }
        if (QBoxLayout *inner = rowOf(item->layout(), w))
            return inner;
    }
    return nullptr;
}

// A check box whose caption is a label beside it (its buddy) that the row goes on after, in
// further labels and links ("I accept the" "Terms of Service" "and" "Privacy Policy"): a screen
// reader reads the whole sentence as the box's name, not its first words.
QString partSentence(QWidget *page, QAbstractButton *box, const QString &name)
{
    for (QLabel *caption : page->findChildren<QLabel *>()) {
        if (caption->buddy() != box || !caption->isVisibleTo(page))
            continue;
        QBoxLayout *row = rowOf(caption->parentWidget() ? caption->parentWidget()->layout() : nullptr, caption);
        if (!row)
            continue;
        bool after = false;
        for (int i = 0; i < row->count(); ++i) {
            QWidget *part = row->itemAt(i)->widget();
            if (part == caption)
                after = true;
            if (!after || !part || !part->isVisibleTo(page))
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(part))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(part))
                text = button->text();
            if (!text.trimmed().isEmpty() && !name.contains(text.trimmed()))
                return QStringLiteral("its name \"%1\" leaves out \"%2\"").arg(name, text.trimmed());
        }
    }
    return {};
}

QStringList unnamedControls(QWidget *page, int &checked)
{
    QStringList problems;
    checked = 0;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!isControl(w) || !w->isVisibleTo(page) || !w->isEnabled())
            continue;
        ++checked;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        const QString name = iface ? iface->text(QAccessible::Name).trimmed() : QString();
        const QString what = QString::fromLatin1(w->metaObject()->className()) + u' '
            + (w->objectName().isEmpty() ? QStringLiteral("(no object name)") : w->objectName());
        // A field's own buttons (its clear button, its date picker) are reached by the pointer, as Qt
        // makes them; an icon that only decorates a field is drawn in it and is no control at all.
        const bool fieldButton = qobject_cast<QLineEdit *>(w->parentWidget()) != nullptr;
        if (name.isEmpty())
            problems << what + (fieldButton ? QStringLiteral(" inside a field") : QString()) + QStringLiteral(": no accessible name");
        else if (w->focusPolicy() == Qt::NoFocus && !fieldButton)
            problems << what + QStringLiteral(" \"") + name + QStringLiteral("\": not reachable by keyboard");
        if (auto *box = qobject_cast<QCheckBox *>(w); box && !name.isEmpty())
            if (const QString part = partSentence(page, box, name); !part.isEmpty())
                problems << what + QStringLiteral(": ") + part;
    }
    return problems;
}
} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsNamed_data()
    {
        pages::addPageRows();
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        // A signed-in user with a complete organisation, so that the dashboard shows all its cards.
        Json user = Json::object();
        user["org_id"] = "1";
        user["first_name"] = "Ann";
        user["email_confirmed"] = false;
        Json organisation = Json::object();
        organisation["name"] = "Acme";
        organisation["currency"] = "ZAR";
        Json invite = Json::object();
        invite["org_id"] = 42;
        invite["invited_by"] = "Bob Smith";
        Json link = Json::object();
        link["user"] = user;
        link["organisation"] = organisation;
        link["invites"] = Json::array({invite});
        harness.api().reply(QStringLiteral("/users/link/"), testkit::ScriptedReply::json(200, link));

        QString why;
        QWidget *page = pages::open(harness, {route, argument}, why);
        QVERIFY2(page, qPrintable(why));
        QVERIFY(harness.settle());
        page = harness.currentPage();
        QVERIFY(page);
        int checked = 0;
        QStringList problems;
        const auto look = [&] {
            checked = 0;
            problems = pages::problemsOnEveryTab(page, [&checked](QWidget *shown) {
                int more = 0;
                QStringList found = unnamedControls(shown, more);
                checked += more;
                return found;
            });
        };
        // A page shows at least three controls, so that an empty error page does not pass; a few
        // pages hold fewer on an empty host by design (a list with its refresh, a range with its
        // button, the acquirers' list that only the host fills, the cash-up of a session and the
        // configuration an empty host cannot give, which show the error and Retry).
        static const QHash<QString, int> fewer{{QStringLiteral("/pos/orders"), 1},
                                               {QStringLiteral("/pos/config"), 1},
                                               {QStringLiteral("/pos/reports"), 2},
                                               {QStringLiteral("payment-acquirers"), 0},
                                               {QStringLiteral("pos-cashup"), 2}};
        // On a busy machine a page may start its first read only after the host has gone quiet;
        // it is looked at again until it shows what it holds rather than its loading state.
        look();
        QTRY_VERIFY_WITH_TIMEOUT((look(), checked >= fewer.value(route, 3)), 20000);
        QVERIFY2(checked >= fewer.value(route, 3), qPrintable(QString::number(checked)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }
};
TARVEL_TEST(AccessibleNamesTest)

#include "tst_accessible_names.moc"
