#include "api/auth/Accounts.h"
#include "core/AppConfig.h"

namespace api::auth {

QCoro::Task<HttpReply> postAccount(QString path, Json body, QString language, std::chrono::milliseconds connectTimeout)
{
    Headers headers;
    headers << qMakePair(QByteArray("language"), language.toUtf8());
    HttpRequest request = Http::jsonPost(AppConfig::buildApiUrl(path), body, headers);
    request.connectTimeout = connectTimeout;
    co_return co_await Http::send(std::move(request));
}

} // namespace api::auth
