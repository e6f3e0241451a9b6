#include "core/list/Rows.h"

#include <algorithm>
#include <cstring>

namespace list {

namespace {
// What a packed value is; each value is its kind in one byte, then what the kind needs.
enum Kind : unsigned char {
    Null,
    False,
    True,
    Integer,   // a signed whole number, zigzag varint
    Unsigned,  // an unsigned whole number, varint
    Real,      // eight bytes, as the machine holds a double
    Text,      // length varint, then the UTF-8 bytes
    List,      // count varint, then the values
    Map,       // count varint, then per member its key's number (varint) and its value
    Bytes,     // subtype (0 none, else 1 + the subtype), length varint, then the bytes
};

// Packed records go into blocks of this size (a larger record into a block of its own), so that
// growing never copies what is packed already.
constexpr size_t blockBytes = size_t(1) << 20;
} // namespace

struct Rows::Packed {
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = 0;       // in the last block
    size_t capacity = 0;   // of the last block
    std::vector<const char *> starts;  // each record's first byte
    std::vector<std::string> keys;     // by number

    // Room for `bytes` more in the last block, opening a new block when they do not fit.
    char *reserve(size_t bytes)
    {
        if (capacity - used < bytes) {
            capacity = std::max(blockBytes, bytes);
            // Not cleared: the pages of a block not yet written take no memory.
            blocks.push_back(std::unique_ptr<char[]>(new char[capacity]));
            used = 0;
        }
        return blocks.back().get() + used;
    }
};

namespace {

// A record's bytes, written where they are made: a growing buffer written through a cursor, not a
// call per byte.
class Buffer {
public:
    void clear() { m_used = 0; }
    const char *data() const { return m_bytes.get(); }
    size_t size() const { return m_used; }
    // Room for `bytes` more at the cursor.
    char *room(size_t bytes)
    {
        if (m_capacity - m_used < bytes) {
            const size_t capacity = std::max(m_capacity * 2, m_used + bytes + 256);
            auto grown = std::unique_ptr<char[]>(new char[capacity]);
            if (m_used)
                std::memcpy(grown.get(), m_bytes.get(), m_used);
            m_bytes = std::move(grown);
            m_capacity = capacity;
        }
        return m_bytes.get() + m_used;
    }
    void advance(size_t bytes) { m_used += bytes; }

private:
    std::unique_ptr<char[]> m_bytes;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

class Writer {
public:
    Writer(Buffer &out, std::unordered_map<std::string, std::uint32_t> &keyNumbers, std::vector<std::string> &keys)
        : m_out(out), m_keyNumbers(keyNumbers), m_keys(keys)
    {
    }

    void value(const Json &v)
    {
        switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            byte(Null);
            return;
        case Json::value_t::boolean:
            byte(v.get<bool>() ? True : False);
            return;
        case Json::value_t::number_integer: {
            const auto n = v.get<std::int64_t>();
            byte(Integer);
            varint((std::uint64_t(n) << 1) ^ std::uint64_t(n >> 63));
            return;
        }
        case Json::value_t::number_unsigned:
            byte(Unsigned);
            varint(v.get<std::uint64_t>());
            return;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            byte(Real);
            bytes(&d, sizeof d);
            return;
        }
        case Json::value_t::string: {
            const std::string &s = v.get_ref<const std::string &>();
            byte(Text);
            varint(s.size());
            bytes(s.data(), s.size());
            return;
        }
        case Json::value_t::array:
            byte(List);
            varint(v.size());
            for (const Json &item : v)
                value(item);
            return;
        case Json::value_t::object:
            byte(Map);
            varint(v.size());
            for (const auto &[key, item] : v.items()) {
                varint(keyNumber(key));
                value(item);
            }
            return;
        case Json::value_t::binary: {
            const auto &b = v.get_binary();
            byte(Bytes);
            varint(b.has_subtype() ? std::uint64_t(b.subtype()) + 1 : 0);
            varint(b.size());
            bytes(b.data(), b.size());
            return;
        }
        }
    }

private:
    void byte(unsigned char b)
    {
        *m_out.room(1) = char(b);
        m_out.advance(1);
    }
    void bytes(const void *from, size_t n)
    {
        std::memcpy(m_out.room(n), from, n);
        m_out.advance(n);
    }
    void varint(std::uint64_t n)
    {
        char *at = m_out.room(10);
        size_t written = 0;
        while (n >= 0x80) {
            at[written++] = char(n | 0x80);
            n >>= 7;
        }
        at[written++] = char(n);
        m_out.advance(written);
    }
    std::uint32_t keyNumber(const std::string &key)
    {
        const auto [at, added] = m_keyNumbers.try_emplace(key, std::uint32_t(m_keys.size()));
        if (added)
            m_keys.push_back(key);
        return at->second;
    }

    Buffer &m_out;
    std::unordered_map<std::string, std::uint32_t> &m_keyNumbers;
    std::vector<std::string> &m_keys;
};

class Reader {
public:
    Reader(const char *at, const std::vector<std::string> &keys) : m_at(at), m_keys(keys) {}

    // Reads the value into `out`, reusing what `out` holds where it has the same shape: a record
    // read over the one before it in a walk changes its values in place.
    void value(Json &out)
    {
        switch (Kind(*m_at++)) {
        case Null: out = nullptr; return;
        case False: out = false; return;
        case True: out = true; return;
        case Integer: {
            const std::uint64_t z = varint();
            out = std::int64_t((z >> 1) ^ (~(z & 1) + 1));
            return;
        }
        case Unsigned: out = varint(); return;
        case Real: {
            double d = 0;
            std::memcpy(&d, m_at, sizeof d);
            m_at += sizeof d;
            out = d;
            return;
        }
        case Text: {
            const size_t n = size_t(varint());
            if (out.is_string())
                out.get_ref<std::string &>().assign(m_at, n);
            else
                out = std::string(m_at, n);
            m_at += n;
            return;
        }
        case List: {
            const size_t n = size_t(varint());
            if (!out.is_array())
                out = Json::array();
            auto &items = out.get_ref<Json::array_t &>();
            items.resize(n);
            for (Json &item : items)
                value(item);
            return;
        }
        case Map: {
            const size_t n = size_t(varint());
            if (!out.is_object())
                out = Json::object();
            // By position: the object's own [] looks a key up.
            auto &members = static_cast<Json::object_t::Container &>(out.get_ref<Json::object_t &>());
            const char *first = m_at;
            if (!sameKeys(members, n)) {
                members.clear();
                members.reserve(n);
                m_at = first;
                for (size_t i = 0; i < n; ++i) {
                    members.emplace_back(m_keys[size_t(varint())], Json());
                    value(members.back().second);
                }
                return;
            }
            m_at = first;
            for (auto &member : members) {
                varint();
                value(member.second);
            }
            return;
        }
        case Bytes: {
            const std::uint64_t subtype = varint();
            const size_t n = size_t(varint());
            const auto *data = reinterpret_cast<const std::uint8_t *>(m_at);
            Json::binary_t::container_type bytes(data, data + n);
            out = subtype ? Json::binary(std::move(bytes), std::uint8_t(subtype - 1)) : Json::binary(std::move(bytes));
            m_at += n;
            return;
        }
        }
        out = nullptr;  // not reached: every kind written is read above
    }

    const char *at() const { return m_at; }

    // Reads the member of key number `key` of the map at the cursor into `out`, passing over the
    // others unread; false when the value is no map or has no such member.
    bool member(size_t key, Json &out)
    {
        if (Kind(*m_at) != Map)
            return false;
        ++m_at;
        for (std::uint64_t n = varint(); n > 0; --n) {
            if (size_t(varint()) == key) {
                value(out);
                return true;
            }
            skip();
        }
        return false;
    }

private:
    std::uint64_t varint()
    {
        std::uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = static_cast<unsigned char>(*m_at++);
            n |= std::uint64_t(b & 0x7F) << shift;
            if (b < 0x80)
                return n;
        }
    }

    // Whether the members already held have the keys of the packed map, in order; leaves the
    // cursor past the map. Only the keys are looked at here.
    bool sameKeys(const Json::object_t::Container &members, size_t n)
    {
        if (members.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (members[i].first != m_keys[size_t(varint())])
                return false;
            skip();
        }
        return true;
    }

    void skip()
    {
        switch (Kind(*m_at++)) {
        case Null:
        case False:
        case True: return;
        case Integer:
        case Unsigned: varint(); return;
        case Real: m_at += sizeof(double); return;
        case Text: m_at += varint(); return;
        case List:
            for (std::uint64_t n = varint(); n > 0; --n)
                skip();
            return;
        case Map:
            for (std::uint64_t n = varint(); n > 0; --n) {
                varint();
                skip();
            }
            return;
        case Bytes:
            varint();
            m_at += varint();
            return;
        }
    }

    const char *m_at;
    const std::vector<std::string> &m_keys;
};

} // namespace

Rows::Rows(std::vector<Json> records) : m_records(std::move(records)) {}
Rows::Rows(const Rows &other) = default;
Rows &Rows::operator=(const Rows &other) = default;
Rows::~Rows() = default;

size_t Rows::size() const { return m_starts ? m_starts->size() : m_packed ? m_packed->starts.size() : m_records.size(); }

const char *Rows::start(size_t i) const { return m_starts ? (*m_starts)[i] : m_packed->starts[i]; }

const void *Rows::identity() const
{
    return m_starts ? static_cast<const void *>(m_starts.get())
           : m_packed ? static_cast<const void *>(m_packed.get())
                      : static_cast<const void *>(m_records.data());
}

const Json &Rows::row(size_t i, Json &scratch) const
{
    if (!m_packed)
        return m_records[i];
    Reader(start(i), m_packed->keys).value(scratch);
    return scratch;
}

const Json &Rows::member(size_t i, std::string_view key, Json &scratch) const
{
    static const Json none;
    if (!m_packed) {
        const Json &record = m_records[i];
        const auto found = record.is_object() ? record.find(key) : record.end();
        return found == record.end() ? none : *found;
    }
    const std::vector<std::string> &keys = m_packed->keys;
    const auto number = std::find(keys.begin(), keys.end(), key);
    if (number == keys.end() || !Reader(start(i), keys).member(size_t(number - keys.begin()), scratch))
        return none;
    return scratch;
}

Json Rows::operator[](size_t i) const
{
    if (!m_packed)
        return m_records[i];
    Json record;
    Reader(start(i), m_packed->keys).value(record);
    return record;
}

std::vector<Json> Rows::toVector() const
{
    if (!m_packed)
        return m_records;
    std::vector<Json> records;
    records.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        records.push_back((*this)[i]);
    return records;
}

Rows Rows::subset(const std::vector<size_t> &positions) const
{
    Rows kept;
    if (!m_packed) {
        kept.m_records.reserve(positions.size());
        for (size_t i : positions)
            kept.m_records.push_back(m_records[i]);
        return kept;
    }
    auto starts = std::make_shared<std::vector<const char *>>();
    starts->reserve(positions.size());
    for (size_t i : positions)
        starts->push_back(start(i));
    kept.m_packed = m_packed;
    kept.m_starts = std::move(starts);
    return kept;
}

std::vector<Json> Rows::release() &&
{
    std::vector<Json> records = m_packed ? toVector() : std::move(m_records);
    *this = Rows();
    return records;
}

Rows::Packer::Packer() : m_packed(std::make_unique<Packed>()) {}
Rows::Packer::~Packer() = default;
Rows::Packer::Packer(Packer &&) noexcept = default;
Rows::Packer &Rows::Packer::operator=(Packer &&) noexcept = default;

size_t Rows::Packer::size() const { return m_packed->starts.size(); }

void Rows::Packer::add(const Json &record)
{
    // Written beside the blocks first (its size is known only once written), then copied in.
    thread_local Buffer bytes;
    bytes.clear();
    Writer(bytes, m_keyNumbers, m_packed->keys).value(record);
    char *at = m_packed->reserve(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    m_packed->used += bytes.size();
    m_packed->starts.push_back(at);
}

Rows Rows::Packer::finish()
{
    Rows rows;
    m_packed->starts.shrink_to_fit();
    m_packed->keys.shrink_to_fit();
    rows.m_packed = std::move(m_packed);
    m_packed = std::make_unique<Packed>();
    m_keyNumbers.clear();
    return rows;
}

} // namespace list
