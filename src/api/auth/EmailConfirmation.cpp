/*
 * Turns an e-mail address into a write that posts it to the host and gives back the reply's
 * message.
 */
#include "api/auth/EmailConfirmation.h"
#include "api/WriteCatalog.h"

namespace api::auth {

namespace {
QCoro::Task<QString> sendConfirmation(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to send confirmation email");
    rules.decodeFirst = false;
    const Json reply = co_await post(key, QStringLiteral("/auth/confirm-email"), std::move(body), rules);
    co_return messageOr(reply, QString());
}
} // namespace

Json confirmEmailBody(const QString &email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    return body;
}

api::Write<QString> confirmEmailWrite(QString email)
{
    // The record ignores case and outer blanks, so "ANN" and " ann " share "confirm:ann" and count
    // as one request; the body still sends the address as typed.
    const QString record = QStringLiteral("confirm:") + email.trimmed().toCaseFolded();
    return api::Write<QString>(api::declared::confirmEmail, record, confirmEmailBody(email), sendConfirmation, api::Look(),
                               [](const Json &) { return QString(); });
}

} // namespace api::auth
