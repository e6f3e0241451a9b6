#pragma once
// One way for a page to send a write that books or changes something on the host, and to deal
// with the one outcome it cannot know: the write went out and its answer never came (the
// connection dropped, or its time ran out once it was sent: api::Failure::NoAnswer). The host
// may have booked it or not, so it is never sent again blindly:
//
//  1. The write goes out once, through the page's tasks: a second press while it runs sends
//     nothing.
//  2. Answered: `done`. Refused, or failed before it went out: `failed` shows the page's error,
//     and the user may send it again at once.
//  3. Unanswered: `failed` shows the page's error ("The connection dropped before the server
//     answered; check before trying again"), the record the write was for is marked unsettled,
//     and the page's re-read runs: it reads again what the write would have changed.
//  4. While a record is unsettled the page does not offer its action (isUnsettled), and a
//     press that reaches send() anyway re-reads instead of sending.
//  5. When its re-read has answered, the page calls settle(): it shows what the host holds, and
//     offers the action again only from that (a quotation the re-read shows invoiced no longer
//     offers "Create Invoice"; a bank account that now exists is not offered for saving again).
//
// The re-read runs as the page's `latest` load of its kind, so that a load started before the
// write cannot answer after it and settle the record on what the host held before.
//
//     m_writes = new CheckedWrites(m_tasks, [this] { load(); });
//     m_writes->send<QString>(Create, accountKey, [=] { return api::accounting::create(...); },
//                             [this](QString message) { ... },
//                             [this](const std::exception &e) { MessageBar::showError(this, errorText(e)); });
//     ... and where load() is answered:  m_writes->settle();
//
// Most pages tell the outcome from the re-read itself: they pass `onReread` to send(). Without an
// answer the error bar then says so in the no-answer words (never the page's own "failed", which
// `failed` keeps for refusals and failures before sending), and `onReread` runs once the re-read
// has answered (in settle()): it tells what the host was found to hold and goes on from there,
// as `done` would when the write is found done.
//
// A write that runs in a coroutine of its own (a document's status action) hands its failure to
// unanswered(), which does step 3 when it was the unknown outcome.
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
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

    // A page that opens a record shows its unresolved write, if one stands, as it was left.
    template <typename T>
    void showIfUnresolved(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed = {})
    {
        const std::optional<api::Pending> pending = write.store().pending(write.decl(), write.record());
        if (!pending)
            return;
        api::Outcome<T> left;
        left.told = pending->state == api::Pending::State::NotFoundYet ? api::Told::NotFoundYet : api::Told::Unknown;
        if (!write.decl().lookable)
            left.told = api::Told::Unknown;
        told<T>(kind, write, left, std::move(done), std::move(failed), false);
    }
    // Whether a write of this declaration for the record is unresolved (in the program's store).
    static bool isUnresolved(const api::WriteDecl &decl, const QString &record = {})
    {
        return api::PendingWrites::instance().isUnresolved(decl, record);
    }
    // Where the unresolved write is shown; by default a panel across the foot of the page.
    void setView(WriteCheckView *view);
    WriteCheckView *view();

    // `reread` reads again what the page's writes change; owned by the page through its tasks.
    CheckedWrites(PageTasks *tasks, std::function<void()> reread);

    // Sends the write `make` creates, for `record` (a key of the page's choosing: the account, the
    // quotation's id; empty for the page as a whole). False when nothing was sent: one of this
    // kind still runs, or the record is unsettled (then it is read again instead).
    template <typename T, typename Make>
    bool send(int kind, const QString &record, Make &&make, std::function<void(T)> done, PageTasks::ErrorHandler failed)
    {
        if (readInsteadOfSending(record))
            return false;
        return m_tasks->exclusive<T>(kind, std::forward<Make>(make), std::move(done), checked(record, std::move(failed)));
    }
    bool send(int kind, const QString &record, const std::function<QCoro::Task<void>()> &make, std::function<void()> done,
              PageTasks::ErrorHandler failed);
    template <typename T, typename Make>
    bool send(int kind, const QString &record, Make &&make, std::function<void(T)> done, PageTasks::ErrorHandler failed,
              std::function<void()> onReread)
    {
        if (readInsteadOfSending(record))
            return false;
        return m_tasks->exclusive<T>(kind, std::forward<Make>(make), std::move(done),
                                     checked(record, std::move(failed), std::move(onReread)));
    }
    bool send(int kind, const QString &record, const std::function<QCoro::Task<void>()> &make, std::function<void()> done,
              PageTasks::ErrorHandler failed, std::function<void()> onReread);

    // For a write's failure reported elsewhere: true (and step 3 done) when it was unanswered.
    bool unanswered(const std::exception &failure, const QString &record = {});

    bool isUnsettled(const QString &record = {}) const { return m_unsettled.contains(record); }
    bool anyUnsettled() const { return !m_unsettled.isEmpty(); }
    // The page's re-read answered: every record shows as the host holds it.
    void settle();

signals:
    // A write became unresolved or was decided (here or on another page): the page offers its
    // actions anew.
    void unresolvedChanged();
    // A record became unsettled or the re-read settled them: the page offers its actions anew.
    void unsettledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Step { Send, Check, SendAgain };
    template <typename T>
    bool run(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed, Step step);
    template <typename T>
    void told(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
              PageTasks::ErrorHandler failed, bool announce = true);
    void showUnresolved(api::Told told, const api::WriteDecl &decl, const std::vector<Json> &candidates,
                        const QStringList &texts, bool announce);
    void decided(const QString &text, bool error);
    QWidget *page() const;
    void placeView();

    bool readInsteadOfSending(const QString &record);
    PageTasks::ErrorHandler checked(QString record, PageTasks::ErrorHandler failed, std::function<void()> onReread = {});

    PageTasks *m_tasks;
    // A view the page gave may go with a form that closes: the page's own one then stands in.
    QPointer<WriteCheckView> m_view;
    bool m_ownView = false;
    // What the view's buttons do for the write it shows.
    std::function<void()> m_checkAgain;
    std::function<void()> m_sendAgain;
    std::function<void(const Json &)> m_choose;
    std::function<void()> m_none;
    std::function<QString(api::Told)> m_texts;
    std::function<void()> m_reread;
    QSet<QString> m_unsettled;
    // What the pages' writes without an answer do once the re-read has answered.
    std::vector<std::function<void()>> m_onReread;
};

template <typename T>
bool CheckedWrites::run(int kind, api::Write<T> write, std::function<void(T)> done, PageTasks::ErrorHandler failed, Step step)
{
    auto make = [write, step]() -> QCoro::Task<api::Outcome<T>> {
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
    QPointer<CheckedWrites> self(this);
    auto answered = [self, kind, write, done, failed](api::Outcome<T> outcome) {
        if (self)
            self->told<T>(kind, write, outcome, done, failed);
    };
    const bool started = m_tasks->exclusive<api::Outcome<T>>(kind, make, answered, failed);
    if (started && m_view)
        m_view->setBusy(true);
    return started;
}

template <typename T>
void CheckedWrites::told(int kind, const api::Write<T> &write, const api::Outcome<T> &outcome, std::function<void(T)> done,
                         PageTasks::ErrorHandler failed, bool announce)
{
    if (m_view)
        m_view->setBusy(false);
    if (outcome.done()) {
        QString text;
        if (outcome.told != api::Told::Answered) {
            text = textFor(outcome.told);
            // The record the look found or the user chose, named as the user knows it.
            if (outcome.told == api::Told::Found) {
                const auto &name = write.look().name ? write.look().name : write.look().describe;
                text += name ? QStringLiteral(": ") + name(outcome.record) : QStringLiteral(".");
            }
        }
        decided(QString(), false);
        if (done)
            done(*outcome.value);
        if (!text.isEmpty())
            MessageBar::show(page(), text);
        return;
    }
    if (outcome.notDone() || outcome.told == api::Told::Settled) {
        decided(textFor(outcome.told), outcome.notDone());
        return;
    }
    QPointer<CheckedWrites> self(this);
    m_checkAgain = [self, kind, write, done, failed] {
        if (self)
            self->run<T>(kind, write, done, failed, Step::Check);
    };
    m_sendAgain = [self, kind, write, done, failed] {
        if (self)
            self->run<T>(kind, write, done, failed, Step::SendAgain);
    };
    m_choose = [self, kind, write, done, failed](const Json &record) {
        if (self)
            self->told<T>(kind, write, api::WriteRoutine::choose(write, record), done, failed);
    };
    m_none = [self, kind, write, done, failed, candidates = outcome.candidates] {
        if (self)
            self->told<T>(kind, write, api::WriteRoutine::noneOfThese(write, candidates), done, failed);
    };
    QStringList texts;
    for (const Json &candidate : outcome.candidates)
        texts << (write.look().describe ? write.look().describe(candidate) : QString());
    showUnresolved(outcome.told, write.decl(), outcome.candidates, texts, announce);
}
