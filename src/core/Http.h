#pragma once
// The one way the program talks HTTP. RequestHelper::makeRequest adds the session's token and
// language; requests that must send other headers (sign-in, sign-up, web sign-in) call Http::send
// with their own headers and time-outs. A write needs the write routine's key (core/WriteKey.h).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>
#include "core/WriteKey.h"
#include <qcoro/qcorotask.h>
#include "core/AppError.h"
#include "core/Json.h"

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A request that is not repeatable went on the wire and its connection dropped before any answer:
// the host may or may not have acted on it. Never retried blindly: the user checks first.
class NoAnswerError : public PlatformError {
public:
    NoAnswerError() : PlatformError(text()) {}
    static QString text()
    {
        return QStringLiteral("The connection dropped before the server answered; check before trying again");
    }
};

// A reply whose body passed the request's size limit: its text names the size and the limit,
// for a list that has really grown past what the program reads is no fault of the connection.
class TooLargeError : public AppError {
public:
    // `size`: the length the host announced, or 0 when it announced none.
    TooLargeError(qint64 size, qint64 limit);
};

struct HttpReply {
    int status = 0;
    Headers headers;
    QByteArray body;
    // The body decoded as JSON; nothing when it is not JSON. A number anywhere in it past the
    // range of amounts (Money::maxCents) fails the reply with AppError naming where it is, so
    // that no page shows such a figure as 0.00 or adds it up: the one rule for every reply.
    // A body that its request had decoded before it ended (a large one off the window's thread, or
    // one whose list was read as it was decoded) is handed over here the first time, not copied (a
    // list's can take hundreds of MB); a later call decodes the bytes again.
    std::optional<Json> json() const;
    QByteArray header(const QByteArray &name) const;

    struct Decoded {
        std::optional<Json> value;
        std::exception_ptr failure;
        bool handedOver = false;
    };
    std::shared_ptr<Decoded> decoded;  // set by Http::send for HttpRequest::decodeOffThread and eachEntry
};

struct HttpRequest {
    QByteArray method = "POST";
    QUrl url;
    Headers headers;         // sent in this order
    QByteArray body;         // sent as is
    std::chrono::milliseconds connectTimeout{0};  // 0: none
    std::chrono::milliseconds overallTimeout{0};  // 0: none
    qint64 maximumBytes = 0;  // 0: Http::defaultMaximumBytes; a longer body ends the request while it arrives
    // A large body is decoded as JSON on a thread of its own before the request ends, so the window
    // keeps painting and answering: the host chooses a reply's size and keys (a list may run to
    // tens of megabytes), and so how long reading it takes. A body that is no JSON fails at once.
    bool decodeOffThread = true;
    // A body decoded off the window's thread is used up by the decoding (a list's): its memory
    // goes back to the system as it is read, so that the bytes and the values made of them are
    // not held whole side by side. HttpReply::body is then empty, and json() answers only once.
    bool releaseDecodedBody = false;
    // Lists of the reply read record by record as it is decoded (json::EachEntry each: the
    // steps leading to it, and the reader of its entries; one converts), so that their rows are
    // made without the whole decoded lists beside them. The reply json() hands over keeps each
    // list's key with an empty list. The body is decoded before the request ends, whatever its size: where it arrived when
    // small (or without decodeOffThread), else on a thread of its own, and the reader runs there.
    // A later json() decodes the bytes again, if kept, without the readers.
    json::EachEntries eachEntry;
};

namespace Http {
// Sends the request and waits for the complete reply. Any status is a reply.
// Failures: AppError "Request timed out" when the overall limit passes before the request went
// out (or for a repeatable one), NoAnswerError when it passes after a request that is not
// repeatable went out (the host may have acted on it), AppError
// "Connection timed out" when no connection is made in time, TooLargeError when the body passes
// the request's maximumBytes, NoAnswerError when a request that is not
// repeatable went out and its connection dropped before the whole answer (a reply cut off
// mid-body included), PlatformError cutReplyText() when a read's reply was cut off, PlatformError with the
// network's own text for everything else (refused, dropped, TLS).
//
// Qt resends a POST whose connection drops before any answer, and the host would then book the
// same order, payment or stock move twice. So a write is sent once, and only with the key that
// the write routine alone holds (core/WriteKey.h): its body goes out from a stream Qt cannot
// rewind, and a dropped connection fails it (NoAnswerError once the body went out). Without a
// key a request is a read, whose second copy does no harm, and keeps Qt's resend.
QCoro::Task<HttpReply> send(HttpRequest request);
QCoro::Task<HttpReply> send(WriteKey key, HttpRequest request);

// Every read of a list ends here, so that no list is read with the cap of an ordinary reply: the
// request is repeatable, its reply may be as large as a business's list grows (listMaximumBytes),
// and a large body is decoded on a thread of its own before the request ends (decodeOffThread),
// its bytes let go once they are (releaseDecodedBody).
QCoro::Task<HttpReply> readList(HttpRequest request);

// The JSON POST that most pages send: "Content-Type" "application/json" first, then the extras.
HttpRequest jsonPost(const QUrl &url, const Json &body, const Headers &extraHeaders = {});

// What a read whose reply was cut off mid-body fails with (a connection failure: try again).
inline QString cutReplyText() { return QStringLiteral("The connection dropped before the whole reply arrived"); }

// Requests sent and not yet finished or failed; tests wait for it to reach 0 before looking.
int requestsInFlight();
// Ends, as if their overall limit had passed, the requests in flight that are already on the
// wire (all, or only the writes); answers how many. Tests call it to time a request out once the
// host holds it.
enum class SentRequests { All, Writes };
int expireSentRequestsForTests(SentRequests which = SentRequests::All);

// Ends every request still out as a dropped connection and runs the events until the code that
// waited on them has come to its end. Called as the program or a test run closes: a coroutine
// left waiting on a reply that can no longer come would hold its memory for good.
void endAll();

// Requests still running end within this limit when their caller gives none.
inline constexpr std::chrono::milliseconds defaultOverallTimeout{120000};
// Replies are outside input: a body longer than this is refused when the caller gives no limit.
inline constexpr qint64 defaultMaximumBytes = 16 * 1024 * 1024;
// A list a business has grown (100,000 payments come to about 47 MB) is not a hostile reply: list
// reads take this limit, well above what a million rows need, so the cap still stops a host that
// never ends its body.
inline constexpr qint64 listMaximumBytes = qint64(1024) * 1024 * 1024;
// A body this small decodes in a few milliseconds: sooner where it is than on another thread.
inline constexpr qint64 offThreadDecodeBytes = 256 * 1024;
}

// Injectable durations so tests never wait for real time-outs.
struct Timeouts {
    static std::chrono::milliseconds scale(std::chrono::milliseconds production);
    // Tests set a divisor: every production duration is divided by it (e.g. 1000: 45 s → 45 ms).
    static void setDivisorForTests(int divisor);
};

class RequestHelper {
public:
    // POSTs the body as JSON with "Content-Type", "Authorization" "Bearer " + token and
    // "language" (preference, default "en"); 45 s to connect, 45 s overall. A read without a
    // key; with the write routine's key a write, sent once (see Http::send).
    // Fails with "User not found" before sending when there is no session.
    static QCoro::Task<HttpReply> makeRequest(QUrl uri, Json body);
    static QCoro::Task<HttpReply> makeRequest(WriteKey key, QUrl uri, Json body);
    // The same headers for pages that build a request of their own.
    static QCoro::Task<Headers> sessionHeaders();
};
