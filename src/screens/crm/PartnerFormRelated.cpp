// The partner page's related lists (invoices, quotations, appointments) and the appointment
// forms it opens.
#include "screens/crm/PartnerFormPage.h"
#include "api/crm/PartnerActivity.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/crm/PartnerRelatedTabs.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant

#include <QDebug>
#include <QStackedWidget>

// Returns a reference so that other code can assign the factory. The static is made on the first
// call, which makes it usable whatever the start-up order, and all pages share it. The three
// functions below work the same way.
PartnerFormPage::MeetingFormFactory &PartnerFormPage::meetingFormFactory()
{
    static MeetingFormFactory factory;
    return factory;
}

PartnerFormPage::TaskFormFactory &PartnerFormPage::taskFormFactory()
{
    static TaskFormFactory factory;
    return factory;
}

PartnerFormPage::ReminderFormFactory &PartnerFormPage::reminderFormFactory()
{
    static ReminderFormFactory factory;
    return factory;
}

PartnerFormPage::PaymentScreenFactory &PartnerFormPage::paymentScreenFactory()
{
    static PaymentScreenFactory factory;
    return factory;
}

// Makes the pages for both partner types at once, whatever the type is now; rebuildTabs later
// picks those to offer. A change of type thus needs no new widgets or connections.
void PartnerFormPage::buildRelatedTabs()
{
    m_purchaseOrdersTab = new QWidget(m_tabs);  // no purchase-order records exist yet
    m_purchaseOrdersTab->setObjectName(QStringLiteral("purchaseOrdersTab"));
    m_salesTab = new DocumentHistoryTab(DocumentHistoryTab::Kind::Quotations, m_tabs);
    m_invoicesTab = new DocumentHistoryTab(DocumentHistoryTab::Kind::Invoices, m_tabs);
    m_appointmentsTab = new AppointmentsTab(m_tabs);
    for (QWidget *w : {m_purchaseOrdersTab, static_cast<QWidget *>(m_salesTab), static_cast<QWidget *>(m_invoicesTab),
                       static_cast<QWidget *>(m_appointmentsTab)})
        m_tabs->addWidget(w);

    connect(m_invoicesTab, &DocumentHistoryTab::documentActivated, this, [this](const Json &row) {
        // The whole row travels in the route arguments under "invoice"; the sales list below does
        // the same under "quotation".
        Json args = Json::object();
        args["invoice"] = row;
        Navigator::of(this)->pushNamed(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(args));
    });
    connect(m_salesTab, &DocumentHistoryTab::documentActivated, this, [this](const Json &row) {
        Json args = Json::object();
        args["quotation"] = row;
        Navigator::of(this)->pushNamed(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(args));
    });
    connect(m_appointmentsTab, &AppointmentsTab::refreshRequested, this, &PartnerFormPage::_loadSchedules);
    connect(m_appointmentsTab, &AppointmentsTab::appointmentChosen, this,
            [this](const Json &event, AppointmentsTab::Action action) { openAppointment(event, int(action)); });
}

// An empty id counts as none, so callers need to test only whether there is a value.
std::optional<QString> PartnerFormPage::partnerId() const
{
    if (const Partner *p = partner(); p && p->id && !p->id->isEmpty())
        return p->id;
    return std::nullopt;
}

void PartnerFormPage::loadRelated()
{
    // Once per opening (and per partner id, which a new partner gets at its first save); a
    // redraw or a keystroke never fetches again. Without an id there is nothing to fetch.
    const std::optional<QString> id = partnerId();
    if (!id)
        return;
    if (m_tabPages.contains(m_invoicesTab) && m_invoicesLoadedFor != id) {
        // Noted before the answer is in, so repeated calls do not fetch twice. It also means a
        // failed load is not tried again from here for the same id.
        m_invoicesLoadedFor = id;
        m_invoicesTab->load(id);
    }
    if (m_tabPages.contains(m_salesTab) && m_salesLoadedFor != id) {
        m_salesLoadedFor = id;
        m_salesTab->load(id);
    }
    // Needs no check of m_tabPages, since rebuildTabs offers the appointments for every partner
    // type.
    if (m_schedulesLoadedFor != id) {
        m_schedulesLoadedFor = id;
        _loadSchedules();
    }
}

// Fetches on each call, without looking at m_schedulesLoadedFor: the refresh button and a closed
// form rely on that to see changes.
void PartnerFormPage::_loadSchedules()
{
    const std::optional<QString> id = partnerId();
    if (!id)
        return;
    setBusy(true);
    m_tasks->latest<std::vector<Json>>(
        Schedules, crm::loadSchedules(id),
        [this](std::vector<Json> events) {
            m_appointmentsTab->setEvents(std::move(events));
            setBusy(false);
        },
        [this](const std::exception &e) {
            // The appointments shown before stay.
            MessageBar::showError(this, QStringLiteral("Error loading schedules: ") + errorText(e));
            setBusy(false);
        });
}

// `action` is an int because the header only forward-declares AppointmentsTab and so cannot name
// its nested Action. Some pairs open nothing: "Reschedule" on a Reminder, and "Edit" or
// "Reschedule" on a type not listed here.
void PartnerFormPage::openAppointment(const Json &event, int action)
{
    const auto chosen = AppointmentsTab::Action(action);
    // A missing type counts as a meeting, the same default as eventType in PartnerRelatedTabs.cpp,
    // so the form opened matches the label on the tile.
    const QString type = json::at(event, "event_type").is_null() ? QStringLiteral("Meeting") : json::str(event, "event_type");
    if (type == u"Task")
        _openTaskForm(event);
    else if (type == u"Meeting")
        _openMeetingForm(event);
    else if (type == u"Reminder" && chosen != AppointmentsTab::Action::Reschedule)
        _openReminderForm(event);
    else if (chosen == AppointmentsTab::Action::Tap && type != u"Reminder")
        _openReminderForm(event);  // any other kind opens as a reminder when tapped
}

namespace {
// A start that is missing or cannot be read becomes the current time, so the form has a date to
// begin with.
QDateTime startOf(const Json &appointment)
{
    return crm::parseDateTime(json::at(appointment, "start_datetime")).value_or(QDateTime::currentDateTime());
}
} // namespace

// Takes over `form`, which may be null when no factory is installed; then nothing is pushed and
// nothing is reloaded.
QCoro::Task<void> PartnerFormPage::pushThenReloadSchedules(QWidget *form)
{
    Navigator *nav = Navigator::of(this);
    if (!form || !nav) {
        // Without a navigator nobody else has taken the form, so it is deleted here; deleting null
        // does nothing.
        delete form;
        co_return;
    }
    // The page can be destroyed while the form is open, and the coroutine still resumes. After the
    // co_await only `self` may be used, and only once checked.
    QPointer<PartnerFormPage> self(this);
    co_await nav->pushForResult(form);  // the form's own result does not matter: it may have changed things
    if (self)
        self->_loadSchedules();
}

// The forms are made outside the coroutines: GCC 12 cannot take brace-init lists inside one.
namespace {
QWidget *meetingForm(const Partner *partner, std::optional<Json> meeting)
{
    const auto &factory = PartnerFormPage::meetingFormFactory();
    if (!factory) {
        qDebug() << "The meeting form is not available in this build";
        return nullptr;
    }
    // A saved partner is offered as an attendee under its own name; a new one has no id yet.
    QList<Json> partners;
    QStringList preset;
    // An id of blanks counts as none. Without an id both lists stay empty and the form opens with
    // no attendee chosen.
    if (partner && partner->id && !partner->id->trimmed().isEmpty()) {
        Json known = Json::object();
        known["id"] = partner->id->toStdString();
        known["partnername"] = partner->partnername.toStdString();
        known["email"] = partner->email.value_or(QString()).toStdString();
        partners << known;
        preset << *partner->id;
    }
    return factory(partners, QDateTime::currentDateTime(), std::move(meeting), preset);
}

QWidget *taskForm(Json task)
{
    const auto &factory = PartnerFormPage::taskFormFactory();
    if (!factory) {
        qDebug() << "The task form is not available in this build";
        return nullptr;
    }
    // Read in a statement of its own because the call below moves `task` away, and the order in
    // which arguments are evaluated is not fixed.
    const QDateTime start = startOf(task);
    return factory(QList<Json>(), start, std::move(task));
}

QWidget *reminderForm(Json reminder)
{
    const auto &factory = PartnerFormPage::reminderFormFactory();
    if (!factory) {
        qDebug() << "The reminder form is not available in this build";
        return nullptr;
    }
    const QDateTime start = startOf(reminder);
    return factory(start, std::move(reminder));
}
} // namespace

// A QCoro task starts at once and runs on when its Task object is dropped, so the buttons call
// this without awaiting it. The partner is read before the first suspension, while the page is
// sure to exist.
QCoro::Task<void> PartnerFormPage::_openMeetingForm(std::optional<Json> meeting)
{
    co_await pushThenReloadSchedules(meetingForm(partner(), std::move(meeting)));
}

QCoro::Task<void> PartnerFormPage::_openTaskForm(Json task)
{
    co_await pushThenReloadSchedules(taskForm(std::move(task)));
}

QCoro::Task<void> PartnerFormPage::_openReminderForm(Json reminder)
{
    co_await pushThenReloadSchedules(reminderForm(std::move(reminder)));
}
