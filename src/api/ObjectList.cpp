#include "api/ObjectList.h"

namespace api {

namespace {
// The first entry of a list on the way to one kept in it, which the reply must hold as it must
// hold a key on the way (a step into it finds a record, or fails as member() does).
Json &firstEntry(Json &list)
{
    if (!list.is_array() || list.empty())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return list.front();
}
} // namespace

ListRecords::ListRecords(std::vector<json::Step> path, IsRecord isRecord) : m_state(std::make_shared<State>())
{
    m_state->path = std::move(path);
    m_state->isRecord = std::move(isRecord);
}

ListRecords::ListRecords(const char *key, IsRecord isRecord) : ListRecords(std::vector<json::Step>{key}, std::move(isRecord)) {}

ListRecords::ListRecords(const char *key, RecordKeys recordKeys)
    : ListRecords(key, [keys = std::vector<std::string>(recordKeys.begin(), recordKeys.end())](const Json &record) {
          return holdsKeys(record, keys);
      })
{
}

ListRecords ListRecords::showing(const char *key, RecordKeys shown)
{
    return ListRecords(key, [keys = std::vector<std::string>(shown.begin(), shown.end())](const Json &record) {
        return showsAny(record, keys);
    });
}

void ListRecords::read(Json &&entry) const
{
    State &state = *m_state;
    ++state.read;
    if (holdsKeys(entry) && (!state.isRecord || state.isRecord(std::as_const(entry))))
        state.packer.add(entry);
    else
        ++state.unreadable;
    entry = Json();
}

json::EachEntry ListRecords::entries() const
{
    return json::EachEntry{m_state->path, [records = *this](Json entry) { records.read(std::move(entry)); }};
}

RecordRows ListRecords::take(Json &reply) const
{
    State &state = *m_state;
    Json *list = &reply;
    for (const json::Step &step : state.path)
        list = step.first ? &firstEntry(*list) : &member(*list, step.key.c_str());
    // A reply decoded whole (none of its entries came by as it was read): its list is taken as it lies.
    if (state.read == 0)
        return takeRecordRowsOf(*list, [&state](const Json &row) { return !state.isRecord || state.isRecord(row); });
    // Read as the reply was decoded (the reply holds the key with the list emptied).
    RecordRows taken{state.packer.finish(), state.unreadable};
    state.unreadable = state.read = 0;
    return taken;
}

list::Rows ListRecords::takeAll(Json &reply) const
{
    RecordRows taken = take(reply);
    if (taken.unreadable > 0)
        throw ApiError(Failure::WrongShape, QStringLiteral("%1 of the list's entries could not be read").arg(taken.unreadable));
    return std::move(taken.rows);
}

} // namespace api
