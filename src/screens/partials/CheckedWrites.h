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
#include "screens/partials/PageTasks.h"

class CheckedWrites : public QObject {
    Q_OBJECT
public:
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
    // A record became unsettled or the re-read settled them: the page offers its actions anew.
    void unsettledChanged();

private:
    bool readInsteadOfSending(const QString &record);
    PageTasks::ErrorHandler checked(QString record, PageTasks::ErrorHandler failed, std::function<void()> onReread = {});

    PageTasks *m_tasks;
    std::function<void()> m_reread;
    QSet<QString> m_unsettled;
    // What the pages' writes without an answer do once the re-read has answered.
    std::vector<std::function<void()>> m_onReread;
};
