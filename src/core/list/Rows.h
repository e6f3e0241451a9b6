#pragma once
// The records of a list, held one of two ways behind one face: as decoded JSON values, or packed.
// A decoded record takes about five times its text (a 48-byte slot per member and an allocation
// per text value); packed, a record is its values one after another in large blocks, its keys
// numbers into one table of the list's keys, about the size of its text. A list read as its reply
// is decoded (a packer fed one record at a time) is packed, so that the records of a large list
// are never held whole as values.
//
// Rows are read as JSON values either way. A walk over them (a filter, a sort, a count) reads each
// packed record into one value kept for the walk, whose members and texts take the places of the
// last record's: no allocation per record once the first has been read. A row handed out by
// value (`operator[]`) is a copy of its own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "core/Json.h"

namespace list {

// Walks what `Source` lists, in order, each entry read by `Read` ((source.*Read)(at, scratch)) into
// a value the walk keeps: the reference is good for the step it is handed to.
template <typename Source, const Json &(Source::*Read)(size_t, Json &) const>
class Walk {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Json;
    using difference_type = std::ptrdiff_t;
    using pointer = const Json *;
    using reference = const Json &;

    Walk() = default;
    Walk(const Source *source, size_t at) : m_source(source), m_at(at) {}
    Walk(const Walk &other) : m_source(other.m_source), m_at(other.m_at) {}
    Walk &operator=(const Walk &other)
    {
        m_source = other.m_source;
        m_at = other.m_at;
        m_read = nullptr;
        return *this;
    }
    const Json &operator*() const
    {
        if (!m_read)
            m_read = &(m_source->*Read)(m_at, m_scratch);
        return *m_read;
    }
    const Json *operator->() const { return &**this; }
    Walk &operator++()
    {
        ++m_at;
        m_read = nullptr;
        return *this;
    }
    Walk operator++(int)
    {
        Walk before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Walk &other) const { return m_at == other.m_at && m_source == other.m_source; }
    bool operator!=(const Walk &other) const { return !(*this == other); }

private:
    const Source *m_source = nullptr;
    size_t m_at = 0;
    mutable Json m_scratch;
    mutable const Json *m_read = nullptr;
};

class Rows {
    struct Packed;

public:
    Rows() = default;
    // Decoded records, kept as they are.
    Rows(std::vector<Json> records);  // NOLINT: a list of decoded records is rows as it stands
    Rows(std::initializer_list<Json> records) : Rows(std::vector<Json>(records)) {}
    Rows(Rows &&) noexcept = default;
    Rows &operator=(Rows &&) noexcept = default;
    Rows(const Rows &other);
    Rows &operator=(const Rows &other);
    ~Rows();

    // Packs records one at a time, as a reply is read: each is packed as it comes and may be let
    // go at once.
    class Packer {
    public:
        Packer();
        ~Packer();
        Packer(Packer &&) noexcept;
        Packer &operator=(Packer &&) noexcept;
        void add(const Json &record);
        size_t size() const;
        // The rows packed; the packer starts again empty.
        Rows finish();

    private:
        std::unique_ptr<Packed> m_packed;
        std::unordered_map<std::string, std::uint32_t> m_keyNumbers;
    };

    size_t size() const;
    bool empty() const { return size() == 0; }
    bool packed() const { return m_packed != nullptr; }

    // The record at `i`: the decoded one where it lies, or the packed one read into `scratch`
    // (whose memory it reuses). Valid until `scratch` is read into again or the rows change.
    const Json &row(size_t i, Json &scratch) const;
    // The member `key` of the record at `i` (null where it has none, or is no record), as json::at
    // gives it: where the record is packed, only that member is read, into `scratch`, the others
    // passed over. For a walk that needs a field or two of each record.
    const Json &member(size_t i, std::string_view key, Json &scratch) const;
    // A copy of the record at `i`.
    Json operator[](size_t i) const;
    Json at(size_t i) const { return (*this)[i]; }
    Json front() const { return (*this)[0]; }
    Json back() const { return (*this)[size() - 1]; }
    // Every record, copied, in order.
    std::vector<Json> toVector() const;
    // The records at these positions, in this order: packed ones shared where they lie (a search's
    // matches of a long list cost a position each), decoded ones copied.
    Rows subset(const std::vector<size_t> &positions) const;
    // Every record, in order, the rows given up: decoded ones are moved out, packed ones read.
    std::vector<Json> release() &&;
    // Where the rows are held: the same until the rows change (a reload gives new rows).
    const void *identity() const;

    // Walks the records in order; the reference is good for the step it is handed to.
    using const_iterator = Walk<Rows, &Rows::row>;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    const char *start(size_t i) const;

    std::vector<Json> m_records;           // when decoded
    std::shared_ptr<const Packed> m_packed;  // when packed: never changed once made, so copies share it
    // When packed and a subset of them: the records' first bytes, in place of all of m_packed's.
    std::shared_ptr<const std::vector<const char *>> m_starts;
};

} // namespace list
