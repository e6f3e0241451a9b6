#include "api/ObjectList.h"

namespace api {

ListRecords::ListRecords(std::string key, IsRecord isRecord) : m_state(std::make_shared<State>())
{
    m_state->key = std::move(key);
    m_state->isRecord = std::move(isRecord);
}

ListRecords::ListRecords(std::string key, RecordKeys recordKeys)
    : ListRecords(std::move(key), [keys = std::vector<std::string>(recordKeys.begin(), recordKeys.end())](const Json &record) {
          return std::all_of(keys.begin(), keys.end(), [&record](const std::string &k) { return record.contains(k); });
      })
{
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

RecordRows ListRecords::take(Json &reply) const
{
    State &state = *m_state;
    const char *key = state.key.c_str();
    // A reply decoded whole (none of its entries came by as it was read): its list is taken as it lies.
    if (state.read == 0)
        return state.isRecord ? takeRecordRowsWhere(reply, key, state.isRecord) : takeRecordRows(reply, key);
    // Read as the reply was decoded: the reply holds the key with the list emptied.
    member(reply, key);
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
