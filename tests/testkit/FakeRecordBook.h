#pragma once
// A host's records of one kind, as the fake host keeps them: a write to its path books a record
// (or changes one), and a read lists them. Each switch is a way a real host answers a write whose
// outcome the program must then decide for itself:
//
//     testkit::FakeRecordBook book(host, "/help/create", "/help/list", "tickets");
//     book.setRecordOf([](const Json &sent, qint64 id) { ... });   // the record a write books
//     book.setWrite(testkit::FakeRecordBook::Write::LoseAnswer);    // booked, then dropped
//     book.failReads(1);                                            // the look after it fails
//
// A write and a read may share a path: `isRead` tells them apart by the body.
#include <QList>
#include <functional>
#include <optional>
#include "core/Json.h"
#include "testkit/FakeApiHost.h"

namespace testkit {

class FakeRecordBook {
public:
    enum class Write {
        Answer,      // booked and answered
        LoseAnswer,  // booked, and the connection dropped before the answer
        HoldAnswer,  // booked, and the answer never comes (the request runs out of time)
        LoseWrite,   // the connection dropped and nothing was booked
        BookLate,    // the connection dropped; booked only at bookLate()
        Refuse,      // 400 {"message": "Refused"}, nothing booked
        // Booked, and answered in a way that says nothing of it:
        AnswerNotJson,   // a 200 whose body is not JSON
        AnswerArray,     // a 200 holding an array
        AnswerGateway,   // a proxy's 502 with its HTML page
        AnswerTimeout,   // a proxy's 504
        AnswerCut,       // the answer cut off mid-body (the connection reset)
        // Booked, and then refused with the host's own JSON message:
        RefuseAfterBooking,  // 400
        FailAfterBooking,    // 500
        // Booked, and answered 200 without the record the host answers it with:
        AnswerEmpty,         // {}
        AnswerMessageOnly,   // {"message": "ok"}
        AnswerRecordNull,    // the record's key (answerRecordKey) null
        AnswerRecordText,    // the record's key holding a text
        // Answered {} at once, and listed only at bookLate(): a host whose lists lag behind it.
        AnswerEmptyListLate,
        // Booked, and answered by a redirect to another address (never followed by a write):
        RedirectToMissing,   // 303 to an address that answers 404
        RedirectToAnswer,    // 303 to an address that answers 200 with the record's answer
    };
    // The ways a host answers a write it booked that the program cannot use.
    static QList<Write> unusableAnswers()
    {
        return {Write::AnswerNotJson, Write::AnswerArray, Write::AnswerGateway, Write::AnswerTimeout, Write::AnswerCut};
    }

    // Serves both paths; gone, it leaves them answering 404.
    FakeRecordBook(FakeApiHost &host, QString writePath, QString readPath, std::string listKey, qint64 firstId = 500);
    ~FakeRecordBook();
    FakeRecordBook(const FakeRecordBook &) = delete;
    FakeRecordBook &operator=(const FakeRecordBook &) = delete;

    // Which requests to the write path only read (when both share one path, or when the page also
    // reads on the write's path).
    void setIsRead(std::function<bool(const Json &body)> isRead) { m_isRead = std::move(isRead); }
    // The record a write books (by default the body with an "id"); a record it changes returns
    // the same id as one held.
    void setRecordOf(std::function<Json(const Json &sent, qint64 newId)> recordOf) { m_recordOf = std::move(recordOf); }
    // A write that removes a record rather than books one: the id of the record it removes.
    void setRemoves(std::function<QString(const Json &sent)> idOf) { m_removes = std::move(idOf); }
    // The answer to a write that is answered (by default {"id": ...}).
    void setAnswerOf(std::function<Json(const Json &record)> answerOf) { m_answerOf = std::move(answerOf); }
    // What a read answers besides the list: the whole reply made from the records.
    void setListReply(std::function<Json(const QList<Json> &records, const Json &body)> reply) { m_listReply = std::move(reply); }

    // Requests on its paths that are neither this kind's reads nor its writes (another read the
    // host serves on the same path): answered by `other` when it gives a reply.
    void setPassOn(std::function<std::optional<ScriptedReply>(const RecordedRequest &)> other) { m_passOn = std::move(other); }

    void setWrite(Write how) { m_write = how; }
    // Once a write has arrived, the next `n` reads fail (the look after it).
    void failReadsAfterWrite(int n) { m_failAfterWrite = n; }
    // Runs when a write arrives, before the host books it: another user's write meanwhile.
    void setOnWrite(std::function<void(const Json &sent)> onWrite) { m_onWrite = std::move(onWrite); }
    // The next `n` reads fail (500), then they answer again.
    void failReads(int n) { m_failReads = n; }
    // Whether the next read fails: a pass-on that answers reads itself leaves it to the book then.
    bool readFails() const { return m_failReads > 0; }
    // Records are listed without their "id".
    void setListsWithoutIds(bool on) { m_withoutIds = on; }
    // Texts are kept as a host that normalises them keeps them: inner spaces collapsed, e-mails
    // in lower case, and a text of several words cut to `cut` characters when above 0.
    void setNormalises(bool on, int cut = 0)
    {
        m_normalises = on;
        m_cut = cut;
    }
    // These keys (or JSON pointers, "/config/api_key") are listed masked ("********").
    void setMasked(QStringList keys) { m_masked = std::move(keys); }

    // A record the host holds already (another user's, or earlier).
    void hold(Json record) { m_records.push_back(std::move(record)); }
    // The record a write of this body would book (nothing is booked).
    Json recordFor(const Json &sent) const;
    // A record another user books now, as given, with a fresh id when it has one; answers it.
    Json holdNew(Json record);
    // The record of that id is no longer held.
    void drop(const QString &id);
    // Every read lists each record as this makes it from the record held (the host's own forms).
    void setListedAs(std::function<Json(Json record)> form) { m_listedAs = std::move(form); }
    // A record another user books now, with a fresh id.
    Json colleagueBooks(const Json &sent);
    // Books the writes held back by BookLate.
    void bookLate();

    const QList<Json> &records() const { return m_records; }
    // The record the last write booked, and the answer the host gives it (for a held write
    // answered at last).
    const Json &lastBooked() const { return m_lastBooked; }
    Json answerFor(const Json &record) const;
    // The key of the answer that holds the record (its id, or the record itself): "" when the
    // answer holds none (a message only).
    std::string answerRecordKey(const Json &record) const;
    // Where a redirect sends the program (answered as RedirectToMissing or RedirectToAnswer say).
    static QString redirectPath() { return QStringLiteral("/moved-elsewhere"); }
    int writes() const { return m_writes; }
    int reads() const { return m_reads; }

private:
    ScriptedReply answer(const RecordedRequest &request);
    Json book(const Json &sent);
    Json listed(Json record) const;

    FakeApiHost &m_host;
    QString m_writePath;
    QString m_readPath;
    std::string m_listKey;
    qint64 m_nextId;
    std::function<bool(const Json &)> m_isRead;
    std::function<Json(const Json &, qint64)> m_recordOf;
    std::function<Json(const Json &)> m_answerOf;
    std::function<QString(const Json &)> m_removes;
    std::function<Json(const QList<Json> &, const Json &)> m_listReply;
    std::function<std::optional<ScriptedReply>(const RecordedRequest &)> m_passOn;
    Write m_write = Write::Answer;
    int m_failReads = 0;
    int m_failAfterWrite = 0;
    std::function<void(const Json &)> m_onWrite;
    Json m_lastBooked = Json::object();
    bool m_withoutIds = false;
    bool m_normalises = false;
    int m_cut = 0;
    QStringList m_masked;
    std::function<Json(Json)> m_listedAs;
    QList<Json> m_records;
    QList<Json> m_late;
    int m_writes = 0;
    int m_reads = 0;
};

} // namespace testkit
