#pragma once
// Calendar items for the page and form tests, placed relative to today so that the agenda and
// the Tasks tab (which open on today) show them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include "core/Json.h"

namespace samples {

inline QString at(int daysFromToday, const char *time)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate) + QLatin1Char('T') + QLatin1String(time);
}

inline Json item(int id, const char *kind, const char *title, const QString &start, const char *description = "")
{
    Json i = Json::object();
    i["id"] = id;
    i["event_type"] = kind;
    i["title"] = title;
    i["description"] = description;
    if (!start.isEmpty())
        i["start_datetime"] = start.toStdString();
    return i;
}

// Today: a reminder, a meeting and a task (in that reply order); tomorrow a task; one item of a
// kind nobody shows.
inline Json week()
{
    Json events = Json::array();
    events.push_back(item(1, "Reminder", "Pay rent", at(0, "08:00:00")));
    Json meeting = item(2, "Meeting", "Budget review", at(0, "10:00:00"), "Numbers for Q1");
    meeting["end_datetime"] = at(0, "10:45:00").toStdString();
    meeting["partners"] = Json::array({12, "anna@example.com"});
    events.push_back(meeting);
    Json task = item(3, "Task", "Call the bank", at(0, "11:00:00"), "About the meeting room loan");
    task["priority"] = "High";
    events.push_back(task);
    events.push_back(item(4, "Task", "File receipts", at(1, "09:00:00")));
    events.push_back(item(5, "task", "Lower-case kind", at(0, "09:00:00")));
    Json reply = Json::object();
    reply["events"] = events;
    return reply;
}

inline Json partners()
{
    Json list = Json::array();
    Json nordwind = Json::object();
    nordwind["id"] = 12;
    nordwind["partnername"] = "Nordwind";
    nordwind["email"] = "orders@nordwind.example";
    list.push_back(nordwind);
    Json reply = Json::object();
    reply["partners"] = list;
    return reply;
}

inline Json message(const char *text)
{
    Json reply = Json::object();
    reply["message"] = text;
    return reply;
}

} // namespace samples
