/*
 * Fetches a partner's invoices, quotations and appointments, and supplies the functions that
 * format, colour, filter and group them for display. Both document fetches send the same body and
 * run through one wrapper that gives their failures a common wording, while appointments raise
 * their own errors and come back sorted. The appointment functions read "start_datetime" through
 * parseDateTime and differ in how they treat an event without a readable start. They take the
 * current day or time as an argument; only loadSchedules reads the clock itself.
 */
#include "api/crm/PartnerActivity.h"
#include "api/ObjectList.h"
#include "api/crm/Partners.h"
#include "api/sales/Quotations.h"
#include "core/Dates.h"
#include "core/Money.h"
#include "core/PreferenceKeys.h"

#include <algorithm>

namespace crm {

namespace {
// Any failure of a related-documents load reads "Error: " and the first failure's text.
QCoro::Task<std::vector<Json>> prefixedFailure(QCoro::Task<std::vector<Json>> fetch)
{
    // The text is collected in the handlers and thrown once below them. Each failure caught leaves
    // as Refused, whatever its kind was, so callers can show the text but not tell a lost
    // connection from a refusal.
    QString failure;
    try {
        co_return co_await std::move(fetch);
    } catch (const api::ApiError &e) {
        failure = e.displayText();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    throw api::ApiError(api::Failure::Refused, QStringLiteral("Error: ") + failure);
}

QCoro::Task<std::vector<Json>> partnerInvoices(std::optional<QString> partnerId)
{
    // The user id is looked up inside the wrapped coroutine, so a failure of the lookup gets the
    // "Error: " prefix too.
    const QString userId = co_await api::crm::userIdOrUsername();
    api::ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load invoices");
    Json reply = co_await api::readList(QStringLiteral("/invoicing/listinvoices/"),
                                        documentsBody(api::Session::current(), userId, partnerId), rules);
    co_return api::takeObjectList(reply, "invoices");
}

QCoro::Task<std::vector<Json>> partnerQuotations(std::optional<QString> partnerId)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    co_return co_await api::sales::fetchQuotations(documentsBody(api::Session::current(), userId, partnerId));
}

QDateTime startOr(const Json &event, const QDateTime &now)
{
    return parseDateTime(json::at(event, "start_datetime")).value_or(now);
}
} // namespace

// The user id is a parameter, not read from the session, because the callers get it from
// userIdOrUsername; calendarBody takes the session's id directly.
Json documentsBody(const api::Session &session, const QString &userId, const std::optional<QString> &partnerId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["partner"] = json::from(partnerId);
    body["userid"] = userId.toStdString();
    return body;
}

Json calendarBody(const api::Session &session, const std::optional<QString> &partnerId)
{
    Json body = Json::object();
    body["action"] = "get_calendar_details";
    body["org_id"] = session.orgId;
    body["myuser"] = session.userId;
    body["partner_id"] = partnerId ? partnerId->toStdString() : std::string(" ");
    body["types"] = Json::array({"Meeting", "Task", "Reminder"});
    body["include_partners"] = true;
    return body;
}

QCoro::Task<std::vector<Json>> fetchPartnerInvoices(std::optional<QString> partnerId)
{
    return prefixedFailure(partnerInvoices(std::move(partnerId)));
}

QCoro::Task<std::vector<Json>> fetchPartnerQuotations(std::optional<QString> partnerId)
{
    return prefixedFailure(partnerQuotations(std::move(partnerId)));
}

QCoro::Task<std::vector<Json>> loadSchedules(std::optional<QString> partnerId)
{
    const HttpReply raw = co_await api::readList(QStringLiteral("/crm/calendar/"), calendarBody(api::Session::current(), partnerId));
    std::optional<Json> reply = raw.json();
    // Decoding is checked before the status, so a 500 with an HTML page is raised as NotJson and
    // its status is not shown.
    if (!reply)
        throw api::ApiError(api::Failure::NotJson, QStringLiteral("The reply is not JSON"));
    // A 200 whose body is JSON null also ends here, since there is no object to take events from.
    if (raw.status != 200 || reply->is_null())
        throw api::ApiError(api::Failure::Refused, api::messageOr(*reply, QString::number(raw.status)));
    co_return sortedByStart(api::takeObjectList(*reply, "events"), QDateTime::currentDateTime());
}

QString formatAmount(const Json &value)
{
    return money::fixed2(Money::fromJson(value));
}

Money relatedTotal(const Json &row)
{
    const Json &invoiceTotal = json::at(row, "invoicetotal");
    // Only a null total falls through to the quotation's: a row with "invoicetotal" 0 and
    // "quotetotal" 50 gives 0, not 50.
    return Money::fromJson(invoiceTotal.is_null() ? json::at(row, "quotetotal") : invoiceTotal);
}

QString formatDate(const Json &value)
{
    if (value.is_null())
        return {};
    const QString text = json::text(value);
    const std::optional<QDateTime> moment = dates::parseIso(text);
    // The raw text is shown when it cannot be parsed, so the reader still sees what was stored.
    if (!moment)
        return text;
    // The date is taken from the moment as parsed: "2024-03-05T23:30:00" reads 5/3/2024.
    const QDate d = moment->date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// A missing status is treated as an empty one and gets BlueGrey, as does any status not listed.
// "Draft" and "draft" both give Grey.
StatusTone statusTone(const std::optional<QString> &status)
{
    const QString s = status.value_or(QString()).toLower();
    if (s == u"all")
        return StatusTone::Blue;
    if (s == u"draft")
        return StatusTone::Grey;
    if (s == u"sent")
        return StatusTone::Orange;
    if (s == u"confirmed")
        return StatusTone::Green;
    if (s == u"invoiced")
        return StatusTone::Purple;
    if (s == u"rejected")
        return StatusTone::Red;
    if (s == u"expired")
        return StatusTone::Brown;
    return StatusTone::BlueGrey;
}

// Case is not folded here as it is in statusTone: "Draft" would get the Grey tone but the general
// Article icon. "all" and "expired" have tones but no icon of their own.
StatusGlyph statusGlyph(const QString &status)
{
    if (status == u"draft")
        return StatusGlyph::EditNote;
    if (status == u"sent")
        return StatusGlyph::Send;
    if (status == u"confirmed")
        return StatusGlyph::CheckCircle;
    if (status == u"invoiced")
        return StatusGlyph::LongReceipt;
    if (status == u"rejected")
        return StatusGlyph::Cancel;
    return StatusGlyph::Article;
}

std::optional<QDateTime> parseDateTime(const Json &value)
{
    // Numbers are not read as timestamps; they count as having no start.
    if (!value.is_string())
        return std::nullopt;
    return dates::parseIso(json::text(value));
}

std::vector<Json> sortedByStart(std::vector<Json> events, const QDateTime &now)
{
    // The sort is stable, so events with equal starts, including all undated ones, keep their
    // incoming order. `now` is fixed for the whole sort, because a clock read at each comparison
    // could order the same pair differently and break the sort.
    std::stable_sort(events.begin(), events.end(),
                     [&](const Json &a, const Json &b) { return startOr(a, now) < startOr(b, now); });
    return events;
}

std::vector<Json> visibleEvents(const std::vector<Json> &events, const std::optional<QDate> &day)
{
    // Without a day even undated events are returned, in the order given.
    if (!day)
        return events;
    std::vector<Json> result;
    for (const Json &e : events) {
        const std::optional<QDateTime> start = parseDateTime(json::at(e, "start_datetime"));
        if (start && start->date() == *day)
            result.push_back(e);
    }
    return result;
}

// `today` should be the date of `now`: an undated event is placed under `today` but sorted within
// it as starting at `now`. With `now` at 10:00 it lands between events at 09:00 and 14:00 of that
// day.
std::vector<DayGroup> groupByDay(const std::vector<Json> &events, const QDate &today, const QDateTime &now)
{
    std::vector<DayGroup> groups;
    for (const Json &e : events) {
        const std::optional<QDateTime> start = parseDateTime(json::at(e, "start_datetime"));
        const QDate day = start ? start->date() : today;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const DayGroup &g) { return g.day == day; });
        if (it == groups.end())
            groups.push_back(DayGroup{day, {e}});
        else
            it->events.push_back(e);
    }
    // Each day has one group by now, so no two compare equal and a stable sort is not needed.
    std::sort(groups.begin(), groups.end(), [](const DayGroup &a, const DayGroup &b) { return a.day < b.day; });
    for (DayGroup &g : groups)
        g.events = sortedByStart(std::move(g.events), now);
    return groups;
}

QString summaryText(size_t count)
{
    if (count == 0)
        return QStringLiteral("No appointments");
    // Zero has been answered above, so only a count of 1 goes without the "s".
    return QStringLiteral("Showing %1 appointment%2").arg(count).arg(count > 1 ? QStringLiteral("s") : QString());
}

} // namespace crm
