#pragma once
// What a write sent through the write routine came to, as a word a test compares: "answered",
// "found", "choose", "not found yet", "saved", "not saved", "done", "not done", "unknown",
// "booked" (answered 2xx without what the write reads, not found yet), "settled", or the text of the failure it raised (a refusal, a failure before it went out).
#include <QString>
#include "api/Writes.h"
#include "core/AppError.h"
#include "testkit/Await.h"

namespace testkit {

inline QString toldWord(api::Told told)
{
    switch (told) {
    case api::Told::Answered:
        return QStringLiteral("answered");
    case api::Told::Found:
        return QStringLiteral("found");
    case api::Told::Choose:
        return QStringLiteral("choose");
    case api::Told::NotFoundYet:
        return QStringLiteral("not found yet");
    case api::Told::Saved:
        return QStringLiteral("saved");
    case api::Told::NotSaved:
        return QStringLiteral("not saved");
    case api::Told::Done:
        return QStringLiteral("done");
    case api::Told::NotDone:
        return QStringLiteral("not done");
    case api::Told::Unknown:
        return QStringLiteral("unknown");
    case api::Told::Booked:
        return QStringLiteral("booked");
    case api::Told::Settled:
        return QStringLiteral("settled");
    }
    return QString();
}

template <typename T>
QString told(QCoro::Task<api::Outcome<T>> task)
{
    try {
        return toldWord(testkit::await(std::move(task)).told);
    } catch (const std::exception &e) {
        return errorText(e);
    }
}

// Sends the write through the routine: what it came to.
template <typename T>
QString sendWrite(api::Write<T> write)
{
    return told(api::WriteRoutine::send(std::move(write)));
}

// Sends the write through the routine and hands back its answer (or the value the look found);
// throws what the write raised, and fails loudly when it is unresolved.
template <typename T>
T sent(api::Write<T> write)
{
    api::Outcome<T> outcome = testkit::await(api::WriteRoutine::send(std::move(write)));
    if (!outcome.value)
        throw AppError(QStringLiteral("the write is unresolved: ") + toldWord(outcome.told));
    return std::move(*outcome.value);
}

// The same as a task, for helpers that take one (failureText): the answer, or the value the look
// found; an unresolved write fails.
template <typename T>
QCoro::Task<T> sending(api::Write<T> write)
{
    api::Outcome<T> outcome = co_await api::WriteRoutine::send(std::move(write));
    if (!outcome.value)
        throw AppError(QStringLiteral("the write is unresolved: ") + toldWord(outcome.told));
    co_return std::move(*outcome.value);
}

} // namespace testkit
