#include "screens/partials/CheckedWrites.h"

#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "screens/partials/MessageBar.h"

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>
#include <QPointer>

CheckedWrites::CheckedWrites(PageTasks *tasks) : QObject(tasks), m_tasks(tasks)
{
    // A write decided on another page, or after this page last looked, is offered anew here too,
    // and its view here ends.
    connect(&api::PendingWrites::instance(), &api::PendingWrites::changed, this, &CheckedWrites::followStore);
    // Unresolved writes that cannot be kept on disk would be lost at the next start: told on the
    // page whose write it is.
    connect(&api::PendingWrites::instance(), &api::PendingWrites::keepFailed, this, [this](const QString &why) {
        if ((m_out > 0 || !m_shown.isEmpty()) && page())
            MessageBar::showError(page(), tr("The unresolved write could not be kept on this computer (%1): it would be "
                                             "lost if the program stopped now. Free some space or check the folder's rights.")
                                              .arg(why));
    });
}

bool CheckedWrites::shownSettled()
{
    if (m_shown.isEmpty() || !m_shownUnresolved || m_shownUnresolved())
        return false;
    decided(QString(), false, m_shown);
    return true;
}

void CheckedWrites::followStore()
{
    if (!shownSettled())
        emit unresolvedChanged();
    applyLocks();
}

QString CheckedWrites::textFor(api::Told told) const
{
    if (m_texts)
        if (const QString text = m_texts(told); !text.isEmpty())
            return text;
    if (told == api::Told::Found)
        return QStringLiteral("The connection dropped, but it was done");
    return api::WriteRoutine::text(told);
}

QWidget *CheckedWrites::page() const { return qobject_cast<QWidget *>(m_tasks->parent()); }

void CheckedWrites::setView(WriteCheckView *view)
{
    if (view == m_view)
        return;
    if (m_ownView && m_view)
        m_view->deleteLater();
    m_ownView = false;
    m_view = view;
    // Each button first reads the write's state again: one settled meanwhile (here or on another
    // page) ends the view and does nothing.
    connect(view, &WriteCheckView::checkAgainRequested, this, [this] {
        if (!shownSettled() && m_checkAgain)
            m_checkAgain();
    });
    connect(view, &WriteCheckView::sendAgainRequested, this, [this] {
        if (shownSettled())
            return;
        if (m_sendAgainInstead)
            m_sendAgainInstead();
        else if (m_sendAgain)
            m_sendAgain();
    });
    connect(view, &WriteCheckView::notDoneSaid, this, [this] {
        if (!shownSettled() && m_notDone)
            m_notDone();
    });
    connect(view, &WriteCheckView::chosen, this, [this](const Json &record) {
        if (!shownSettled() && m_choose)
            m_choose(record);
    });
    connect(view, &WriteCheckView::noneChosen, this, [this] {
        if (!shownSettled() && m_none)
            m_none();
    });
}

WriteCheckView *CheckedWrites::view()
{
    if (!m_view) {
        // At the foot of the page, in its flow, until the write is decided: the page's own
        // controls move up above it rather than lie under it. A page without a column to join
        // has it laid across its foot, above its content.
        auto *view = new WriteCheckView(page());
        setView(view);
        m_ownView = true;
        view->hide();
        if (auto *column = qobject_cast<QBoxLayout *>(page()->layout());
            column && (column->direction() == QBoxLayout::TopToBottom)) {
            column->addWidget(view);
            m_inFlow = true;
        } else {
            page()->installEventFilter(this);
        }
    }
    return m_view;
}

bool CheckedWrites::eventFilter(QObject *watched, QEvent *event)
{
    if (m_ownView && watched == page() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeView();
    return QObject::eventFilter(watched, event);
}

void CheckedWrites::placeView()
{
    if (!m_ownView || m_inFlow || !m_view || !page())
        return;
    const int margin = 8;
    const int width = page()->width() - 2 * margin;
    const int height = m_view->heightForWidth(width) > 0 ? m_view->heightForWidth(width) : m_view->sizeHint().height();
    m_view->setGeometry(margin, page()->height() - height - margin, width, height);
    m_view->raise();
}

QString CheckedWrites::differencesText(const std::vector<outcome::SetJudgement::Difference> &differing)
{
    QStringList lines;
    for (const outcome::SetJudgement::Difference &d : differing) {
        if (d.field.empty() || d.field.front() == '(')
            continue;
        const QString field = QString::fromStdString(d.field.substr(d.field.rfind('/') + 1));
        const QString now = d.now.is_null() ? tr("nothing") : QStringLiteral("\u201C%1\u201D").arg(json::textOrEmpty(d.now));
        lines << tr("%1: sent \u201C%2\u201D, the server holds %3").arg(field, json::textOrEmpty(d.sent), now);
    }
    return lines.join(u'\n');
}

void CheckedWrites::showUnresolved(api::Told told, const api::WriteDecl &decl, const std::vector<Json> &candidates,
                                   const QStringList &texts, bool announce, const QString &differs, bool resend,
                                   bool secretsNeeded)
{
    WriteCheckView::Shows shows = WriteCheckView::Shows::CheckAgain;
    if (!decl.lookable)
        shows = WriteCheckView::Shows::SendAgainOnly;
    else if (told == api::Told::Booked)
        shows = WriteCheckView::Shows::Booked;
    else if (told == api::Told::NotFoundYet)
        shows = WriteCheckView::Shows::NotFoundYet;
    else if (told == api::Told::Choose)
        shows = WriteCheckView::Shows::Candidates;
    else if (told == api::Told::Unknown && !differs.isEmpty())
        shows = WriteCheckView::Shows::Differs;
    // A write no read shows is told in the page's own words when it names it ("Voucher TEN of order
    // 812: …"), else as the routine tells it.
    const QString named = m_texts ? m_texts(told) : QString();
    QString text = decl.lookable || !named.isEmpty() ? textFor(told)
                                                     : QStringLiteral("The server did not answer: it may have been sent. "
                                                                      "Send it again only if it did not arrive.");
    if (secretsNeeded)
        text = api::WriteRoutine::secretsGoneText();
    const QString announced = shows == WriteCheckView::Shows::Differs ? outcome::differsText() : text;
    if (shows == WriteCheckView::Shows::Differs)
        text = outcome::differsText() + u'\n' + differs;
    // What the host holds beside what was sent stays with a save the host said it did, too.
    else if (shows == WriteCheckView::Shows::Booked && !differs.isEmpty())
        text += u'\n' + differs;
    view()->showState(shows, text, candidates, texts, resend);
    placeView();
    applyLocks();
    // Shown as it was left (a page opened again) is no change. Neither failed nor done: on the
    // neutral bar, so that neither the colour nor a screen reader tells it as an error.
    if (announce) {
        if (page())
            MessageBar::show(page(), shows == WriteCheckView::Shows::Differs ? announced + u'\n' + differs : text, MessageBar::Kind::Info);
        emit unresolvedChanged();
    }
}

void CheckedWrites::lockWhileUnresolved(QWidget *form, std::initializer_list<const api::WriteDecl *> decls)
{
    Locked locked{QPointer<QWidget>(form), {}};
    for (const api::WriteDecl *decl : decls)
        locked.decls << QString::fromLatin1(decl->id);
    m_locked << locked;
    applyLocks();
}

void CheckedWrites::lockWhileOut(QWidget *form)
{
    m_lockedWhileOut << QPointer<QWidget>(form);
    applyLocks();
}

void CheckedWrites::applyLocks()
{
    const bool unresolved = !m_shown.isEmpty() && m_shownUnresolved && m_shownUnresolved();
    const QString shownDecl = m_shown.section(u'|', 0, 0);
    for (const Locked &locked : std::as_const(m_locked))
        if (locked.form)
            locked.form->setEnabled(m_out == 0 && !(unresolved && (locked.decls.isEmpty() || locked.decls.contains(shownDecl))));
    for (const QPointer<QWidget> &form : m_lockedWhileOut)
        if (form)
            form->setEnabled(m_out == 0);
}

void CheckedWrites::sendsOut(int change)
{
    m_out = std::max(0, m_out + change);
    applyLocks();
}

void CheckedWrites::showFailure(const std::exception &e)
{
    qDebug().noquote() << "Request failed:" << errorText(e);
    MessageBar::showError(page(), errorText(e));
}

QString CheckedWrites::saidNotDoneText() { return tr("Not done, as you said: it can be done again."); }

void CheckedWrites::offerNotDone(int kind, const QString &text, const QString &toldText) { m_notDoneOffers.insert(kind, {text, toldText}); }

void CheckedWrites::decided(const QString &text, bool error, const QString &which)
{
    const bool otherShown = !which.isEmpty() && !m_shown.isEmpty() && m_shown != which && m_shownUnresolved && m_shownUnresolved();
    if (otherShown) {
        if (!text.isEmpty() && page())
            MessageBar::show(page(), text, error ? MessageBar::Kind::Error : MessageBar::Kind::Info);
        emit unresolvedChanged();
        return;
    }
    m_shown.clear();
    m_shownUnresolved = nullptr;
    if (m_view)
        m_view->showNothing();
    m_checkAgain = nullptr;
    m_sendAgain = nullptr;
    m_choose = nullptr;
    m_none = nullptr;
    m_notDone = nullptr;
    m_sendAgainInstead = nullptr;
    applyLocks();
    if (!text.isEmpty() && page())
        MessageBar::show(page(), text, error ? MessageBar::Kind::Error : MessageBar::Kind::Info);
    emit unresolvedChanged();
}
