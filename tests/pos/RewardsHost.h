#pragma once
// The loyalty and voucher requests as the host answers them: one reply per request "type",
// scripted by the test, and the bodies that were sent, by type.
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"

#include <QHash>
#include <QSharedPointer>

namespace rewardstest {

struct RewardsHost {
    QSharedPointer<QHash<QString, testkit::ScriptedReply>> replies = QSharedPointer<QHash<QString, testkit::ScriptedReply>>::create();

    void set(const QString &type, testkit::ScriptedReply reply) { replies->insert(type, std::move(reply)); }
    void set(const QString &type, const char *body) { set(type, testkit::ScriptedReply::json(200, testkit::js(body))); }
    void install(testkit::FakeApiHost &api) const
    {
        api.handle(QStringLiteral("/pointofsale"), [replies = replies](const testkit::RecordedRequest &request) {
            const QString type = request.json ? json::str(*request.json, "type") : QString();
            return replies->value(type, testkit::ScriptedReply::json(404, Json::object()));
        });
    }
};

inline QList<Json> sent(testkit::FakeApiHost &api, const QString &type)
{
    QList<Json> bodies;
    for (const testkit::RecordedRequest &request : api.requests(QStringLiteral("/pointofsale")))
        if (request.json && json::str(*request.json, "type") == type)
            bodies << *request.json;
    return bodies;
}

} // namespace rewardstest
