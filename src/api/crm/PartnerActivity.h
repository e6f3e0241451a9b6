#pragma once
// What the partner page lists beside its details: the partner's invoices, quotations and
// appointments, the requests that fetch them and the rules that format and group them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/Money.h"

namespace crm {

// Request bodies: "partner" is null without a partner id; the calendar's "partner_id" is a
// single blank then.
Json documentsBody(const api::Session &session, const QString &userId, const std::optional<QString> &partnerId);
Json calendarBody(const api::Session &session, const std::optional<QString> &partnerId);

// "/invoicing/listinvoices/": the partner's invoices ("invoices", none when missing). Any failure
// comes back as one whose text is "Error: " and the first failure's text.
QCoro::Task<std::vector<Json>> fetchPartnerInvoices(std::optional<QString> partnerId);
// The partner's quotations through the quotation client ("/users/listquote/"), failing the same way.
QCoro::Task<std::vector<Json>> fetchPartnerQuotations(std::optional<QString> partnerId);
// "/crm/calendar/": the partner's appointments ("events", none when missing), sorted by start.
// A refusal (or a reply of JSON null) fails with the reply's "message", else the status code.
QCoro::Task<std::vector<Json>> loadSchedules(std::optional<QString> partnerId);

// Two decimals without grouping or currency; nothing, empty or unreadable text gives "0.00".
QString formatAmount(const Json &value);
// The total of a related document row: an invoice's "invoicetotal", else a quotation's
// "quotetotal"; 0 when it has neither.
Money relatedTotal(const Json &row);
// Day/month/year without leading zeros and without a time-zone change; text that is not an ISO
// date is given back unchanged, no value gives "".
QString formatDate(const Json &value);

// The tone of a document status (lower-cased): what colour the row's icon takes.
enum class StatusTone { Blue, Grey, Orange, Green, Purple, Red, Brown, BlueGrey };
StatusTone statusTone(const std::optional<QString> &status);
// The icon of a status, matched exactly.
enum class StatusGlyph { EditNote, Send, CheckCircle, LongReceipt, Cancel, Article };
StatusGlyph statusGlyph(const QString &status);

// Appointments.
std::optional<QDateTime> parseDateTime(const Json &value);
// Sorted by start, ascending; an appointment without a readable start counts as starting `now`.
std::vector<Json> sortedByStart(std::vector<Json> events, const QDateTime &now);
// The events on the selected day (all without a day); one without a readable start is hidden
// by any day.
std::vector<Json> visibleEvents(const std::vector<Json> &events, const std::optional<QDate> &day);
struct DayGroup {
    QDate day;
    std::vector<Json> events;
};
// The events by calendar day of their start (today for an unreadable start), days ascending.
std::vector<DayGroup> groupByDay(const std::vector<Json> &events, const QDate &today, const QDateTime &now);
// "No appointments", "Showing 1 appointment", "Showing 3 appointments".
QString summaryText(size_t count);

} // namespace crm
