#include "core/Http.h"
#include "core/PreferenceKeys.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Money.h"
#include "core/OffThread.h"
#include "core/Preferences.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <functional>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
int g_divisor = 1;
int g_inFlight = 0;

// A request in flight whose overall limit a test may end at a moment of its choosing, rather
// than race a short timer against a busy machine.
struct OverallLimit {
    const bool *sent;
    bool once;  // a write, sent a single time
    std::function<void()> cut;
    std::function<void()> drop;  // ends it as a dropped connection
};

std::vector<OverallLimit *> &overallLimits()
{
    static std::vector<OverallLimit *> limits;
    return limits;
}

// Keeps a request's limit listed while its coroutine waits.
struct ListedLimit {
    OverallLimit limit;
    explicit ListedLimit(OverallLimit l) : limit(std::move(l)) { overallLimits().push_back(&limit); }
    ~ListedLimit() { std::erase(overallLimits(), &limit); }
    ListedLimit(const ListedLimit &) = delete;
    ListedLimit &operator=(const ListedLimit &) = delete;
};

// Counts a request from its start until its coroutine ends, whichever way it ends.
struct InFlight {
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

// Qt opens at most six connections per host and queues further requests, while each
// request's connection timer already runs: a request waiting behind slow ones would time out
// without ever trying to connect. So no manager is given more requests at once than it can
// send at once; further requests go to another manager of the pool.
constexpr int requestsPerManager = 6;

struct Lane {
    QNetworkAccessManager *manager;
    int running = 0;
};

std::vector<Lane> &lanes()
{
    static std::vector<Lane> pool;
    return pool;
}

QNetworkAccessManager *takeLane()
{
    for (Lane &lane : lanes())
        if (lane.running < requestsPerManager) {
            ++lane.running;
            return lane.manager;
        }
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    // One cookie jar for the whole pool, as with a single manager.
    static QNetworkCookieJar *cookies = new QNetworkCookieJar(QCoreApplication::instance());
    manager->setCookieJar(cookies);
    cookies->setParent(QCoreApplication::instance());  // setCookieJar took it over
    lanes().push_back({manager, 1});
    return manager;
}

void releaseLane(QNetworkAccessManager *manager)
{
    for (Lane &lane : lanes())
        if (lane.manager == manager)
            --lane.running;
}

enum class Cut { None, Connect, Overall, TooLarge };

// A request body that can be read once only: Qt finds it cannot rewind it and gives up on a
// resend rather than posting the same body again.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool atEnd() const override { return m_offset >= m_data.size() && QIODevice::atEnd(); }
    qint64 bytesAvailable() const override { return m_data.size() - m_offset + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 maximum) override
    {
        const qint64 n = qMin(maximum, qint64(m_data.size()) - m_offset);
        memcpy(out, m_data.constData() + m_offset, size_t(n));
        m_offset += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
};
} // namespace

std::chrono::milliseconds Timeouts::scale(std::chrono::milliseconds production)
{
    return production / g_divisor;
}

void Timeouts::setDivisorForTests(int divisor) { g_divisor = divisor > 0 ? divisor : 1; }

namespace {
QString dataSize(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat); }

// What has arrived of a reply's body, read straight onto the end of `into` (no copy of it on the way).
void takeAvailable(QIODevice &reply, QByteArray &into)
{
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype had = into.size();
    into.resize(had + available);
    const qint64 read = reply.read(into.data() + had, available);
    into.resize(had + qMax<qint64>(read, 0));
}

std::optional<Json> decodeBody(const QByteArray &body, bool consume = false, const json::EachEntries &lists = {})
{
    json::Decoding decoding = json::decode(body, Money::maxAmount, lists, consume);
    if (!decoding.value)
        return std::nullopt;
    if (decoding.givenTwice)
        throw AppError(QStringLiteral("The reply gives its \"%1\" twice").arg(*decoding.givenTwice));
    std::optional<QString> where = std::move(decoding.entryPast);
    if (!where && decoding.numberPast)
        where = json::numberPastLimit(*decoding.value, Money::maxAmount);
    if (where)
        throw AppError(where->isEmpty() ? QStringLiteral("The reply is a number past the range of amounts")
                                        : QStringLiteral("The reply's \"%1\" is past the range of amounts").arg(*where));
    return std::move(decoding.value);
}

// Decodes the reply's body where it arrived, for a request that reads lists as it is decoded:
// json() hands the outcome over, as it does a body decoded off the window's thread.
void decodeHere(HttpReply &reply, const json::EachEntries &lists)
{
    auto decoded = std::make_shared<HttpReply::Decoded>();
    try {
        decoded->value = decodeBody(reply.body, false, lists);
    } catch (...) {
        decoded->failure = std::current_exception();
    }
    reply.decoded = std::move(decoded);
}

// Decodes the reply's body on a thread of its own; json() hands the outcome over. With
// `consume`, the body is used up by the decoding and let go (releaseDecodedBody).
QCoro::Task<void> decodeOffThread(HttpReply &reply, bool consume, json::EachEntries lists)
{
    auto decoded = std::make_shared<HttpReply::Decoded>();
    std::function<void()> decode = [decoded, body = reply.body, consume, lists = std::move(lists)] {
#ifdef __GLIBC__
        // The reply's transfer left its buffers (a few times the body) freed on the window's
        // thread, where the values decoded here cannot take their place: this thread allocates
        // from its own pool. They go back to the system first, rather than sit beside the decoded
        // list at its peak (a few milliseconds here, 5 to 20 MB less at 100,000 rows).
        malloc_trim(0);
#endif
        try {
            decoded->value = decodeBody(body, consume, lists);
        } catch (...) {
            decoded->failure = std::current_exception();
        }
    };
    co_await offthread::run(std::move(decode));
    reply.decoded = std::move(decoded);
    if (consume)
        reply.body = QByteArray();
}
} // namespace

TooLargeError::TooLargeError(qint64 size, qint64 limit)
    : AppError(size > 0 ? QStringLiteral("The reply is too large: %1, more than the %2 it may have").arg(dataSize(size), dataSize(limit))
                        : QStringLiteral("The reply is too large: more than the %1 it may have").arg(dataSize(limit)))
{
}

std::optional<Json> HttpReply::json() const
{
    if (decoded && !decoded->handedOver) {
        decoded->handedOver = true;
        if (decoded->failure)
            std::rethrow_exception(decoded->failure);
        return std::move(decoded->value);
    }
    return decodeBody(body);
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpRequest Http::jsonPost(const QUrl &url, const Json &body, const Headers &extraHeaders)
{
    HttpRequest request;
    request.url = url;
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8"));
    request.headers << extraHeaders;
    request.body = json::dump(body);
    return request;
}

int Http::requestsInFlight() { return g_inFlight; }

int Http::expireSentRequestsForTests(SentRequests which)
{
    std::vector<std::function<void()>> cuts;
    for (const OverallLimit *limit : overallLimits())
        if (*limit->sent && (which == SentRequests::All || limit->once))
            cuts.push_back(limit->cut);
    for (const auto &cut : cuts)
        cut();
    return int(cuts.size());
}

void Http::endAll()
{
    // Counted in rounds: code that a failed request resumes may send another, a few rounds on.
    // An aborted reply may finish only once the network thread has answered, so each round
    // waits a moment for events rather than spinning; it ends early when something happens.
    for (int round = 0, quiet = 0; round < 200 && quiet < 3; ++round) {
        std::vector<std::function<void()>> drops;
        for (const OverallLimit *limit : overallLimits())
            drops.push_back(limit->drop);
        for (const auto &drop : drops)
            drop();
        QEventLoop settle;
        QTimer::singleShot(10, &settle, &QEventLoop::quit);
        settle.processEvents(QEventLoop::WaitForMoreEvents);
        // The waiting code resumes from zero timers, and pages gone meanwhile are deleted later.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = g_inFlight > 0 ? 0 : quiet + 1;
    }
}

namespace {
QCoro::Task<HttpReply> transfer(HttpRequest request, bool repeatable);
}

QCoro::Task<HttpReply> Http::send(HttpRequest request)
{
    return transfer(std::move(request), true);
}

QCoro::Task<HttpReply> Http::send(WriteKey key, HttpRequest request)
{
    key.markSent();
    HttpReply reply = co_await transfer(std::move(request), false);
    key.markAnswered(reply.status);
    // What came back after a write went out, before any endpoint reads it: a gateway's 502, 503
    // or 504, or a success or 5xx that is not the host's JSON object (a page, an array, nothing),
    // says nothing of what the host did; the host may have booked it behind the gateway. A write
    // never follows a redirect: the address it names answers for itself, not for the write, so a
    // 3xx is no answer either. A 4xx is the host's own word that it did not do it.
    const int status = reply.status;
    if (status == 502 || status == 503 || status == 504 || (status >= 300 && status < 400))
        throw NoAnswerError();
    if ((status >= 200 && status < 300) || status >= 500) {
        std::optional<Json> body;
        try {
            body = decodeBody(reply.body);
        } catch (const std::exception &) {
        }
        if (!body || !body->is_object())
            throw NoAnswerError();
    }
    co_return reply;
}

namespace {
QCoro::Task<HttpReply> transfer(HttpRequest request, bool repeatable)
{
    const InFlight counted;
    QNetworkRequest qreq(request.url);
    for (const auto &h : request.headers)
        qreq.setRawHeader(h.first, h.second);
    // Certificates are verified by Qt's defaults; nothing here relaxes them.
    // Redirects are followed only within the same scheme, host and port: Qt would otherwise
    // resend the token, the body and every header to whatever host the reply names.
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkAccessManager *manager = takeLane();
    QNetworkReply *reply = nullptr;
    const bool once = !repeatable && request.method != "GET" && request.method != "HEAD";
    if (once) {
        // A write is never carried elsewhere by a redirect (a 303 would turn it into a read of
        // another address): the 3xx itself comes back.
        qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Unbuffered, or Qt would copy the stream into a buffer it can rewind.
        qreq.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        qreq.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto *body = new OneShotBody(request.body, nullptr);
        reply = manager->sendCustomRequest(qreq, request.method, body);
        body->setParent(reply);
    } else {
        reply = manager->sendCustomRequest(qreq, request.method, request.body);
    }
    QPointer<QNetworkReply> guard(reply);
    // What the reply's signals record. Some of them arrive as queued calls, which can still be
    // delivered after this coroutine has ended (a reply is deleted later), so they share this
    // state rather than pointing into the coroutine's frame.
    struct State {
        Cut cut = Cut::None;
        qint64 announced = 0;  // the length the host announced for the body, 0 when none
        // Whether any of the request reached the wire: a drop after that may have been acted on.
        bool sent = false;
        QByteArray received;
    };
    const auto state = std::make_shared<State>();
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [state] { state->sent = true; });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [state](qint64 bytes, qint64) {
        if (bytes > 0)
            state->sent = true;
    });

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [state, reply] {
        state->cut = Cut::Connect;
        reply->abort();
    });
    // Once the request is on the wire the connection is made: only the overall limit remains.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    // A body beyond the limit is cut off as it arrives rather than held in memory whole.
    const qint64 limit = request.maximumBytes > 0 ? request.maximumBytes : Http::defaultMaximumBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [state, reply, limit](qint64 received, qint64 total) {
                         if (total > 0)
                             state->announced = total;
                         if (state->cut == Cut::None && (received > limit || total > limit)) {
                             state->cut = Cut::TooLarge;
                             reply->abort();
                         }
                     });
    if (request.connectTimeout.count() > 0)
        connectTimer.start(Timeouts::scale(request.connectTimeout));
    // The body is taken as it arrives into one buffer sized by the announced length, so a large
    // reply is never held twice (Qt's buffer and ours) nor copied as it grows.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state, reply, limit] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        state->announced = qMax<qint64>(announced, 0);
        if (announced > 0 && announced <= limit && announced > state->received.capacity())
            state->received.reserve(announced);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply] {
        if (state->cut == Cut::None)
            takeAvailable(*reply, state->received);
    });

    QTimer overallTimer;
    overallTimer.setSingleShot(true);
    const auto cutOverall = [state, reply] {
        if (state->cut != Cut::None)
            return;
        state->cut = Cut::Overall;
        reply->abort();
    };
    QObject::connect(&overallTimer, &QTimer::timeout, reply, cutOverall);
    const ListedLimit listed(OverallLimit{&state->sent, once, cutOverall, [reply] { reply->abort(); }});
    const auto overall = request.overallTimeout.count() > 0 ? request.overallTimeout : Http::defaultOverallTimeout;
    overallTimer.start(Timeouts::scale(overall));

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    connectTimer.stop();
    overallTimer.stop();
    const Cut cut = state->cut;
    const bool sent = state->sent;

    struct Deleter {
        QNetworkReply *r;
        QNetworkAccessManager *m;
        ~Deleter()
        {
            r->deleteLater();
            releaseLane(m);
        }
    } deleter{reply, manager};

    if (cut == Cut::Overall) {
        // A write that went out and ran out of time may have been acted on, exactly as one whose
        // connection dropped: the user checks before sending it again.
        if (once && sent)
            throw NoAnswerError();
        throw AppError(QStringLiteral("Request timed out"));
    }
    if (cut == Cut::Connect)
        throw AppError(QStringLiteral("Connection timed out"));
    if (cut == Cut::TooLarge)
        throw TooLargeError(state->announced, limit);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (once && sent)
            throw NoAnswerError();
        throw PlatformError(reply->errorString());
    }
    takeAvailable(*reply, state->received);
    // A reply whose connection ended before its body did (reset mid-body, or fewer bytes than its
    // length announced) is no reply: its status says nothing of what followed. For a write the
    // host may have acted on it; a read is worth trying again.
    const QNetworkReply::NetworkError error = reply->error();
    // A redirect not followed is a whole reply of its own (its status says so).
    const bool redirectRefused = error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
    const bool transportFailed = (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
                                  && error != QNetworkReply::OperationCanceledError && !redirectRefused)
        || error == QNetworkReply::ProtocolFailure;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (transportFailed || (announced > 0 && state->received.size() < announced)) {
        if (once)
            throw NoAnswerError();
        throw PlatformError(Http::cutReplyText());
    }
    HttpReply result;
    result.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers << pair;
    result.body = std::move(state->received);
    // Still counted in flight: whoever waits for the requests to end waits for this too.
    if (request.decodeOffThread && result.body.size() >= Http::offThreadDecodeBytes)
        co_await decodeOffThread(result, request.releaseDecodedBody, std::move(request.eachEntry));
    else if (request.eachEntry.given())
        decodeHere(result, request.eachEntry);
    co_return result;
}

} // namespace

QCoro::Task<HttpReply> Http::readList(HttpRequest request)
{
    request.maximumBytes = Http::listMaximumBytes;
    request.releaseDecodedBody = true;
    return send(std::move(request));
}

QCoro::Task<Headers> RequestHelper::sessionHeaders()
{
    const User user = co_await DatabaseHelper::instance().fetchUserbyid();
    Headers headers;
    headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8"));
    headers << qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + user.token.toUtf8());
    headers << qMakePair(QByteArray("language"), prefs::language.get().toUtf8());
    co_return headers;
}

namespace {
QCoro::Task<HttpReply> sessionRequest(std::optional<WriteKey> key, QUrl uri, Json body)
{
    HttpRequest request;
    request.url = uri;
    request.headers = co_await RequestHelper::sessionHeaders();
    request.body = json::dump(body);
    // Only the bytes go out: a large body (a statement file) is not held twice while it does.
    body = Json();
    request.connectTimeout = std::chrono::seconds(45);
    request.overallTimeout = std::chrono::seconds(45);
    if (key)
        co_return co_await Http::send(*key, std::move(request));
    co_return co_await Http::send(std::move(request));
}
} // namespace

QCoro::Task<HttpReply> RequestHelper::makeRequest(QUrl uri, Json body)
{
    return sessionRequest(std::nullopt, std::move(uri), std::move(body));
}

QCoro::Task<HttpReply> RequestHelper::makeRequest(WriteKey key, QUrl uri, Json body)
{
    return sessionRequest(key, std::move(uri), std::move(body));
}
