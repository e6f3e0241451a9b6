#pragma once
// One way for a page to send a write that books or changes something on the host, through the
// one write routine (api/Writes.h), and to show the one outcome it cannot know: the write went
// out and its answer never came. See the class for how.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>
#include "api/Writes.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/WriteCheckView.h"

class CheckedWrites : public QObject {
    Q_OBJECT
public:
    // The page's face on the write routine (api/Writes.h): a write goes out once through the
    // page's tasks (a second press while it runs sends nothing), and its outcome is told the same
    // way on every page. Answered, or found done after no answer: `done`. Refused, or failed
    // before it went out: `failed` (the message bar when none). Known not done after no answer:
    // the error bar says so and the action may be taken again. Unresolved: the check view shows
    // what the look found, with "Check again", "Send again" or the records to choose among, and
    // isUnresolved() holds until it is decided, here or on any page.
    //
    //     m_writes = new CheckedWrites(m_tasks);
    //     m_writes->send<QString>(Create, api::help::ticketWrite(draft), [this](QString m) { ... });
    explicit CheckedWrites(PageTasks *tasks);

    // The draft the page's new records are kept under until they are decided: its own, made when
    // the page opened, so that a second new form never shows, takes up or resolves the first's
    // write; or one it takes up (a draft opened again from its list's head row). A create that
    // names no record is sent, checked and shown under it.
    const QString &draft() const { return m_draft; }
    void adoptDraft(const QString &draft) { m_draft = draft; }
    template <typename T>
    api::Write<T> ownDraft(api::Write<T> write) const
    {
        if (write.decl().kind == outcome::Kind::Create && write.record().isEmpty())
            write.forDraft(m_draft);
        return write;
    }
    // Whether a write of this declaration is unresolved for the record; for a create that names
    // none, for this page's own draft.
    bool isUnresolvedHere(const api::WriteDecl &decl, const QString &record = {}) const
    {
        const QString key = record.isEmpty() && decl.kind == outcome::Kind::Create ? api::draftKey(m_draft) : record;
        return api::PendingWrites::instance().isUnresolved(decl, key);
    }
    // The form takes nothing while one of the page's writes is out or the write it shows is
    // unresolved: nothing typed meanwhile can be left unsent or be told saved when it was not.
    // Given back once the write is decided, here or on any page.
    // `decls`: only while a write of these is unresolved (none: any of the page's writes).
    void lockWhileUnresolved(QWidget *form, std::initializer_list<const api::WriteDecl *> decls = {});
    // Only while a write is out: for a form of several records (a wizard's steps), where a change
    // made while one step's write is unresolved is a write of its own, sent once that one is
    // looked for.
    void lockWhileOut(QWidget *form);

    template <typename T>
    bool send(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed = {})
    {
        return run<T>(kind, std::move(write), std::move(done), std::move(failed), Step::Send);
    }
    // "Send again" of a page that offers it in its own controls (a till's Enter): looks once more
    // first, as the view's button does.
    template <typename T>
    bool sendAgain(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed = {})
    {
        return run<T>(kind, std::move(write), std::move(done), std::move(failed), Step::SendAgain);
    }
    // "Check again" at the page's own word (a page opened again on a write whose look it must
    // make before anything is shown as found or offered): reads; nothing is sent.
    template <typename T>
    bool check(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed = {})
    {
        return run<T>(kind, std::move(write), std::move(done), std::move(failed), Step::Check);
    }
    // For an action that runs as a coroutine of its own and awaits the routine itself (a document's
    // status action, one row of a bulk run): tells the outcome as send() would have, with the same
    // view and the same "Check again", "Send again" and choices.
    template <typename T>
    void tell(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
              PageTasks::ErrorHandler failed = {})
    {
        told<T>(kind, write, outcome, std::move(done), std::move(failed));
    }
    // What the user reads of each outcome after no answer, for a page that names what it sent
    // ("the order"); for Found, the words before ": " and the record's name. Empty: the routine's words.
    void setTexts(std::function<QString(api::Told)> texts) { m_texts = std::move(texts); }
    QString textFor(api::Told told) const;
    // Every unresolved write offers the user's own word that it was not done: the write is then no
    // longer unresolved, and its action is offered again. A page names it in its own words for the
    // writes sent under `kind` (`text`: "It was not imported", told with `toldText`).
    void offerNotDone(int kind, const QString &text, const QString &toldText);
    static QString saidNotDoneText();
    // "Send again" runs this instead while the write shown is one whose body is gone (an import
    // whose file must be picked again); cleared once the write is decided.
    void setSendAgainInstead(std::function<void()> sendAgain) { m_sendAgainInstead = std::move(sendAgain); }
    // Runs after every outcome a look decided (any but an answer): a page that must read its
    // lists again whatever the look found.
    void setAfterLook(std::function<void(api::Told)> afterLook) { m_afterLook = std::move(afterLook); }

    // A page that opens a record shows its unresolved write, if one stands, as it was left.
    template <typename T>
    void showIfUnresolved(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed = {})
    {
        write = ownDraft(std::move(write));
        const std::optional<api::Pending> pending = write.store().pending(write.decl(), write.record());
        if (!pending)
            return;
        api::Outcome<T> left;
        left.told = pending->state == api::Pending::State::NotFoundYet ? api::Told::NotFoundYet : api::Told::Unknown;
        if (pending->booked)
            left.told = api::Told::Booked;
        left.booked = pending->booked;
        // Left with records to choose among: they are offered again as they were.
        if (pending->state == api::Pending::State::Choose && !pending->candidates.empty()) {
            left.told = api::Told::Choose;
            left.candidates = pending->candidates;
        }
        if (!write.decl().lookable)
            left.told = api::Told::Unknown;
        left.secretsNeeded = pending->secretsGone && (write.look().needsSecrets || !write.decl().lookable);
        // A save left reading neither as sent nor as before is shown again with what differed.
        if (left.told == api::Told::Unknown || left.told == api::Told::Booked)
            left.differing = pending->differing;
        told<T>(kind, write, left, std::move(done), std::move(failed), false);
    }
    // Whether a write of this declaration for the record is unresolved (in the program's store).
    static bool isUnresolved(const api::WriteDecl &decl, const QString &record = {})
    {
        return api::PendingWrites::instance().isUnresolved(decl, record);
    }
    // The records with an unresolved write of any of these declarations. A list that shows the
    // unresolved write of a row it lists asks this once per load and looks only at those rows:
    // asked row by row, 100,000 rows cost more than reading them.
    static QSet<QString> unresolvedRecords(std::initializer_list<const api::WriteDecl *> decls)
    {
        QSet<QString> records;
        for (const api::WriteDecl *decl : decls)
            for (const QString &record : api::PendingWrites::instance().records(*decl))
                records.insert(record);
        return records;
    }
    // Where the unresolved write is shown; by default a panel across the foot of the page.
    void setView(WriteCheckView *view);
    WriteCheckView *view();

signals:
    // A write became unresolved or was decided (here or on another page): the page offers its
    // actions anew.
    void unresolvedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Step { Send, Check, SendAgain };
    template <typename T>
    bool run(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed, Step step);
    template <typename T>
    void told(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
              PageTasks::ErrorHandler failed, bool announce = true);
    template <typename T>
    void tellOutcome(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
                     PageTasks::ErrorHandler failed, bool announce);
    // `resend`: "Send again" and "It was not done" are offered (not for a write the host said it did);
    // `secretsNeeded`: kept without its secrets, it waits for them to be typed again.
    void showUnresolved(api::Told told, const api::WriteDecl &decl, const std::vector<Json> &candidates,
                        const QStringList &texts, bool announce, const QString &differs = {}, bool resend = true,
                        bool secretsNeeded = false);
    // The write shown was decided elsewhere (or this page's lock is to follow the store again).
    void followStore();
    // The write shown is still unresolved; once it is not, its view ends (true: it ended).
    bool shownSettled();
    void applyLocks();
    // A write decided: `which` is its key (shownKey). The view is cleared only when it shows that
    // write, or one that is no longer unresolved: another write's answer never hides the check of
    // one still unresolved (a bulk run's rows).
    void decided(const QString &text, bool error, const QString &which = {});
    template <typename T>
    static QString shownKey(const api::Write<T> &write)
    {
        return QString::fromLatin1(write.decl().id) + QLatin1Char('|') + write.record();
    }
    // What a save read again holds beside what was sent, one line a field.
    static QString differencesText(const std::vector<outcome::SetJudgement::Difference> &differing);
    QWidget *page() const;
    void placeView();

    void sendsOut(int change);
    void showFailure(const std::exception &e);

    PageTasks *m_tasks = nullptr;
    QString m_draft = api::newDraft();
    struct Locked {
        QPointer<QWidget> form;
        QStringList decls;  // the declarations' ids; empty: any
    };
    QList<Locked> m_locked;
    QList<QPointer<QWidget>> m_lockedWhileOut;
    int m_out = 0;
    // A view the page gave may go with a form that closes: the page's own one then stands in.
    QPointer<WriteCheckView> m_view;
    bool m_ownView = false;
    bool m_inFlow = false;  // the own view sits in the page's column
    // What the view's buttons do for the write it shows.
    std::function<void()> m_checkAgain;
    std::function<void()> m_sendAgain;
    std::function<void(const Json &)> m_choose;
    std::function<void()> m_none;
    std::function<void()> m_notDone;
    std::function<void()> m_sendAgainInstead;
    // The write the view shows, and whether it is still unresolved.
    QString m_shown;
    std::function<bool()> m_shownUnresolved;
    QHash<int, std::pair<QString, QString>> m_notDoneOffers;
    std::function<QString(api::Told)> m_texts;
    std::function<void(api::Told)> m_afterLook;
};

template <typename T>
bool CheckedWrites::run(int kind, api::Write<T> given, std::function<void(T)> done, PageTasks::ErrorHandler failed, Step step)
{
    const api::Write<T> write = ownDraft(std::move(given));
    QPointer<CheckedWrites> self(this);
    // Whichever way it ends, the form is given back.
    auto counted = std::make_shared<bool>(false);
    auto ended = [self, counted] {
        if (self && *counted) {
            *counted = false;
            self->sendsOut(-1);
        }
    };
    auto make = [write, step, self, counted]() -> QCoro::Task<api::Outcome<T>> {
        if (self && !*counted) {
            *counted = true;
            self->sendsOut(+1);
        }
        switch (step) {
        case Step::Check:
            return api::WriteRoutine::check(write);
        case Step::SendAgain:
            return api::WriteRoutine::sendAgain(write);
        case Step::Send:
            break;
        }
        return api::WriteRoutine::send(write);
    };
    auto answered = [self, kind, write, done, failed, ended](api::Outcome<T> outcome) {
        ended();
        if (self)
            self->told<T>(kind, write, outcome, done, failed);
    };
    auto refused = [self, failed, ended](const std::exception &e) {
        ended();
        if (failed)
            failed(e);
        else if (self)
            self->showFailure(e);
    };
    const bool started = m_tasks->exclusive<api::Outcome<T>>(kind, make, answered, refused);
    if (started && m_view)
        m_view->setBusy(true);
    return started;
}

template <typename T>
void CheckedWrites::told(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
                         PageTasks::ErrorHandler failed, bool announce)
{
    tellOutcome<T>(kind, write, outcome, std::move(done), std::move(failed), announce);
    if (announce && m_afterLook && outcome.told != api::Told::Answered && outcome.told != api::Told::Settled)
        m_afterLook(outcome.told);
}

template <typename T>
void CheckedWrites::tellOutcome(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
                                PageTasks::ErrorHandler failed, bool announce)
{
    if (m_view)
        m_view->setBusy(false);
    if (outcome.done()) {
        QString text;
        if (outcome.told != api::Told::Answered) {
            text = outcome.afterAll ? api::WriteRoutine::text(outcome.told, true) : textFor(outcome.told);
            if (outcome.afterAll && outcome.told == api::Told::Found)
                text.chop(1);  // its full stop: the record's name follows
            // The record the look found or the user chose, named as the user knows it.
            if (outcome.told == api::Told::Found) {
                const auto &name = write.look().name ? write.look().name : write.look().describe;
                text += name ? QStringLiteral(": ") + name(outcome.record) : QStringLiteral(".");
            }
        }
        decided(QString(), false, shownKey(write));
        if (done)
            done(*outcome.value);
        if (!text.isEmpty())
            MessageBar::show(page(), text);
        return;
    }
    if (outcome.notDone() || outcome.told == api::Told::Settled) {
        decided(textFor(outcome.told), outcome.notDone(), shownKey(write));
        return;
    }
    // Each of these runs from its own button, and what it runs replaces all of them: it works on
    // copies, never on the captures of a function being replaced.
    QPointer<CheckedWrites> self(this);
    m_checkAgain = [self, kind, write, done, failed] {
        const QPointer<CheckedWrites> page = self;
        const api::Write<T> w = write;
        if (page)
            page->run<T>(kind, w, done, failed, Step::Check);
    };
    m_sendAgain = [self, kind, write, done, failed] {
        const QPointer<CheckedWrites> page = self;
        const api::Write<T> w = write;
        if (page)
            page->run<T>(kind, w, done, failed, Step::SendAgain);
    };
    m_choose = [self, kind, write, done, failed](const Json &record) {
        const QPointer<CheckedWrites> page = self;
        const api::Write<T> w = write;
        const std::function<void(T)> d = done;
        const PageTasks::ErrorHandler f = failed;
        const Json chosen = record;
        if (page)
            page->told<T>(kind, w, api::WriteRoutine::choose(w, chosen), d, f);
    };
    m_none = [self, kind, write, done, failed, candidates = outcome.candidates] {
        const QPointer<CheckedWrites> page = self;
        const api::Write<T> w = write;
        const std::function<void(T)> d = done;
        const PageTasks::ErrorHandler f = failed;
        const std::vector<Json> shown = candidates;
        if (page)
            page->told<T>(kind, w, api::WriteRoutine::noneOfThese(w, shown), d, f);
    };
    const std::pair<QString, QString> notDoneOffer = m_notDoneOffers.value(kind);
    m_notDone = [self, write, told = notDoneOffer.second.isEmpty() ? saidNotDoneText() : notDoneOffer.second] {
        const QPointer<CheckedWrites> page = self;
        const api::Write<T> w = write;
        const QString text = told;
        if (!page)
            return;
        const api::Told told = api::WriteRoutine::notDone(w).told;
        // One the host said it did is not the user's to undo (no such button is offered for it).
        if (told == api::Told::Booked)
            return;
        page->decided(told == api::Told::Settled ? QString() : text, false, shownKey(w));
    };
    view()->setNotDoneText(notDoneOffer.first);
    m_shown = shownKey(write);
    m_shownUnresolved = [write] { return write.store().pending(write.decl(), write.record()).has_value(); };
    QStringList texts;
    for (const Json &candidate : outcome.candidates)
        texts << (write.look().describe ? write.look().describe(candidate) : QString());
    showUnresolved(outcome.told, write.decl(), outcome.candidates, texts, announce, differencesText(outcome.differing),
                   !outcome.booked, outcome.secretsNeeded);
}
