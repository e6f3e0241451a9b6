/*
 * Keeps a list of JSON records behind a write path and a read path of the fake host, and answers
 * writes in whichever way the test has chosen. Each request enters through answer(), which sorts
 * it into read or write; a write passes through book(), which changes, adds or removes a record,
 * and only then is the reply shaped. Reads never show the stored records directly but copies
 * passed through listed(). The reply mode, the failure counters and the next id are shared state
 * read when a request arrives, so a test can change them between requests.
 */
#include "testkit/FakeRecordBook.h"

namespace testkit {

namespace {
// Works through objects and arrays recursively. Values under an "id" key are copied unchanged at
// every depth, so matching a record by its id still works afterwards.
Json normalised(const Json &value, int cut)
{
    if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>()).simplified();
        if (text.contains(QLatin1Char('@')))
            text = text.toLower();
        // Single words are never cut. With cut 5, "Anna  Maria" is first collapsed to "Anna
        // Maria", then cut to "Anna " and trimmed to "Anna".
        if (cut > 0 && text.contains(QLatin1Char(' ')))
            text = text.left(cut).trimmed();
        return text.toStdString();
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = it.key() == "id" ? it.value() : normalised(it.value(), cut);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &entry : value)
            out.push_back(normalised(entry, cut));
        return out;
    }
    return value;
}
} // namespace

FakeRecordBook::FakeRecordBook(FakeApiHost &host, QString writePath, QString readPath, std::string listKey, qint64 firstId)
    : m_host(host), m_writePath(std::move(writePath)), m_readPath(std::move(readPath)), m_listKey(std::move(listKey)),
      m_nextId(firstId)
{
    auto handler = [this](const RecordedRequest &r) { return answer(r); };
    host.handle(m_writePath, handler);
    // With one shared path a single handler serves both, and answer() separates reads from writes.
    if (m_readPath != m_writePath)
        host.handle(m_readPath, handler);
    // Where a redirect of a write points: a page of its own, never the write's answer.
    host.handle(redirectPath(), [this](const RecordedRequest &) {
        if (m_write == Write::RedirectToAnswer)
            return ScriptedReply::json(200, answerFor(m_lastBooked));
        return ScriptedReply::json(404, Json{{"message", "Not found"}});
    });
}

// Takes the first entry that is an object or array, or whose text equals the record's id, skipping
// "message" and "status". For a record with id 500, the answer {"message": "ok", "ticket_id": 500}
// gives "ticket_id".
std::string FakeRecordBook::answerRecordKey(const Json &record) const
{
    const Json answer = answerFor(record);
    if (!answer.is_object())
        return std::string();
    const Json &id = json::at(record, "id");
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        if (it.key() == "message" || it.key() == "status")
            continue;
        if (it.value().is_object() || it.value().is_array())
            return it.key();
        if (!id.is_null() && json::text(it.value()) == json::text(id))
            return it.key();
    }
    return std::string();
}

FakeRecordBook::~FakeRecordBook()
{
    // The handlers registered by the constructor point to this object, so they are replaced here.
    // The host must therefore still exist when the book is destroyed.
    auto gone = [](const RecordedRequest &) { return ScriptedReply::json(404, Json{{"message", "Not found"}}); };
    m_host.handle(m_writePath, gone);
    m_host.handle(m_readPath, gone);
    m_host.handle(redirectPath(), gone);
}

Json FakeRecordBook::book(const Json &sent)
{
    // A removal uses up no id. When no held record matches, the result is an empty object and the
    // list stays as it was.
    if (m_removes) {
        const QString id = m_removes(sent);
        Json removed = Json::object();
        for (qsizetype i = 0; i < m_records.size(); ++i)
            if (json::text(json::at(m_records[i], "id")) == id) {
                removed = m_records.takeAt(i);
                break;
            }
        return removed;
    }
    // The number is used up even when the write changes a held record: if a new record gets 500
    // and is then changed, the next new one gets 502.
    const qint64 id = m_nextId++;
    Json record = m_recordOf ? m_recordOf(sent, id) : sent;
    // A write that names its record changes it; one that does not makes one.
    if (!m_recordOf && !json::at(sent, "id").is_number() && !json::at(sent, "id").is_string())
        record["id"] = id;
    if (m_normalises)
        record = normalised(record, m_cut);
    // A write that names a record the host holds changes it.
    const Json &recordId = json::at(record, "id");
    for (Json &held : m_records)
        if (!recordId.is_null() && json::text(json::at(held, "id")) == json::text(recordId)) {
            // The held record is replaced whole, not merged, so fields missing from the new one
            // are lost.
            held = record;
            return record;
        }
    m_records.push_back(record);
    return record;
}

Json FakeRecordBook::answerFor(const Json &record) const
{
    return m_answerOf ? m_answerOf(record) : Json{{"id", json::at(record, "id")}};
}

Json FakeRecordBook::colleagueBooks(const Json &sent) { return book(sent); }

Json FakeRecordBook::recordFor(const Json &sent) const
{
    // Follows the same steps as book() but leaves the id counter alone, so the two must be kept in
    // step. The id shown is the one the next write would get.
    Json record = m_recordOf ? m_recordOf(sent, m_nextId) : sent;
    if (!m_recordOf && !json::at(sent, "id").is_number() && !json::at(sent, "id").is_string())
        record["id"] = m_nextId;
    return m_normalises ? normalised(record, m_cut) : record;
}

Json FakeRecordBook::holdNew(Json record)
{
    // A record without an "id" stays without one, yet the counter still moves on.
    if (record.is_object() && record.contains("id"))
        record["id"] = m_nextId;
    ++m_nextId;
    m_records.push_back(record);
    return record;
}

void FakeRecordBook::drop(const QString &id)
{
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (json::text(json::at(m_records[i], "id")) == id) {
            m_records.removeAt(i);
            return;
        }
}

void FakeRecordBook::bookLate()
{
    // The queue is emptied before booking starts, so a second call books nothing again. The last
    // write in the queue ends up as the last booked one.
    for (const Json &sent : std::exchange(m_late, {}))
        m_lastBooked = book(sent);
}

Json FakeRecordBook::listed(Json record) const
{
    // Order matters: masking comes last and so applies to the keys of the reshaped record, and an
    // "id" erased before it is not brought back. The record is a copy, so the held one keeps its
    // real values.
    if (m_listedAs)
        record = m_listedAs(std::move(record));
    if (m_withoutIds && record.is_object())
        record.erase("id");
    for (const QString &key : m_masked) {
        if (!record.is_object())
            break;
        if (key.startsWith(QLatin1Char('/'))) {
            const Json::json_pointer where(key.toStdString());
            // The check comes first because indexing with a JSON pointer would create a missing
            // entry.
            if (record.contains(where))
                record[where] = "********";
        } else if (record.contains(key.toStdString())) {
            record[key.toStdString()] = "********";
        }
    }
    return record;
}

ScriptedReply FakeRecordBook::answer(const RecordedRequest &request)
{
    // Requests answered here count neither as reads nor as writes and use up no planned failure.
    if (m_passOn)
        if (std::optional<ScriptedReply> other = m_passOn(request))
            return *other;
    const Json body = request.json.value_or(Json::object());
    // A page may read its records on the write's own path too (a document loaded where its
    // actions are posted): `isRead` tells those apart on either path.
    const bool read = (request.path == m_readPath && m_readPath != m_writePath) || (m_isRead && m_isRead(body));
    if (read) {
        ++m_reads;
        // A failed read has already been counted in m_reads.
        if (m_failReads > 0) {
            --m_failReads;
            return ScriptedReply::json(500, Json{{"message", "Try later"}});
        }
        QList<Json> shown;
        for (const Json &record : m_records)
            shown << listed(record);
        if (m_listReply)
            return ScriptedReply::json(200, m_listReply(shown, body));
        Json list = Json::array();
        for (const Json &record : shown)
            list.push_back(record);
        Json reply = Json::object();
        reply[m_listKey] = std::move(list);
        return ScriptedReply::json(200, reply);
    }
    ++m_writes;
    // Armed for one write only, and even if that write is refused. After failReadsAfterWrite(2),
    // the two reads following the next write get 500 and the third gets the list.
    if (m_failAfterWrite > 0)
        m_failReads = std::exchange(m_failAfterWrite, 0);
    // Runs before the id is taken: if the hook calls colleagueBooks() while the next id is 500,
    // the colleague's record gets 500 and this write 501. The hook may also still change the reply
    // mode.
    if (m_onWrite)
        m_onWrite(body);
    // These modes return before book() is reached, so nothing is in the list when the reply goes
    // out.
    switch (m_write) {
    case Write::Refuse:
        return ScriptedReply::json(400, Json{{"message", "Refused"}});
    case Write::LoseWrite:
        return ScriptedReply::dropped();
    case Write::BookLate:
        m_late.push_back(body);
        return ScriptedReply::dropped();
    case Write::AnswerEmptyListLate:
        m_late.push_back(body);
        return ScriptedReply::json(200, Json::object());
    default:
        break;
    }
    const Json record = book(body);
    // Kept so that the redirect page can later answer with this record.
    m_lastBooked = record;
    switch (m_write) {
    case Write::LoseAnswer:
        return ScriptedReply::dropped();
    case Write::HoldAnswer:
        return ScriptedReply::held();
    case Write::AnswerNotJson:
        return ScriptedReply::raw(200, "<html><body>Saved</body></html>");
    case Write::AnswerArray:
        return ScriptedReply::json(200, Json::array({answerFor(record)}));
    case Write::AnswerGateway:
        return ScriptedReply::raw(502, "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>");
    case Write::AnswerTimeout:
        return ScriptedReply::raw(504, "<html><body>Gateway Time-out</body></html>");
    case Write::AnswerCut: {
        const ScriptedReply whole = ScriptedReply::json(200, answerFor(record));
        // Half the body by integer division: 10 bytes are cut at 5.
        return whole.cutOff(int(whole.body.size() / 2));
    }
    case Write::RefuseAfterBooking:
        return ScriptedReply::json(400, Json{{"message", "Refused after booking"}});
    case Write::FailAfterBooking:
        return ScriptedReply::json(500, Json{{"message", "Failed after booking"}});
    case Write::AnswerEmpty:
        return ScriptedReply::json(200, Json::object());
    case Write::AnswerMessageOnly:
        return ScriptedReply::json(200, Json{{"message", "ok"}});
    case Write::AnswerRecordNull:
    case Write::AnswerRecordText: {
        Json answer = answerFor(record);
        const std::string key = answerRecordKey(record);
        // With the default answer, {"id": 500} becomes {"id": null} or {"id": "created"}. An
        // answer without a record key goes out unchanged.
        if (!key.empty())
            answer[key] = m_write == Write::AnswerRecordNull ? Json() : Json("created");
        return ScriptedReply::json(200, answer);
    }
    case Write::RedirectToMissing:
    case Write::RedirectToAnswer: {
        ScriptedReply moved = ScriptedReply::raw(303, QByteArray(), "text/plain");
        moved.headers << qMakePair(QByteArray("Location"), redirectPath().toUtf8());
        return moved;
    }
    default:
        break;
    }
    return ScriptedReply::json(200, answerFor(record));
}

} // namespace testkit
