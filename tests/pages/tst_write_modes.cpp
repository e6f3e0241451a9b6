// Every declared write, driven through its page, in every way a host can leave its outcome
// unknown. Whatever the way, the write arrives once (never a second time by itself, by a second
// press, a reload or the page opened again); a write the host did is told done, with its record
// when it made one; one it did not do is told so, and may be sent again; and while the outcome is
// not known the action is withheld, "Check again" (or the records to choose among) is offered,
// and nothing is told as done or failed.
//
// Part of the table is made from what each write compares, as the write routine takes it from the
// page (its declaration applied to the body sent): for every compared field a record one step off
// it is never taken for the write's; the host's other forms of every field are; a changed field the
// host does not list never makes a save "saved". No case is written for a single write: a new
// declaration meets every row by itself.
#include "pages/HostForms.h"
#include "pages/WriteModes.h"
#include "testkit/TestRegistry.h"

#include "api/WriteCatalog.h"
#include "core/Http.h"
#include "core/WriteOutcome.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/WriteCheckView.h"
#include "core/Preferences.h"
#include "core/PreferenceKeys.h"
#include "testkit/Await.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>

using namespace writemodes;

Q_DECLARE_METATYPE(writemodes::Mode)

namespace {
// Modes that only a create can meet: what a look among new records tells.
bool createOnly(Mode mode)
{
    return mode == Mode::BaselineFails || mode == Mode::ColleagueSameContent || mode == Mode::RowsWithoutIds
        || mode == Mode::StaleBaseline || mode == Mode::LateLookAlike;
}

bool unusableAnswer(Mode mode)
{
    return mode == Mode::NotJsonAnswer || mode == Mode::ArrayAnswer || mode == Mode::GatewayAnswer || mode == Mode::GatewayTimeout
        || mode == Mode::CutAnswer || mode == Mode::RedirectedToMissing || mode == Mode::RedirectedToAnswer;
}

bool answeredWithoutRecord(Mode mode)
{
    return mode == Mode::AnsweredEmpty || mode == Mode::AnsweredMessageOnly || mode == Mode::AnsweredRecordNull
        || mode == Mode::AnsweredRecordText;
}

// The rows of the write's life around its send: settled elsewhere, the same content sent again from
// elsewhere, typed into while unresolved, answered 2xx while the list lags, another user, a refusal
// across a restart. (A checkout completed before its own load answers, and the till's sales over a
// session's end, are the till's alone: UnansweredOrderTest.)
bool lifeMode(Mode mode)
{
    return mode == Mode::SettledElsewhere || mode == Mode::SaidNotDoneBookedLate || mode == Mode::SameContentElsewhere
        || mode == Mode::SameContentNotBooked || mode == Mode::TypedWhileUnresolved || mode == Mode::AnsweredListLagging
        || mode == Mode::OtherUser || mode == Mode::RestartedAfterRefusal;
}

// The rows of what a page does with its write (a second form, typing while out, the ways out, a
// restart, a narrow window): each starts from the write unresolved on its page.
bool pageMode(Mode mode)
{
    return mode == Mode::SecondForm || mode == Mode::ChangeWhileOut || mode == Mode::SendAgainNotFoundYet
        || mode == Mode::SendAgainChoose || mode == Mode::SendAgainLookFailed || mode == Mode::SendAgainDiffers
        || mode == Mode::SaidNotDone || mode == Mode::Restarted || mode == Mode::Narrow || lifeMode(mode);
}

// A text of a label or a button that a window of this width does not show whole is elided, with
// the whole in its tooltip and for a screen reader.
QStringList cutTexts(QWidget *root)
{
    QStringList cut;
    if (!root)
        return cut;
    QWidget *window = root->window();
    auto check = [&](QWidget *w, const QString &text, bool fits) {
        const QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        const bool inside = shown.right() <= window->width() + 1 && shown.left() >= -1;
        if (text.trimmed().isEmpty() || (fits && inside))
            return;
        if (w->toolTip() == text && w->accessibleDescription() == text)
            return;
        cut << QStringLiteral("%1 \u201C%2\u201D").arg(w->objectName(), text);
    };
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        const int width = label->contentsRect().width();
        const bool fits = label->wordWrap() ? label->heightForWidth(width) <= label->height() + 1
                                            : label->fontMetrics().horizontalAdvance(label->text()) <= width + 1;
        check(label, label->text(), fits);
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        check(button, button->text(), button->sizeHint().width() <= button->width() + 1);
    }
    return cut;
}

// Types into a field of the page that holds a text the write sent (never a search box or the
// check's own): the text it then holds, or nothing when no such field took it.
std::optional<QString> typeIntoASentField(QWidget *page, const Json &sent)
{
    QStringList texts;
    std::function<void(const Json &)> collect = [&](const Json &value) {
        if (value.is_object())
            for (auto it = value.begin(); it != value.end(); ++it)
                collect(it.value());
        else if (value.is_array())
            for (const Json &entry : value)
                collect(entry);
        else if (value.is_string() && !json::text(value).trimmed().isEmpty())
            texts << json::text(value).trimmed();
    };
    collect(sent);
    for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
        if (!edit->isVisible() || edit->isReadOnly() || !texts.contains(edit->text().trimmed()))
            continue;
        const QString before = edit->text();
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral(" Zq"));
        if (edit->text() != before)
            return edit->text().trimmed();
    }
    return std::nullopt;
}

bool refused(Mode mode)
{
    return mode == Mode::RefusedAfterBooking || mode == Mode::FailedAfterBooking || mode == Mode::RefusedNotBooked;
}

// The zones a moment is listed in: an evening west of UTC, a morning east of it.
const char *const kZones[] = {"America/New_York", "Asia/Tokyo"};

class ZoneForRow {
public:
    explicit ZoneForRow(const char *zone) : m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForRow()
    {
        qputenv("TZ", m_before);
        tzset();
    }
    ZoneForRow(const ZoneForRow &) = delete;
    ZoneForRow &operator=(const ZoneForRow &) = delete;

private:
    QByteArray m_before;
};

bool applies(const Driver &driver, Mode mode)
{
    if (std::find(driver.skip.begin(), driver.skip.end(), mode) != driver.skip.end())
        return false;
    const outcome::Kind kind = driver.decl->kind;
    if (createOnly(mode) && kind != outcome::Kind::Create)
        return false;
    if ((mode == Mode::FieldOff || mode == Mode::HostForms || mode == Mode::MomentForms || mode == Mode::EmptyUnlisted)
        && kind == outcome::Kind::Transition)
        return false;
    if (mode == Mode::UnlistedChange && kind != outcome::Kind::Set)
        return false;
    // A create's answer names the record it made; a change or a transition is answered by the host's
    // word alone, whatever else it carries.
    if (answeredWithoutRecord(mode) && kind != outcome::Kind::Create)
        return false;
    if (mode == Mode::TimedReload && !driver.reload)
        return false;
    if (std::any_of(driver.cannotMeet.begin(), driver.cannotMeet.end(), [mode](const auto &c) { return c.first == mode; }))
        return false;
    if (mode == Mode::SecondForm && kind != outcome::Kind::Create)
        return false;
    if (mode == Mode::ChangeWhileOut && kind == outcome::Kind::Transition)
        return false;
    if ((mode == Mode::SendAgainNotFoundYet || mode == Mode::SendAgainChoose) && kind != outcome::Kind::Create)
        return false;
    if (mode == Mode::SendAgainDiffers && kind != outcome::Kind::Set)
        return false;
    // The same content from a second form is a new record's: a change or a transition is kept under
    // its record, and every page of it looks instead (LeftAndReopened).
    if (((mode == Mode::AnsweredListLagging || mode == Mode::SameContentNotBooked || mode == Mode::SameContentElsewhere)
         && (kind != outcome::Kind::Create || (mode == Mode::AnsweredListLagging && !driver.answerUnread.isEmpty())))
        || (mode == Mode::TypedWhileUnresolved && kind == outcome::Kind::Transition))
        return false;
    if (!driver.decl->lookable)
        return mode == Mode::DroppedBeforeBooking || mode == Mode::BookedThenDropped || mode == Mode::SlowPressedTwice
            || mode == Mode::LeftAndReopened || unusableAnswer(mode) || mode == Mode::SecondForm || mode == Mode::ChangeWhileOut
            || mode == Mode::SendAgainLookFailed || mode == Mode::SaidNotDone || mode == Mode::Restarted || mode == Mode::Narrow
            || mode == Mode::SettledElsewhere || mode == Mode::OtherUser;
    return true;
}

// The page's controls that share a place with the check view's (a round button floating over it,
// the page's own buttons under it): each must stay whole and reachable beside it.
QStringList controlsOverlapping(QWidget *view, QWidget *page)
{
    QStringList found;
    if (!view || !page)
        return found;
    QWidget *window = page->window();
    const QRect viewArea(view->mapTo(window, QPoint(0, 0)), view->size());
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w);
        if (!control || !w->isVisible() || !w->isEnabled() || view->isAncestorOf(w) || w->isWindow())
            continue;
        // Where it is, as far as its parents show it (scrolled out of sight is no place); a view
        // laid over it does not hide it from this.
        QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
        for (QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
            area &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        if (area.intersects(viewArea))
            found << QStringLiteral("%1 (%2)").arg(w->objectName(), w->accessibleName());
    }
    return found;
}

WriteCheckView *checkView(QWidget *page)
{
    if (!page)
        return nullptr;
    for (WriteCheckView *view : page->findChildren<WriteCheckView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

bool shows(QWidget *page, WriteCheckView::Shows what)
{
    WriteCheckView *view = checkView(page);
    return view && view->shows() == what;
}

void click(WriteCheckView *view, const char *name)
{
    auto *b = view ? view->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
    QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses, among the candidates shown, the record the host booked for this write: the one of its
// id, or (listed without ids) the first that holds what the write sent.
void chooseOurs(QWidget *page, const Json &ours, const api::detail::AnyWrite *write = nullptr)
{
    WriteCheckView *view = checkView(page);
    QVERIFY(view);
    const std::vector<Json> &candidates = view->candidates();
    int row = -1;
    for (size_t i = 0; i < candidates.size() && row < 0; ++i) {
        const QString id = outcome::idField(candidates[i]);
        if (!id.isEmpty() ? id == outcome::idField(ours)
                          : write && outcome::compare(write->look.content, write->body, candidates[i]).equal)
            row = int(i);
    }
    QVERIFY2(row >= 0, "the write's own record is among the candidates");
    view->candidateList()->setCurrentRow(row);
    click(view, "thisIsIt");
}

bool toldDone()
{
    for (const QString &text : MessageBar::history())
        if (text.startsWith(QLatin1String("The connection dropped, but")) || text.startsWith(QLatin1String("It was not done when last told, but")))
            return true;
    return false;
}

bool toldAsFailed()
{
    const QStringList texts = MessageBar::history();
    const QList<MessageBar::Kind> kinds = MessageBar::kindHistory();
    // An outcome not known is neither failed nor done: never on the error bar either.
    const QStringList unknown{outcome::notFoundYetText(), outcome::chooseText(), outcome::lookFailedText(), outcome::differsText()};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].startsWith(QLatin1String("Error")) || texts[i].contains(QLatin1String("Exception")))
            return true;
        if (i < kinds.size() && kinds[i] == MessageBar::Kind::Error && unknown.contains(texts[i]))
            return true;
    }
    return false;
}

// Every write the routine took, as the page sent it.
std::map<std::string, api::detail::AnyWrite> &seen()
{
    static std::map<std::string, api::detail::AnyWrite> writes;
    return writes;
}

// A body sent for each declaration by an earlier row: the content a colleague books before ours.
std::map<std::string, Json> &samples()
{
    static std::map<std::string, Json> bodies;
    return bodies;
}

// An id value sent as the text "null": a missing id written as text. `strict`: also null, 0 or
// empty, as a record without an id would be sent.
bool sentNullId(const Json &value, const std::string &key = std::string(), bool strict = false)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (sentNullId(it.value(), it.key(), strict))
                return true;
        return false;
    }
    if (value.is_array()) {
        for (const Json &entry : value)
            if (sentNullId(entry, key, strict))
                return true;
        return false;
    }
    const bool idKey = key == "id" || (key.size() > 3 && key.compare(key.size() - 3, 3, "_id") == 0) || key == "orgid";
    if (!idKey)
        return false;
    if (value.is_string() && value.get<std::string>() == "null")
        return true;
    return strict && (value.is_null() || (value.is_number() && value.get<double>() == 0) || (value.is_string() && value.get<std::string>().empty()));
}

// The value a set's field reads as when the host leaves it out, as its declaration says; none
// when it says none.
const Json *missingValueOf(const outcome::Content &content, const std::string &sent)
{
    const std::string relative = sent.rfind(content.sentRoot, 0) == 0 ? sent.substr(content.sentRoot.size()) : sent;
    const std::string name = relative.substr(relative.rfind('/') + 1);
    for (const auto &[declared, value] : content.missing)
        if (declared == relative || declared == name || declared == "/" + name)
            return &value;
    return nullptr;
}

// The text is on the message bar, or in a label the window shows.
bool shownAnywhere(QWidget *page, const QString &text)
{
    for (const QString &told : MessageBar::history())
        if (told.contains(text))
            return true;
    QWidget *window = page ? page->window() : nullptr;
    if (!window)
        return false;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text().contains(text))
            return true;
    return false;
}
} // namespace

class WriteModesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scene> m_scene;
    // A row of one step off that moves only the moments and days sent (a second zone's).
    bool m_momentsOnly = false;

    int arrivals(const Driver &d)
    {
        // Requests to a path the look also reads are told apart by the driver.
        int n = 0;
        for (const testkit::RecordedRequest &r : m_scene->api().requests(d.writePath)) {
            const Json body = r.json.value_or(Json::object());
            n += d.isWrite ? d.isWrite(body) : !(d.isRead && d.isRead(body));
        }
        return n;
    }

    // The body of the last request that was this write (a path may carry reads too).
    Json lastWrite(const Driver &d)
    {
        Json last;
        for (const testkit::RecordedRequest &r : m_scene->api().requests(d.writePath)) {
            const Json body = r.json.value_or(Json::object());
            if (d.isWrite ? d.isWrite(body) : !(d.isRead && d.isRead(body)))
                last = body;
        }
        return last;
    }

    // The host's record of the write: made of the body it was sent (a write whose request is not
    // its body, a file's import, is recorded as the host read it).
    Json hostRecord(const Driver &d, const api::detail::AnyWrite &write)
    {
        const Json sent = lastWrite(d);
        return m_scene->book().recordFor(sent.is_object() && !sent.empty() ? sent : write.body);
    }

    void leave(const Driver &d, QWidget *page)
    {
        if (d.leave && page)
            d.leave(*m_scene, page);
        m_scene->backToStart();
        QTRY_COMPARE(m_scene->harness().navigator().pages().size(), 1);
    }

    // The page, unresolved: the action withheld and what the look found shown.
    void expectUnresolved(const Driver &d, QWidget *page, WriteCheckView::Shows what)
    {
        if (d.showsUnresolved)
            QTRY_VERIFY2(d.showsUnresolved(*m_scene, page), "the unresolved write is shown");
        else
            QTRY_VERIFY2(shows(page, what), "the unresolved write is shown with what its look found");
        if (d.offered && page && !d.offersNewForm)
            QVERIFY2(!d.offered(*m_scene, page), "an unresolved write's action is withheld");
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
    }

    // Unresolved, with whatever the look found but the write's own record: never told done.
    void expectNotTaken(const Driver &d, QPointer<QWidget> page)
    {
        QVERIFY2(page, qPrintable(QStringLiteral("the page went, as after a write told done: ") + MessageBar::history().join(u'|')));
        QTRY_VERIFY2(shows(page, WriteCheckView::Shows::NotFoundYet) || shows(page, WriteCheckView::Shows::Candidates)
                         || shows(page, WriteCheckView::Shows::CheckAgain) || shows(page, WriteCheckView::Shows::Differs),
                     "the write stays unresolved");
        QVERIFY2(!toldDone(), qPrintable(MessageBar::history().join(u'|')));
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
        if (d.offered && page && !d.offersNewForm)
            QVERIFY2(!d.offered(*m_scene, page), "an unresolved write's action is withheld");
    }

    void expectDone(const Driver &d, QPointer<QWidget> page)
    {
        QTRY_VERIFY2(toldDone(), qPrintable(MessageBar::history().join(u'|')));
        QVERIFY(!checkView(page));
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
        Q_UNUSED(d);
    }

    void expectNotDone(const Driver &d, QWidget *page)
    {
        const QString text = d.decl->kind == outcome::Kind::Set ? outcome::notSavedText() : outcome::notDoneText();
        QTRY_VERIFY2(MessageBar::history().contains(text), qPrintable(MessageBar::history().join(u'|')));
        if (d.offered && page)
            QTRY_VERIFY2(d.offered(*m_scene, page), "a write known not done may be sent again");
    }

    // The write as the routine took it from the page.
    const api::detail::AnyWrite *taken(const Driver &d) const
    {
        const auto it = seen().find(d.decl->id);
        return it == seen().end() ? nullptr : &it->second;
    }

    // "Check again", after "None of these" when records were offered; the look runs again.
    void lookAgain(QPointer<QWidget> page)
    {
        QVERIFY(page);
        if (shows(page, WriteCheckView::Shows::Candidates)) {
            click(checkView(page), "noneOfThese");
            m_scene->harness().settle();
        }
        QTRY_VERIFY2(checkView(page) && checkView(page)->findChild<QPushButton *>(QStringLiteral("checkAgain"))->isVisible(),
                     "Check again is offered");
        click(checkView(page), "checkAgain");
        m_scene->harness().settle();
    }

    // The compared fields of the write that the host's record of it lists, with their place there.
    std::vector<std::pair<outcome::Compared, std::string>> listedFields(const api::detail::AnyWrite &write, const Json &record)
    {
        std::vector<std::pair<outcome::Compared, std::string>> fields;
        for (const outcome::Compared &field : outcome::comparedFields(write.look.content, write.body))
            if (const std::optional<std::string> place = outcome::listedAt(field, record))
                fields.emplace_back(field, *place);
        return fields;
    }

    // A set: the fields it changed, against the record the host held before it.
    std::vector<std::pair<outcome::Compared, std::string>> changedFields(const api::detail::AnyWrite &write, const Json &before)
    {
        std::vector<std::pair<outcome::Compared, std::string>> changed;
        for (const auto &[field, place] : listedFields(write, before)) {
            if (!outcome::sameField(field, outcome::valueAt(write.body, field.sent), outcome::valueAt(before, place)))
                changed.emplace_back(field, place);
        }
        return changed;
    }

    // (a) For each compared field, a record equal to what was sent but that field, one step off:
    // never the write's, at most offered.
    void eachFieldOneStepOff(const Driver &d, QPointer<QWidget> page, testkit::FakeRecordBook &book, const Json &heldBefore)
    {
        const api::detail::AnyWrite *write = taken(d);
        QVERIFY2(write, "the routine took the write");
        const bool create = d.decl->kind == outcome::Kind::Create;
        const Json ours = hostRecord(d, *write);
        // What the save changed is told against the record as the page read it, as the routine tells it.
        const auto fields = create ? listedFields(*write, ours) : changedFields(*write, write->before.value_or(heldBefore));
        QVERIFY2(!fields.empty(), "the write compares fields the host lists");
        int cases = 0;
        for (const auto &[field, place] : fields) {
            const Json &value = outcome::valueAt(ours, place);
            const Json &sentValue = outcome::valueAt(write->body, field.sent);
            const outcome::As as = hostforms::kindOf(field, sentValue);
            const bool moment = as == outcome::As::Date || as == outcome::As::Moment;
            if (m_momentsOnly && !moment)
                continue;
            // One step off, and a moment or day sent moved in every way a host's other record may be.
            std::vector<Json> offs = hostforms::offByOne(value, hostforms::kindOf(field, value));
            if (moment)
                for (Json &moved : hostforms::movedMoments(sentValue, as))
                    offs.push_back(std::move(moved));
            for (const Json &off : offs) {
                const Json record = hostforms::withValue(ours, place, off);
                if (create) {
                    const Json held = book.holdNew(record);
                    lookAgain(page);
                    if (!QTest::currentTestFailed())
                        expectNotTaken(d, page);
                    book.drop(outcome::idField(held));
                } else {
                    book.setListedAs([record, id = outcome::idField(ours)](Json listed) {
                        return outcome::idField(listed) == id ? record : listed;
                    });
                    lookAgain(page);
                    if (!QTest::currentTestFailed())
                        expectNotTaken(d, page);
                }
                if (QTest::currentTestFailed()) {
                    qWarning("the field %s, listed as %s", field.sent.c_str(), json::dump(off).constData());
                    return;
                }
                ++cases;
            }
        }
        // A second zone's row moves only moments and days, which a save may leave as they were.
        QVERIFY(cases > 0 || m_momentsOnly);
    }

    // The moments and days the write sent, with their places in the host's record.
    std::vector<std::pair<outcome::Compared, std::string>> momentFields(const api::detail::AnyWrite &write, const Json &record)
    {
        std::vector<std::pair<outcome::Compared, std::string>> found;
        for (const auto &[field, place] : listedFields(write, record)) {
            const Json &value = outcome::valueAt(write.body, field.sent);
            const outcome::As as = hostforms::kindOf(field, value);
            if ((as == outcome::As::Date || as == outcome::As::Moment) && !hostforms::momentForms(value).empty())
                found.emplace_back(field, place);
        }
        return found;
    }

    // The compared leaves the write sent empty, zero or false that the host's record lists, with
    // their place there; of a set, those that were empty or unlisted before it too (a field it
    // emptied is the missing values' case).
    std::vector<std::pair<outcome::Compared, std::string>> emptyLeaves(const api::detail::AnyWrite &write, const Json &record,
                                                                       const QList<Json> &heldBefore)
    {
        Json before = Json::object();
        if (isSet(write)) {
            for (const Json &held : heldBefore)
                if (outcome::idField(held) == outcome::idField(record))
                    before = held;
            before = write.before.value_or(before);
        }
        std::vector<std::pair<outcome::Compared, std::string>> found;
        for (const auto &[field, place] : listedFields(write, record)) {
            if (field.list) {
                entryEmptyLeaves(field, outcome::valueAt(write.body, field.sent), outcome::valueAt(record, place), place, found);
                continue;
            }
            const Json &value = outcome::valueAt(write.body, field.sent);
            const outcome::As as = hostforms::kindOf(field, value);
            if (!hostforms::sentEmpty(value, as))
                continue;
            if (isSet(write)) {
                const std::optional<std::string> was = outcome::listedAt(field, before);
                if (was && !hostforms::sentEmpty(outcome::valueAt(before, *was), as))
                    continue;
            }
            found.emplace_back(field, place);
        }
        return found;
    }

    // The leaves of a list's entries sent empty, zero or false, with their places in the host's
    // list (its entries taken in the order sent); each carries its kind, read from the entry sent.
    static void entryEmptyLeaves(const outcome::Compared &list, const Json &sent, const Json &listed, const std::string &place,
                                 std::vector<std::pair<outcome::Compared, std::string>> &found)
    {
        if (!list.entry || !sent.is_array() || !listed.is_array() || sent.size() != listed.size())
            return;
        for (size_t i = 0; i < sent.size(); ++i) {
            const std::string entryPlace = place + "/" + std::to_string(i);
            for (outcome::Compared leaf : outcome::comparedFields(*list.entry, sent[i])) {
                const std::optional<std::string> at = outcome::listedAt(leaf, listed[i]);
                if (!at)
                    continue;
                const Json &value = outcome::valueAt(sent[i], leaf.sent);
                if (leaf.list) {
                    entryEmptyLeaves(leaf, value, outcome::valueAt(listed[i], *at), entryPlace + *at, found);
                    continue;
                }
                leaf.as = hostforms::kindOf(leaf, value);
                if (hostforms::sentEmpty(value, leaf.as))
                    found.emplace_back(std::move(leaf), entryPlace + *at);
            }
        }
    }

    static bool isSet(const api::detail::AnyWrite &write) { return write.decl->kind == outcome::Kind::Set; }

    // The places of the leaves the write sent empty that its declaration says are the host's to fill.
    std::vector<std::string> hostsOwn(const api::detail::AnyWrite &write)
    {
        const outcome::Content &content = write.look.content;
        std::vector<std::string> places;
        const Json &root = outcome::valueAt(write.body, content.sentRoot);
        if (!root.is_object())
            return places;
        for (const auto &[name, reason] : content.hostFills) {
            const std::string key = name.rfind('/', 0) == 0 ? name.substr(1) : name;
            const auto it = root.find(key);
            if (it != root.end() && hostforms::sentEmpty(*it, outcome::kindOf(key, *it)))
                places.push_back(content.listedRoot + "/" + key);
        }
        return places;
    }

    // Every leaf the write compares is listed in the host's record of it, or the driver says why not.
    void everyComparedLeafIsListed(const Driver &d, const api::detail::AnyWrite &write)
    {
        const Json record = hostRecord(d, write);
        QStringList missing;
        for (const outcome::Compared &field : outcome::comparedFields(write.look.content, write.body)) {
            // Sent empty, it may go unlisted: a host leaves empty fields out.
            const Json &value = outcome::valueAt(write.body, field.sent);
            if (outcome::listedAt(field, record) || value.is_null() || (value.is_string() && json::text(value).trimmed().isEmpty()))
                continue;
            const bool said = std::any_of(d.notListed.begin(), d.notListed.end(), [&field](const auto &entry) {
                const std::string &name = entry.first;
                return field.sent == name || field.sent.rfind(name + "/", 0) == 0
                    || field.sent.substr(field.sent.rfind('/') + 1) == name;
            });
            if (!said)
                missing << QString::fromStdString(field.sent);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("compared, but not listed by the host's record, and no reason given: ")
                                               + missing.join(u", ")));
    }

    // A new scene for a row: its host's record book set up for the driver.
    testkit::FakeRecordBook &newScene(const Driver &d)
    {
        seen().erase(d.decl->id);
        m_scene = std::make_unique<Scene>();
        m_scene->useBook(d);
        if (d.setUp)
            d.setUp(*m_scene);
        return m_scene->book();
    }

    // Runs one row; `forms` is set to how many forms the write's moments are listed in (MomentForms).
    void runRow(const Driver &d, Mode mode, int form = 0, int zone = 0, int *forms = nullptr)
    {
        std::optional<ZoneForRow> zoned;
        if (mode == Mode::MomentForms || mode == Mode::FieldOff)
            zoned.emplace(kZones[zone]);
        testkit::FakeRecordBook &book = newScene(d);
        const bool create = d.decl->kind == outcome::Kind::Create;
        using W = testkit::FakeRecordBook::Write;
        switch (mode) {
        case Mode::DroppedBeforeBooking:
            book.setWrite(W::LoseWrite);
            break;
        case Mode::BookedThenDropped:
        case Mode::ColleagueSameContent:
        case Mode::RowsWithoutIds:
        case Mode::HostForms:
        case Mode::MomentForms:
        case Mode::EmptyUnlisted:
            book.setWrite(W::LoseAnswer);
            break;
        case Mode::TimedOutAfterSending:
        case Mode::SlowPressedTwice:
            book.setWrite(W::HoldAnswer);
            break;
        case Mode::LookFailsOnce:
            book.setWrite(W::LoseAnswer);
            book.failReadsAfterWrite(1);
            break;
        case Mode::BaselineFails:
            book.setWrite(W::LoseAnswer);
            break;
        case Mode::BookedAfterTheLook:
        case Mode::LateLookAlike:
            book.setWrite(W::BookLate);
            break;
        case Mode::TimedReload:
        case Mode::LeftAndReopened:
            // Unresolved: a create not found yet; a set or a transition whose look failed.
            book.setWrite(create ? W::LoseWrite : W::LoseAnswer);
            if (!create)
                book.failReadsAfterWrite(1);
            break;
        case Mode::FieldOff:
        case Mode::UnlistedChange:
            // A create is never booked: only the records made here are listed. A set is, but the
            // host lists it as each case says.
            book.setWrite(create ? W::LoseWrite : W::LoseAnswer);
            break;
        case Mode::StaleBaseline:
            book.setWrite(W::LoseWrite);
            break;
        case Mode::NotJsonAnswer:
            book.setWrite(W::AnswerNotJson);
            break;
        case Mode::ArrayAnswer:
            book.setWrite(W::AnswerArray);
            break;
        case Mode::GatewayAnswer:
            book.setWrite(W::AnswerGateway);
            break;
        case Mode::GatewayTimeout:
            book.setWrite(W::AnswerTimeout);
            break;
        case Mode::CutAnswer:
            book.setWrite(W::AnswerCut);
            break;
        case Mode::RefusedAfterBooking:
            book.setWrite(W::RefuseAfterBooking);
            break;
        case Mode::FailedAfterBooking:
            book.setWrite(W::FailAfterBooking);
            break;
        case Mode::RefusedNotBooked:
            book.setWrite(W::Refuse);
            break;
        case Mode::AnsweredEmpty:
            book.setWrite(W::AnswerEmpty);
            break;
        case Mode::AnsweredMessageOnly:
            book.setWrite(W::AnswerMessageOnly);
            break;
        case Mode::AnsweredRecordNull:
            book.setWrite(W::AnswerRecordNull);
            break;
        case Mode::AnsweredRecordText:
            book.setWrite(W::AnswerRecordText);
            break;
        case Mode::RedirectedToMissing:
            book.setWrite(W::RedirectToMissing);
            break;
        case Mode::RedirectedToAnswer:
            book.setWrite(W::RedirectToAnswer);
            break;
        }
        if (mode == Mode::RowsWithoutIds)
            book.setListsWithoutIds(true);
        if (mode == Mode::ColleagueSameContent)
            book.setOnWrite([&book](const Json &sent) { book.colleagueBooks(sent); });

        // A page that goes by itself once the write is done (a session opened replaces its page).
        QPointer<QWidget> page = d.open(*m_scene);
        QVERIFY2(page, "the page opens");
        MessageBar::clearHistory();
        if (mode == Mode::BaselineFails)
            book.failReads(1);
        if (mode == Mode::StaleBaseline) {
            // Booked after the page read its records, before the write's own read just before it goes.
            const auto sample = samples().find(d.decl->id);
            QVERIFY2(sample != samples().end(), "an earlier row sent this write");
            book.holdNew(book.recordFor(sample->second));
        }
        // A set: what the host holds before it, to tell what the save changed.
        const QList<Json> heldBefore = book.records();
        if (mode == Mode::HostForms) {
            // Every field the write compares, listed in another form, once the write is taken.
            book.setListedAs([this, &d](Json record) {
                const api::detail::AnyWrite *write = taken(d);
                if (!write || !record.is_object())
                    return record;
                for (const auto &[field, place] : listedFields(*write, record)) {
                    const Json &value = outcome::valueAt(record, place);
                    record = hostforms::withValue(record, place, hostforms::otherForm(value, hostforms::kindOf(field, value)));
                }
                return record;
            });
        }
        if (mode == Mode::MomentForms) {
            // Each moment and day sent, listed in this row's form of it.
            book.setListedAs([this, &d, form](Json record) {
                const api::detail::AnyWrite *write = taken(d);
                if (!write || !record.is_object())
                    return record;
                for (const auto &[field, place] : momentFields(*write, record)) {
                    const std::vector<Json> all = hostforms::momentForms(outcome::valueAt(write->body, field.sent));
                    if (size_t(form) < all.size())
                        record = hostforms::withValue(record, place, all[size_t(form)]);
                }
                return record;
            });
        }
        if (mode == Mode::EmptyUnlisted) {
            // Whatever was sent empty, zero or false, the host lists in this row's empty form (left
            // out, null, "", 0 or false); what is the host's own to fill, it fills.
            book.setListedAs([this, &d, form, heldBefore](Json record) {
                const api::detail::AnyWrite *write = taken(d);
                if (!write || !record.is_object())
                    return record;
                for (const auto &[field, place] : emptyLeaves(*write, record, heldBefore)) {
                    const outcome::As as = hostforms::kindOf(field, outcome::valueAt(write->body, field.sent));
                    record = form == 0 ? hostforms::without(std::move(record), place)
                                       : hostforms::withValue(std::move(record), place, hostforms::emptyForm(form, as));
                }
                for (const std::string &place : hostsOwn(*write))
                    record = hostforms::withValue(std::move(record), place, Json(hostforms::kFilledByHost));
                return record;
            });
        }
        if (mode == Mode::UnlistedChange || (mode == Mode::FieldOff && !create)) {
            // Until the cases begin, the record is listed by its id alone: the look after the press
            // decides nothing.
            book.setListedAs([](Json record) {
                Json bare = Json::object();
                if (record.is_object() && record.contains("id"))
                    bare["id"] = record["id"];
                return bare;
            });
        }
        d.press(*m_scene, page);
        if (QTest::currentTestFailed())
            return;
        // However long the page takes over its reads first, the write arrives while it works.
        QVERIFY2(m_scene->api().waitFor([&] { return arrivals(d) == 1; }),
                 qPrintable(QStringLiteral("the write arrived %1 times").arg(arrivals(d))));
        // Whatever the mode, what the write leaves out of its comparison has its reason, and what
        // it compares the host lists.
        if (const api::detail::AnyWrite *write = taken(d)) {
            const QStringList unaccounted = outcome::unaccounted(write->look.content, write->body);
            QVERIFY2(unaccounted.isEmpty(), qPrintable(QStringLiteral("sent, neither compared nor left out with a reason: ") + unaccounted.join(u", ")));
            if (mode == Mode::FieldOff)
                everyComparedLeafIsListed(d, *write);
            if (mode == Mode::MomentForms && forms) {
                const auto moments = momentFields(*write, book.recordFor(write->body));
                *forms = 1;
                for (const auto &moment : moments)
                    *forms = std::max(*forms, int(hostforms::momentForms(outcome::valueAt(write->body, moment.first.sent)).size()));
            }
            if (mode == Mode::FieldOff && forms)
                *forms = int(momentFields(*write, book.recordFor(write->body)).size());
            if (mode == Mode::EmptyUnlisted && forms)
                *forms = emptyLeaves(*write, book.recordFor(write->body), heldBefore).empty() && hostsOwn(*write).empty()
                    ? 1 : hostforms::kEmptyForms;
        }
        if (QTest::currentTestFailed())
            return;

        if (mode == Mode::TimedOutAfterSending)
            QCOMPARE(m_scene->api().timeOutOnceSent(Http::SentRequests::Writes), 1);
        if (mode == Mode::SlowPressedTwice) {
            // While it is out a second press sends nothing.
            if (d.offered && d.offered(*m_scene, page))
                d.press(*m_scene, page);
            QVERIFY2(QTest::qWaitFor([&] { return m_scene->api().answerHeld(testkit::ScriptedReply::json(200, book.answerFor(book.lastBooked()))) == 1; }),
                            "the held write is answered");
            m_scene->harness().settle();
            QCOMPARE(arrivals(d), 1);
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            return;
        }
        m_scene->harness().settle();

        if (refused(mode)) {
            expectRefusedThenPressedAgain(d, page, mode);
            return;
        }
        if (answeredWithoutRecord(mode)) {
            expectAnsweredWithoutRecord(d, page, mode);
            return;
        }

        if (!d.decl->lookable) {
            expectUnresolved(d, page, WriteCheckView::Shows::SendAgainOnly);
            if (mode == Mode::LeftAndReopened) {
                page = reachAgain(d, page);
                expectUnresolved(d, page, WriteCheckView::Shows::SendAgainOnly);
            }
            QCOMPARE(arrivals(d), 1);
            return;
        }

        qsizetype chosenAt = -1;
        switch (mode) {
        case Mode::DroppedBeforeBooking:
            if (create)
                expectUnresolved(d, page, WriteCheckView::Shows::NotFoundYet);
            else
                expectNotDone(d, page);
            break;
        case Mode::BookedThenDropped:
        case Mode::TimedOutAfterSending:
        case Mode::HostForms:
        case Mode::EmptyUnlisted:
        case Mode::NotJsonAnswer:
        case Mode::ArrayAnswer:
        case Mode::GatewayAnswer:
        case Mode::GatewayTimeout:
        case Mode::CutAnswer:
        case Mode::RedirectedToMissing:
        case Mode::RedirectedToAnswer:
            expectDone(d, page);
            break;
        case Mode::MomentForms:
            expectDone(d, page);
            expectToldAtTheTypedTime(d);
            break;
        case Mode::LookFailsOnce:
            expectUnresolved(d, page, WriteCheckView::Shows::CheckAgain);
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        case Mode::BaselineFails:
        case Mode::ColleagueSameContent:
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            if (mode == Mode::ColleagueSameContent && std::find(d.skip.begin(), d.skip.end(), Mode::LeftAndReopened) == d.skip.end()) {
                // Left and opened again, the same records are offered to choose among; where the
                // write is kept on disk (the till's tab), the records are not kept with it and one
                // "Check again" reads them again.
                page = reachAgain(d, page);
                QVERIFY(page);
                m_scene->harness().settle();
                const bool keptElsewhere = api::PendingWrites::instance().records(*d.decl).isEmpty();
                QTRY_VERIFY(shows(page, WriteCheckView::Shows::Candidates) || (keptElsewhere && shows(page, WriteCheckView::Shows::CheckAgain)));
                if (shows(page, WriteCheckView::Shows::CheckAgain)) {
                    click(checkView(page), "checkAgain");
                    m_scene->harness().settle();
                }
                expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            }
            chooseOurs(page, book.lastBooked());
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        case Mode::BookedAfterTheLook:
            if (!create) {
                expectNotDone(d, page);
                break;
            }
            // Listed only after a look found nothing: offered, never taken; the user says it is theirs.
            expectUnresolved(d, page, WriteCheckView::Shows::NotFoundYet);
            book.bookLate();
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectNotTaken(d, page);
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            chooseOurs(page, book.lastBooked());
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        case Mode::LateLookAlike: {
            // Not found yet; a colleague's of the same content appears: offered, never taken.
            expectUnresolved(d, page, WriteCheckView::Shows::NotFoundYet);
            const api::detail::AnyWrite *write = taken(d);
            QVERIFY(write);
            const Json colleagues = book.holdNew(hostRecord(d, *write));
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectNotTaken(d, page);
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            // Then ours, late: offered beside it; the user chooses ours.
            book.bookLate();
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectNotTaken(d, page);
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            QVERIFY(outcome::idField(book.lastBooked()) != outcome::idField(colleagues));
            chooseOurs(page, book.lastBooked());
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        }
        case Mode::TimedReload:
        case Mode::LeftAndReopened: {
            const auto still = create ? WriteCheckView::Shows::NotFoundYet : WriteCheckView::Shows::CheckAgain;
            expectUnresolved(d, page, still);
            if (mode == Mode::TimedReload) {
                d.reload(*m_scene, page);
            } else {
                page = reachAgain(d, page);
                QVERIFY(page);
            }
            m_scene->harness().settle();
            expectUnresolved(d, page, still);
            break;
        }
        case Mode::FieldOff: {
            expectNotTaken(d, page);
            Json before = Json::object();
            if (!create) {
                const Json written = book.lastBooked();
                for (const Json &held : heldBefore)
                    if (outcome::idField(held) == outcome::idField(written))
                        before = held;
                QVERIFY2(!before.empty(), "the set changes a record the host held");
            }
            eachFieldOneStepOff(d, page, book, before);
            break;
        }
        case Mode::UnlistedChange: {
            expectNotTaken(d, page);
            const Json written = book.lastBooked();
            Json before = Json::object();
            for (const Json &held : heldBefore)
                if (outcome::idField(held) == outcome::idField(written))
                    before = held;
            const api::detail::AnyWrite *write = taken(d);
            QVERIFY(write);
            const Json &asRead = write->before ? *write->before : before;
            const auto changed = changedFields(*write, asRead);
            QVERIFY2(!changed.empty(), "the save changes a field the host lists");
            // Each changed field missing from the record: never "saved", unless the record reads a
            // missing field as what was sent (a switch turned off, a text cleared).
            std::vector<std::string> readAsSent;
            for (const auto &[field, place] : changed) {
                const Json *missing = missingValueOf(write->look.content, field.sent);
                if (missing && outcome::sameField(field, outcome::valueAt(write->body, field.sent), *missing)) {
                    readAsSent.push_back(place);
                    continue;
                }
                book.setListedAs([place = place](Json record) { return hostforms::without(std::move(record), place); });
                lookAgain(page);
                expectNotTaken(d, page);
                if (QTest::currentTestFailed())
                    return;
            }
            // Listed as sent at last, every field left out that reads as sent when missing, and
            // (judged against the record as its form read it) every field the save did not change: saved.
            const auto changedAt = [&changed](const std::string &place) {
                return std::any_of(changed.begin(), changed.end(), [&place](const auto &c) {
                    return std::find(c.first.listed.begin(), c.first.listed.end(), place) != c.first.listed.end();
                });
            };
            if (write->before)
                for (const auto &[field, place] : listedFields(*write, asRead))
                    // The record's own id stays: the look finds the record by it.
                    if (!changedAt(place) && place != "/id"
                        && outcome::sameField(field, outcome::valueAt(write->body, field.sent), outcome::valueAt(asRead, place)))
                        readAsSent.push_back(place);
            book.setListedAs([readAsSent](Json record) {
                for (const std::string &place : readAsSent)
                    record = hostforms::without(std::move(record), place);
                return record;
            });
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        }
        case Mode::StaleBaseline:
            // The colleague's record was there before the send: it is not the write's.
            expectNotTaken(d, page);
            QVERIFY(!shows(page, WriteCheckView::Shows::Candidates));
            break;
        case Mode::RowsWithoutIds: {
            // A record without an id cannot be told from another of its content: the user says.
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            chosenAt = m_scene->api().requests().size();
            chooseOurs(page, book.lastBooked(), taken(d));
            m_scene->harness().settle();
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            // A page that goes on editing what it made: its next press is never a second create.
            if (d.editsWhatItMade && page && d.offered && d.offered(*m_scene, page)) {
                d.press(*m_scene, page);
                m_scene->harness().settle();
            }
            break;
        }
        default:
            break;
        }
        if (QTest::currentTestFailed())
            return;
        m_scene->harness().settle();
        QCOMPARE(arrivals(d), 1);
        // No id is ever sent as the text "null"; once the user chose a record without an id, none
        // at all is sent empty, null or 0.
        const QList<testkit::RecordedRequest> requests = m_scene->api().requests();
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const testkit::RecordedRequest &r = requests[i];
            const bool strict = chosenAt >= 0 && i >= chosenAt;
            QVERIFY2(!sentNullId(r.json.value_or(Json()), std::string(), strict),
                            qPrintable(r.path + QStringLiteral(": ") + QString::fromUtf8(r.body)));
        }
        return;
    }

    // The page, unresolved as its row starts: what the look found, the action withheld.
    WriteCheckView::Shows unresolvedState(const Driver &d, Mode mode) const
    {
        if (!d.decl->lookable)
            return WriteCheckView::Shows::SendAgainOnly;
        const bool create = d.decl->kind == outcome::Kind::Create;
        switch (mode) {
        case Mode::SendAgainChoose:
            return WriteCheckView::Shows::Candidates;
        case Mode::SendAgainDiffers:
            return WriteCheckView::Shows::Differs;
        case Mode::SendAgainLookFailed:
            return WriteCheckView::Shows::CheckAgain;
        default:
            return create ? WriteCheckView::Shows::NotFoundYet : WriteCheckView::Shows::CheckAgain;
        }
    }

    // No check shown; the action offered again when the user said it was not done (a write sent
    // again and answered goes on as answered: a form may close, a save leave editing).
    void expectResolved(const Driver &d, QPointer<QWidget> page, bool offeredAgain)
    {
        QTRY_VERIFY2(!page || !checkView(page), "the write is decided");
        if (offeredAgain && page && d.offered)
            QTRY_VERIFY2(d.offered(*m_scene, page), "the action is offered again");
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
    }

    // Leaves the page and reaches the write again: from its list's head row when it is a new
    // record's, else by opening its page again.
    QPointer<QWidget> reachAgain(const Driver &d, QPointer<QWidget> page)
    {
        leave(d, page);
        QWidget *opened = d.draftsRoute.isEmpty() ? d.open(*m_scene) : m_scene->open(d.draftsRoute);
        if (!opened || checkView(opened))
            return opened;
        // A new record's write heads the list it belongs to: its row opens it again.
        auto *row = opened->findChild<ClickableFrame *>(QStringLiteral("unresolvedDraft"));
        if (!row)
            return opened;
        QTest::mouseClick(row, Qt::LeftButton);
        m_scene->harness().settle();
        return m_scene->harness().currentPage();
    }

    // Rows of what the page does with its write: a second form, typing while it is out, every way
    // out of every unresolved state, a restart and a narrow window.
    void runPageRow(const Driver &d, Mode mode)
    {
        if (mode == Mode::SecondForm)
            QVERIFY2(d.pressOther, "a create's driver fills a second form, or says why it cannot");
        testkit::FakeRecordBook &book = newScene(d);
        const bool create = d.decl->kind == outcome::Kind::Create;
        using W = testkit::FakeRecordBook::Write;
        switch (mode) {
        case Mode::SecondForm:
        case Mode::Restarted:
            book.setWrite(create ? W::BookLate : W::LoseAnswer);
            if (!create)
                book.failReadsAfterWrite(1);
            break;
        case Mode::ChangeWhileOut:
            book.setWrite(W::HoldAnswer);
            break;
        case Mode::SendAgainNotFoundYet:
            book.setWrite(W::LoseWrite);
            break;
        case Mode::SendAgainChoose:
            book.setWrite(W::LoseAnswer);
            book.setOnWrite([&book](const Json &sent) { book.colleagueBooks(sent); });
            break;
        case Mode::SendAgainLookFailed:
            book.setWrite(W::LoseWrite);
            book.failReadsAfterWrite(1);
            break;
        case Mode::SendAgainDiffers:
            book.setWrite(W::LoseAnswer);
            break;
        case Mode::SaidNotDone:
            // Not done indeed: the action is the user's to take again.
            book.setWrite(W::LoseWrite);
            if (!create)
                book.failReadsAfterWrite(1);
            break;
        default:
            book.setWrite(create ? W::LoseWrite : W::LoseAnswer);
            if (!create)
                book.failReadsAfterWrite(1);
            break;
        }
        const QList<Json> heldBefore = book.records();
        if (mode == Mode::SendAgainDiffers) {
            // Each field the save changed listed as a third value: neither as sent nor as before.
            book.setListedAs([this, &d, heldBefore](Json record) {
                const api::detail::AnyWrite *write = taken(d);
                if (!write || !record.is_object())
                    return record;
                Json before = Json::object();
                for (const Json &held : heldBefore)
                    if (outcome::idField(held) == outcome::idField(record))
                        before = held;
                for (const auto &[field, place] : changedFields(*write, write->before.value_or(before))) {
                    const Json &value = outcome::valueAt(write->body, field.sent);
                    const std::vector<Json> off = hostforms::offByOne(value, hostforms::kindOf(field, value));
                    if (!off.empty())
                        record = hostforms::withValue(record, place, off.front());
                }
                return record;
            });
        }
        QPointer<QWidget> page = openAndPress(d);
        if (QTest::currentTestFailed())
            return;
        const api::detail::AnyWrite *write = taken(d);
        QVERIFY2(write, "the routine took the write");
        const Json firstBody = write->body;

        if (mode == Mode::ChangeWhileOut) {
            // Typed while the save is out: sent once it is decided, or the page took nothing.
            const std::optional<QString> typed = d.changeWhileOut ? d.changeWhileOut(*m_scene, page) : typeIntoASentField(page, firstBody);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(QTest::qWaitFor([&] { return m_scene->api().answerHeld(testkit::ScriptedReply::json(200, book.answerFor(book.lastBooked()))) == 1; }));
            book.setWrite(W::Answer);
            m_scene->harness().settle();
            if (!typed)
                return;
            QTRY_VERIFY2(arrivals(d) >= 2 && json::dump(lastWrite(d)).contains(typed->toUtf8()),
                         qPrintable(QStringLiteral("typed while the save was out, never sent: ") + *typed));
            return;
        }

        m_scene->harness().settle();
        expectUnresolved(d, page, unresolvedState(d, mode));
        if (QTest::currentTestFailed())
            return;

        switch (mode) {
        case Mode::SecondForm: {
            // A second new form of the same kind opens empty and usable, never showing the first's
            // check; it is sent with its own content.
            book.setWrite(W::Answer);
            QPointer<QWidget> second = d.open(*m_scene);
            QVERIFY(second);
            QVERIFY2(second == page || !checkView(second), "a second new form shows the first's check");
            if (d.offered)
                QVERIFY2(d.offered(*m_scene, second), "a second new form is usable while the first is not known");
            d.pressOther(*m_scene, second);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(arrivals(d), 2);
            m_scene->harness().settle();
            QVERIFY2(!outcome::sameSent(write->look.content, firstBody, lastWrite(d)), "the second form sends other content");
            // The first, booked late, is found for the first alone.
            book.bookLate();
            page = reachAgain(d, page);
            QVERIFY2(page, "the first form's write is reached again");
            m_scene->harness().settle();
            expectUnresolved(d, page, WriteCheckView::Shows::NotFoundYet);
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            chooseOurs(page, book.lastBooked());
            m_scene->harness().settle();
            expectDone(d, page);
            // Two records, each as its form sent it; nothing written over.
            QCOMPARE(book.records().size(), heldBefore.size() + 2);
            for (const Json &held : heldBefore)
                QVERIFY2(book.records().contains(held), "a record held before is left as it was");
            QCOMPARE(arrivals(d), 2);
            break;
        }
        case Mode::SendAgainNotFoundYet:
        case Mode::SendAgainChoose:
        case Mode::SendAgainLookFailed:
        case Mode::SendAgainDiffers:
            // At the user's word it goes, once more, after at most one look that decides nothing.
            // The look before it decides nothing: a look that fails still fails, a third value is
            // still listed.
            book.setWrite(W::Answer);
            if (mode != Mode::SendAgainDiffers)
                book.setListedAs({});
            if (mode == Mode::SendAgainLookFailed)
                book.failReads(1);
            click(checkView(page), "sendAgain");
            QTRY_COMPARE(arrivals(d), 2);
            m_scene->harness().settle();
            book.setListedAs({});
            expectResolved(d, page, false);
            break;
        case Mode::SaidNotDone:
            click(checkView(page), "saidNotDone");
            m_scene->harness().settle();
            expectResolved(d, page, true);
            QCOMPARE(arrivals(d), 1);
            break;
        case Mode::Restarted: {
            // The program starts again: the write is shown where it was, and can be decided. What
            // was kept of it on disk holds none of the secrets it sent.
            expectNoSecretKept(*write);
            // The page is opened again to type the secrets: it loads.
            if (!secretNamesOf(*write).isEmpty() && (write->look.needsSecrets || !d.decl->lookable))
                book.failReads(0);
            leave(d, page);
            Preferences::instance().reload();
            api::PendingWrites::instance().reload();
            page = reachAgain(d, page);
            QVERIFY2(page, "the write is reached again after a restart");
            m_scene->harness().settle();
            QTRY_VERIFY2(checkView(page), "an unresolved write is shown after a restart");
            if (!secretNamesOf(*write).isEmpty() && (write->look.needsSecrets || !d.decl->lookable)) {
                // Looked for (or sent again) by a secret it no longer has: never signed in, nor sent
                // without it, by what was kept. The user types it again and presses: the look is
                // made, or (where no read shows it) it goes.
                QVERIFY2(checkView(page)->text().contains(api::WriteRoutine::secretsGoneText()), qPrintable(checkView(page)->text()));
                if (create)
                    book.bookLate();
                if (!d.decl->lookable)
                    book.setWrite(W::Answer);
                d.press(*m_scene, page);
                m_scene->harness().settle();
                if (d.decl->lookable) {
                    expectDone(d, page);
                    QCOMPARE(arrivals(d), 1);
                } else {
                    QTRY_COMPARE(arrivals(d), 2);
                }
                break;
            }
            if (!d.decl->lookable) {
                book.setWrite(W::Answer);
                click(checkView(page), "sendAgain");
                QTRY_COMPARE(arrivals(d), 2);
                break;
            }
            if (create)
                book.bookLate();
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            if (create) {
                expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
                chooseOurs(page, book.lastBooked());
                m_scene->harness().settle();
            }
            expectDone(d, page);
            QCOMPARE(arrivals(d), 1);
            break;
        }
        case Mode::Narrow: {
            m_scene->harness().resize(QSize(400, 800));
            m_scene->harness().settle();
            QTRY_VERIFY(checkView(page));
            const QStringList cut = cutTexts(checkView(page));
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut at 400 px: ") + cut.join(u"; ")));
            const QStringList overlapping = controlsOverlapping(checkView(page), page);
            QVERIFY2(overlapping.isEmpty(), qPrintable(QStringLiteral("over the check view at 400 px: ") + overlapping.join(u"; ")));
            if (!d.draftsRoute.isEmpty()) {
                leave(d, page);
                QWidget *list = m_scene->open(d.draftsRoute);
                QVERIFY(list);
                // A list headed by the drafts of more than one create (the calendar's tasks and
                // appointments) shows those of the kind that has one.
                UnresolvedDrafts *drafts = nullptr;
                for (UnresolvedDrafts *shown : list->findChildren<UnresolvedDrafts *>())
                    if (shown->isVisible() && !drafts)
                        drafts = shown;
                QVERIFY2(drafts && drafts->isVisible(), "the new record heads its list");
                // A row names its record from what its form sent: never by a key the body does not hold.
                for (const QLabel *row : drafts->findChildren<QLabel *>(QStringLiteral("unresolvedDraftText")))
                    QVERIFY2(!row->text().contains(QStringLiteral("\u201C\u201D")), qPrintable(row->text()));
                const QStringList rows = cutTexts(drafts);
                QVERIFY2(rows.isEmpty(), qPrintable(QStringLiteral("cut at 400 px: ") + rows.join(u"; ")));
            }
            break;
        }
        default:
            break;
        }
    }

    // The names the write's declaration gives its secrets (left out of every comparison as secrets).
    static QStringList secretNamesOf(const api::detail::AnyWrite &write)
    {
        QStringList names;
        for (const auto *leaves : {&write.look.content.leftOut, &write.look.content.unshown})
            for (const auto &[leaf, reason] : *leaves)
                if (reason == outcome::reason::secret)
                    names << QString::fromStdString(leaf.substr(leaf.rfind('/') + 1));
        return names;
    }

    // (x) The files the unresolved writes are kept in hold no secret the write sent.
    void expectNoSecretKept(const api::detail::AnyWrite &write)
    {
        const QStringList names = secretNamesOf(write);
        QStringList secrets;
        std::function<void(const Json &)> collect = [&](const Json &value) {
            if (value.is_object()) {
                for (auto it = value.begin(); it != value.end(); ++it) {
                    if (names.contains(QString::fromStdString(it.key())) && it.value().is_string() && !it.value().get<std::string>().empty())
                        secrets << json::text(it.value());
                    collect(it.value());
                }
            } else if (value.is_array()) {
                for (const Json &entry : value)
                    collect(entry);
            }
        };
        collect(write.body);
        if (secrets.isEmpty())
            return;
        QByteArray kept;
        QDirIterator files(api::PendingWrites::folder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            if (QFile file(files.next()); file.open(QIODevice::ReadOnly))
                kept += file.readAll();
        QVERIFY2(!kept.isEmpty(), "the unresolved write is kept on disk");
        for (const QString &secret : std::as_const(secrets))
            QVERIFY2(!kept.contains(secret.toUtf8()), qPrintable(QStringLiteral("a secret sent is kept on disk: ") + secret));
    }

    // The write's own content sent again from elsewhere: a second form of its kind, or its record's
    // page opened again, pressed as the user presses it; where that page shows the write's check at
    // once, its "Check again".
    QPointer<QWidget> pressFromElsewhere(const Driver &d, QWidget *first)
    {
        // The first is left as a user leaves it (a new record's form keeps its write as a held draft).
        leave(d, first);
        QPointer<QWidget> second = d.open(*m_scene);
        if (!second) {
            QTest::qFail("a second form of the kind opens", __FILE__, __LINE__);
            return second;
        }
        m_scene->harness().settle();
        WriteCheckView *view = checkView(second);
        auto *checkAgain = view ? view->findChild<QPushButton *>(QStringLiteral("checkAgain")) : nullptr;
        if (checkAgain && checkAgain->isVisible())
            QTest::mouseClick(checkAgain, Qt::LeftButton);
        else
            d.press(*m_scene, second);
        m_scene->harness().settle();
        return second;
    }

    // Opens the write's page and presses as the user does; the write arrives once.
    QPointer<QWidget> openAndPress(const Driver &d)
    {
        QPointer<QWidget> page = d.open(*m_scene);
        if (!page) {
            QTest::qFail("the page opens", __FILE__, __LINE__);
            return page;
        }
        MessageBar::clearHistory();
        d.press(*m_scene, page);
        if (QTest::currentTestFailed())
            return page;
        if (!m_scene->api().waitFor([&] { return arrivals(d) == 1; }))
            QTest::qFail(qPrintable(QStringLiteral("the write arrived %1 times").arg(arrivals(d))), __FILE__, __LINE__);
        return page;
    }

    // The rows of the write's life around its send (lifeMode).
    void runLifeRow(const Driver &d, Mode mode)
    {
        testkit::FakeRecordBook &book = newScene(d);
        const bool create = d.decl->kind == outcome::Kind::Create;
        const bool lookable = d.decl->lookable;
        using W = testkit::FakeRecordBook::Write;
        if (mode == Mode::AnsweredListLagging) {
            book.setWrite(W::AnswerEmptyListLate);
        } else if (mode == Mode::RestartedAfterRefusal) {
            book.setWrite(W::RefuseAfterBooking);
        } else if (mode == Mode::SaidNotDoneBookedLate && lookable) {
            // Not done when the user says so; done by the host afterwards.
            book.setWrite(W::BookLate);
            if (!create)
                book.failReadsAfterWrite(1);
        } else if (mode == Mode::SameContentNotBooked || !lookable) {
            book.setWrite(W::LoseWrite);
        } else {
            book.setWrite(create ? W::BookLate : W::LoseAnswer);
            if (!create)
                book.failReadsAfterWrite(1);
        }
        QPointer<QWidget> page = openAndPress(d);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(taken(d), "the routine took the write");
        const api::detail::AnyWrite first = *taken(d);
        m_scene->harness().settle();

        if (mode == Mode::RestartedAfterRefusal) {
            QVERIFY2(!checkView(page), "a refusal is not an unknown outcome");
            QVERIFY2(!toldDone(), qPrintable(MessageBar::history().join(u'|')));
            leave(d, page);
            Preferences::instance().reload();
            api::PendingWrites::instance().reload();
            book.setWrite(W::Answer);
            MessageBar::clearHistory();
            QPointer<QWidget> again = d.open(*m_scene);
            QVERIFY(again);
            m_scene->harness().settle();
            // A page that reads what the host did shows it done, with nothing to press again.
            if (d.offered && !d.offered(*m_scene, again)) {
                QCOMPARE(arrivals(d), 1);
                return;
            }
            const qsizetype asked = m_scene->api().requests().size();
            d.press(*m_scene, again);
            if (QTest::currentTestFailed())
                return;
            m_scene->harness().settle();
            if (shows(again, WriteCheckView::Shows::Candidates)) {
                chooseOurs(again, book.lastBooked());
                m_scene->harness().settle();
            }
            // Looked for first and told done (or, for a save of what no read shows, shown as not
            // known); or the page, showing what the host holds, had nothing to send.
            if (m_scene->api().requests().size() > asked)
                QTRY_VERIFY2(toldDone() || checkView(again), qPrintable(MessageBar::history().join(u'|')));
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            QCOMPARE(arrivals(d), 1);
            return;
        }

        if (mode == Mode::AnsweredListLagging) {
            // The host's 2xx is its word that it was done: never "did not answer", never sent again
            // nor said not done; only looked for until the record is listed. A page that reads
            // nothing of the answer takes it as answered.
            if (!checkView(page) && !(d.showsUnresolved && d.showsUnresolved(*m_scene, page))) {
                QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
                QCOMPARE(arrivals(d), 1);
                return;
            }
            QTRY_VERIFY2(shows(page, WriteCheckView::Shows::Booked) || (d.showsUnresolved && d.showsUnresolved(*m_scene, page)),
                         qPrintable(MessageBar::history().join(u'|')));
            if (WriteCheckView *view = checkView(page)) {
                QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->isVisible());
                QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("saidNotDone"))->isVisible());
            }
            for (const QString &text : MessageBar::history())
                QVERIFY2(!text.contains(QLatin1String("did not answer")), qPrintable(text));
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            if (d.offered && !d.offersNewForm)
                QVERIFY2(!d.offered(*m_scene, page), "a write the host booked is not offered again");
            book.bookLate();
            if (WriteCheckView *view = checkView(page)) {
                click(view, "checkAgain");
                m_scene->harness().settle();
            }
            if (shows(page, WriteCheckView::Shows::Candidates)) {
                chooseOurs(page, book.lastBooked());
                m_scene->harness().settle();
            }
            expectDone(d, page);
            QCOMPARE(arrivals(d), 1);
            return;
        }

        const WriteCheckView::Shows unresolved = !lookable ? WriteCheckView::Shows::SendAgainOnly
                                               : create    ? WriteCheckView::Shows::NotFoundYet
                                                           : WriteCheckView::Shows::CheckAgain;
        expectUnresolved(d, page, unresolved);
        if (QTest::currentTestFailed())
            return;

        switch (mode) {
        case Mode::SettledElsewhere: {
            // Settled as another page settles it: its look finds it, or the user's word there.
            if (!lookable) {
                api::detail::notDone(first);
            } else if (create) {
                book.bookLate();
                const api::detail::AnyOutcome looked = testkit::await(api::detail::run(first, api::detail::Step::Check));
                if (looked.told == api::Told::Choose) {
                    const QString ours = outcome::idField(book.lastBooked());
                    const auto it = std::find_if(looked.candidates.begin(), looked.candidates.end(),
                                                 [&](const Json &c) { return first.look.idOf(c) == ours || outcome::idField(c) == ours; });
                    QVERIFY2(it != looked.candidates.end(), "the write's own record is offered elsewhere");
                    api::detail::choose(first, *it);
                } else {
                    QCOMPARE(int(looked.told), int(api::Told::Found));
                }
            } else {
                const api::detail::AnyOutcome looked = testkit::await(api::detail::run(first, api::detail::Step::Check));
                QVERIFY2(looked.told == api::Told::Saved || looked.told == api::Told::Done, "settled by the look elsewhere");
            }
            m_scene->harness().settle();
            // Every button the old panel still shows sends nothing and ends it.
            for (const char *name : {"sendAgain", "saidNotDone", "noneOfThese", "checkAgain"}) {
                WriteCheckView *view = checkView(page);
                auto *button = view ? view->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
                if (button && button->isVisible() && button->isEnabled()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    m_scene->harness().settle();
                }
            }
            QTRY_VERIFY2(!checkView(page), "a write settled elsewhere ends its panel here");
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            QCOMPARE(arrivals(d), 1);
            // Opened again (or its list reloaded): nothing of it is shown.
            page = reachAgain(d, page);
            m_scene->harness().settle();
            QVERIFY2(!page || !checkView(page), "a write settled elsewhere is shown when its page opens again");
            QCOMPARE(arrivals(d), 1);
            break;
        }
        case Mode::SaidNotDoneBookedLate: {
            click(checkView(page), "saidNotDone");
            m_scene->harness().settle();
            expectResolved(d, page, true);
            if (QTest::currentTestFailed())
                return;
            // The host did it late after all: the next press of the same looks first.
            book.bookLate();
            book.setWrite(W::Answer);
            MessageBar::clearHistory();
            if (!page)
                page = d.open(*m_scene);
            d.press(*m_scene, page);
            if (QTest::currentTestFailed())
                return;
            m_scene->harness().settle();
            if (shows(page, WriteCheckView::Shows::Candidates)) {
                chooseOurs(page, book.lastBooked());
                m_scene->harness().settle();
            }
            QTRY_VERIFY2(toldDone(), qPrintable(MessageBar::history().join(u'|')));
            QCOMPARE(arrivals(d), 1);
            break;
        }
        case Mode::SameContentElsewhere: {
            if (create)
                book.bookLate();
            book.setWrite(W::Answer);
            QPointer<QWidget> second = pressFromElsewhere(d, page);
            if (QTest::currentTestFailed())
                return;
            // Found, the second form may close as a saved form does.
            if (second && shows(second, WriteCheckView::Shows::Candidates)) {
                chooseOurs(second, book.lastBooked());
                m_scene->harness().settle();
            }
            QTRY_VERIFY2(toldDone(), qPrintable(MessageBar::history().join(u'|')));
            QCOMPARE(arrivals(d), 1);
            QVERIFY2(api::PendingWrites::instance().records(*d.decl).isEmpty(), "the first form's write is still unresolved");
            break;
        }
        case Mode::SameContentNotBooked: {
            book.setWrite(W::Answer);
            QPointer<QWidget> second = pressFromElsewhere(d, page);
            if (QTest::currentTestFailed())
                return;
            // Shown the first's check at once, the user sends it again from there.
            if (second && shows(second, WriteCheckView::Shows::NotFoundYet)) {
                click(checkView(second), "sendAgain");
                m_scene->harness().settle();
            }
            QTRY_COMPARE(arrivals(d), 2);
            m_scene->harness().settle();
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            QTRY_VERIFY2(!second || !checkView(second), "sent and answered");
            // The first form's write was this one: nothing of it is left unresolved.
            QVERIFY2(api::PendingWrites::instance().records(*d.decl).isEmpty(), "the first form's write is still unresolved");
            break;
        }
        case Mode::TypedWhileUnresolved: {
            const std::optional<QString> typed = d.changeWhileOut ? d.changeWhileOut(*m_scene, page) : typeIntoASentField(page, first.body);
            if (QTest::currentTestFailed())
                return;
            if (create)
                book.bookLate();
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            if (shows(page, WriteCheckView::Shows::Candidates)) {
                chooseOurs(page, book.lastBooked());
                m_scene->harness().settle();
            }
            QTRY_VERIFY2(toldDone(), qPrintable(MessageBar::history().join(u'|')));
            // Taken while unresolved, a change goes as a write of its own once the first is
            // decided; it is never shown as saved while the host holds the first.
            if (typed)
                QTRY_VERIFY2(arrivals(d) >= 2 && json::dump(lastWrite(d)).contains(typed->toUtf8()),
                             qPrintable(QStringLiteral("typed while the write was unresolved, never sent: ") + *typed));
            break;
        }
        case Mode::OtherUser: {
            const QString user = prefs::userId.get(), org = prefs::orgId.get();
            leave(d, page);
            // Another user signs in on the same computer, in the same organisation, then another.
            for (const QString &otherOrg : {org, org + QStringLiteral("-other")}) {
                prefs::userId.set(user + QStringLiteral("-other"));
                prefs::orgId.set(otherOrg);
                QPointer<QWidget> other = d.draftsRoute.isEmpty() ? d.open(*m_scene) : m_scene->open(d.draftsRoute);
                m_scene->harness().settle();
                QVERIFY2(!other || !checkView(other), "another user is shown the first user's unresolved write");
                if (other)
                    for (UnresolvedDrafts *drafts : other->findChildren<UnresolvedDrafts *>())
                        QVERIFY2(!drafts->isVisible() || drafts->count() == 0, "another user's list is headed by the first user's draft");
                QVERIFY2(api::PendingWrites::instance().records(*d.decl).isEmpty(), "another user holds the first user's write");
                leave(d, other);
            }
            // The first user again: the write is there as it was left (reached again where its page
            // can reach it; one whose page settles it by a look when opened again is kept for its
            // user, and settled there).
            prefs::userId.set(user);
            prefs::orgId.set(org);
            if (std::find(d.skip.begin(), d.skip.end(), Mode::LeftAndReopened) != d.skip.end()) {
                QVERIFY2(!api::PendingWrites::instance().records(*d.decl).isEmpty(), "the first user's write is kept for them");
                QCOMPARE(arrivals(d), 1);
                break;
            }
            page = reachAgain(d, nullptr);
            QVERIFY2(page, "the write is reached again by its user");
            m_scene->harness().settle();
            expectUnresolved(d, page, unresolved);
            QCOMPARE(arrivals(d), 1);
            break;
        }
        default:
            break;
        }
    }

    // (g) The host's refusal is told as not done with its message, and the action offered again;
    // the next press looks first: what the host booked before it refused is told done and never
    // sent again; what it did not book goes once more.
    void expectRefusedThenPressedAgain(const Driver &d, QPointer<QWidget> page, Mode mode)
    {
        testkit::FakeRecordBook &book = m_scene->book();
        QVERIFY2(page, "the page stays after a refusal");
        QVERIFY2(!toldDone(), qPrintable(MessageBar::history().join(u'|')));
        QVERIFY2(!checkView(page), "a refusal is not an unknown outcome");
        if (mode != Mode::RefusedNotBooked)
            QVERIFY2(shownAnywhere(page, QStringLiteral("after booking")), qPrintable(QStringLiteral("the host's message is told: ") + MessageBar::history().join(u'|')));
        if (d.offered && mode != Mode::RefusedNotBooked && !QTest::qWaitFor([&] { return d.offered(*m_scene, page); }, 2000)) {
            // The page read its records again and shows what the host did: done, with nothing to
            // press again.
            QCOMPARE(arrivals(d), 1);
            return;
        }
        if (d.offered)
            QTRY_VERIFY2(d.offered(*m_scene, page), "a refused write may be sent again");
        book.setWrite(testkit::FakeRecordBook::Write::Answer);
        MessageBar::clearHistory();
        d.press(*m_scene, page);
        if (QTest::currentTestFailed())
            return;
        m_scene->harness().settle();
        if (mode == Mode::RefusedNotBooked) {
            QTRY_COMPARE(arrivals(d), 2);
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            return;
        }
        if (qEnvironmentVariableIsSet("TARVEL_TABLE_DEBUG"))
            for (const testkit::RecordedRequest &r : m_scene->api().requests())
                qWarning("%s %s", qPrintable(r.path), r.body.left(400).constData());
        QTRY_VERIFY2(toldDone(), qPrintable(MessageBar::history().join(u'|')));
        QCOMPARE(arrivals(d), 1);
    }

    // (h) A 200 without the record the write reads is no answer: looked for and found, once; never
    // failed, never made again. A page that reads nothing of the answer takes it as answered.
    void expectAnsweredWithoutRecord(const Driver &d, QPointer<QWidget> page, Mode mode)
    {
        testkit::FakeRecordBook &book = m_scene->book();
        const bool holdsRecord = !book.answerRecordKey(book.lastBooked()).empty();
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
        // An answer that still names the record its other way is an answer.
        const bool namedOtherwise = !d.answerNamedBy.isEmpty() && (mode == Mode::AnsweredRecordNull || mode == Mode::AnsweredRecordText);
        if (holdsRecord && d.answerUnread.isEmpty() && !namedOtherwise)
            expectDone(d, page);
        else
            QVERIFY2(!checkView(page), "an answer the page needs nothing of is an answer");
        if (d.offered && page && page->isVisible() && d.offered(*m_scene, page)) {
            // The page offers the action anew (a form that goes on editing what it made): its
            // next press is never the same record made again.
            book.setWrite(testkit::FakeRecordBook::Write::Answer);
        }
        m_scene->harness().settle();
        QCOMPARE(arrivals(d), 1);
    }

    // (j) A record found is told by its moment as the user typed it, in local time.
    void expectToldAtTheTypedTime(const Driver &d)
    {
        const api::detail::AnyWrite *write = taken(d);
        QVERIFY(write);
        QStringList typed;
        for (const auto &[field, place] : momentFields(*write, m_scene->book().recordFor(write->body)))
            if (const QString time = hostforms::typedTime(outcome::valueAt(write->body, field.sent)); !time.isEmpty())
                typed << time;
        if (typed.isEmpty())
            return;
        static const QRegularExpression clock(QStringLiteral("\\b(\\d{1,2}:\\d{2})\\b"));
        for (const QString &text : MessageBar::history()) {
            if (!text.startsWith(QLatin1String("The connection dropped, but")))
                continue;
            for (auto it = clock.globalMatch(text); it.hasNext();) {
                QString time = it.next().captured(1);
                if (time.size() == 4)
                    time.prepend(u'0');
                QVERIFY2(typed.contains(time), qPrintable(QStringLiteral("told at %1, typed at %2: %3").arg(time, typed.join(u','), text)));
            }
        }
    }

private slots:
    void initTestCase()
    {
        api::detail::observeForTests([](const api::detail::AnyWrite &write) {
            seen()[write.decl->id] = write;
            samples()[write.decl->id] = write.body;
        });
    }

    void everyWriteInEveryMode_data()
    {
        QTest::addColumn<int>("driver");
        QTest::addColumn<Mode>("mode");
        const std::vector<Driver> all = drivers();
        // An area's rows only (TARVEL_WRITE_MODES_AREA), so that areas run side by side, and of
        // those one part (TARVEL_WRITE_MODES_PART, "1/2": the area's first, third... write). A
        // write's modes stay together: a later mode reads what an earlier one sent.
        const QString area = qEnvironmentVariable("TARVEL_WRITE_MODES_AREA");
        const QStringList part = qEnvironmentVariable("TARVEL_WRITE_MODES_PART", QStringLiteral("1/1")).split(u'/');
        const int partIndex = part.value(0).toInt() - 1, parts = part.value(1).toInt();
        QVERIFY2(parts > 0 && partIndex >= 0 && partIndex < parts, "TARVEL_WRITE_MODES_PART is k/n with 1 <= k <= n");
        int inArea = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!area.isEmpty() && all[i].area() != area)
                continue;
            if (inArea++ % parts != partIndex)
                continue;
            for (Mode mode : allModes())
                if (applies(all[i], mode))
                    QTest::addRow("%s (%s): %s", all[i].decl->id, qPrintable(all[i].name), qPrintable(modeName(mode)))
                        << int(i) << mode;
        }
    }

    void everyWriteInEveryMode()
    {
        QFETCH(int, driver);
        QFETCH(Mode, mode);
        const Driver d = drivers().at(size_t(driver));
        if (lifeMode(mode)) {
            runLifeRow(d, mode);
            return;
        }
        if (pageMode(mode)) {
            runPageRow(d, mode);
            return;
        }
        if (mode == Mode::FieldOff) {
            // In an evening west of UTC; a write that sends moments or days again in a morning east
            // of it, those moved only.
            int moments = 0;
            runRow(d, mode, 0, 0, &moments);
            if (moments > 0 && !QTest::currentTestFailed()) {
                cleanup();
                m_momentsOnly = true;
                runRow(d, mode, 0, 1);
                m_momentsOnly = false;
            }
            return;
        }
        if (mode == Mode::EmptyUnlisted) {
            // Each of the host's empty forms, a row of its own once the first shows what the write sends.
            int forms = 0;
            runRow(d, mode, 0, 0, &forms);
            for (int form = 1; form < forms && !QTest::currentTestFailed(); ++form) {
                cleanup();
                runRow(d, mode, form);
            }
            return;
        }
        if (mode != Mode::MomentForms) {
            runRow(d, mode);
            return;
        }
        // Each moment and day the write sends, in each of the host's forms, east and west of UTC:
        // a row of its own for each, made once the first shows what the write sends.
        int forms = 0;
        runRow(d, mode, 0, 0, &forms);
        for (int zone = 0; zone < int(std::size(kZones)) && !QTest::currentTestFailed(); ++zone)
            for (int form = zone == 0 ? 1 : 0; form < forms && !QTest::currentTestFailed(); ++form) {
                cleanup();
                runRow(d, mode, form, zone);
            }
    }

    void cleanup()
    {
        m_momentsOnly = false;
        if (m_scene)
            m_scene->api().setKeepAlive(false);
        // What the routine took may hold the scene's stores: gone with it.
        seen().clear();
        m_scene.reset();
    }

    // Every declared write has its driver: a new write cannot be added without being driven here.
    void everyDeclaredWriteIsDriven()
    {
        QStringList driven;
        for (const Driver &d : drivers())
            driven << QString::fromLatin1(d.decl->id);
        QStringList missing;
        for (const api::WriteDecl *decl : api::declared::all())
            if (!driven.contains(QLatin1String(decl->id)))
                missing << QString::fromLatin1(decl->id);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("declared writes without a driver: ") + missing.join(u", ")));
        // Each is run in one of the areas the table's tests take.
        for (const Driver &d : drivers())
            QVERIFY2(areas().contains(d.area()) && d.area() != QLatin1String("other"), d.decl->id);
    }
};

TARVEL_TEST(WriteModesTest)
#include "tst_write_modes.moc"
