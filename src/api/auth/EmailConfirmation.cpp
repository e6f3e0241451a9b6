#include "api/auth/EmailConfirmation.h"

namespace api::auth {

Json confirmEmailBody(const QString &email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    return body;
}

QCoro::Task<QString> sendEmailConfirmation(QString email)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to send confirmation email");
    rules.decodeFirst = false;
    const Json reply = co_await post(QStringLiteral("/auth/confirm-email"), confirmEmailBody(email), rules);
    co_return messageOr(reply, QString());
}

} // namespace api::auth
