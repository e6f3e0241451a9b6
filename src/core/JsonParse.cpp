#include "core/Json.h"
#include "core/Utf8.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>
#include <string>
#include <string_view>
#include <vector>

// Replies are read here, and a list's reply can be tens of megabytes, so reading it is most of
// what a user waits for when a list opens. The text is read in one pass, straight into the value:
// a plain string is copied out of the text at once rather than a byte at a time, and a list or an
// object is made at its final size from the members read, where growing it member by member would
// allocate and move it again at every doubling. What is accepted, and the value read, are those of
// nlohmann's own parser (its strict mode: no comments, nothing but white space after the value, a
// byte-order mark allowed in front), so that nothing that read before reads differently now.
//
// Copying, comparing, dumping and freeing a value recurse once per level: a reply nested hundreds
// of thousands of levels deep would overflow the stack. The depth is counted as the value is
// built, and a document nested deeper is refused before it goes further. Numbers are looked at as
// they are read, so that a large reply is not walked again to find one past a limit.
namespace json {
namespace {

// Reals are read as the C library reads them in the "C" locale, whatever the program's locale:
// the same value, rounding and range as before.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

class TextReader {
public:
    TextReader(const char *begin, const char *end, double limit) : m_at(begin), m_end(end), m_limit(limit), m_released(begin) {}

    // The text's memory is given back to the system behind the cursor as it is read.
    void consume() { m_consume = true; }
    // The lists `lists` name are handed out entry by entry rather than kept (json::EachEntry).
    void handOut(const EachEntries &lists)
    {
        for (const EachEntry &each : lists)
            if (each.given())
                m_lists.push_back(List{&each});
    }

    std::optional<QString> entryPast() const { return m_entryPast; }
    std::optional<QString> givenTwice() const { return m_givenTwice; }

    bool numberPastLimit() const { return m_numbersPast > 0; }
    std::uint64_t keyComparisons() const { return m_keyComparisons; }

    bool document(Json &out)
    {
        // A byte-order mark may stand in front; a byte that starts one must go on to be one.
        if (m_at < m_end && byte() == 0xEF) {
            if (m_end - m_at < 3 || static_cast<unsigned char>(m_at[1]) != 0xBB || static_cast<unsigned char>(m_at[2]) != 0xBF)
                return false;
            m_at += 3;
        }
        skipSpace();
        if (!value(out))
            return false;
        skipSpace();
        // A NUL byte where a next value would start ends the text, as it ends a C string.
        return m_at == m_end || *m_at == '\0';
    }

private:
    // A list handed out (json::EachEntry), and how far the cursor is along the way to it.
    struct List {
        const EachEntry *each = nullptr;
        std::size_t matched = 0;  // of its steps, by the values the cursor is in
        bool handedOut = false;
    };

    unsigned char byte() const { return static_cast<unsigned char>(*m_at); }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool value(Json &out)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{': return object(out);
        case '[': return array(out);
        case '"':
            ++m_at;
            out = Json(Json::value_t::string);
            return string(*out.get_ptr<Json::string_t *>());
        case 't': return literal("true", Json(true), out);
        case 'f': return literal("false", Json(false), out);
        case 'n': return literal("null", Json(nullptr), out);
        default: return number(out);
        }
    }

    bool literal(const char *word, Json &&meant, Json &out)
    {
        const std::size_t length = std::strlen(word);
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        out = std::move(meant);
        return true;
    }

    bool enter()
    {
        ++m_at;
        return ++m_depth <= maximumDepth;
    }

    // The items of a list or an object, read one by one by `item` up to the closing bracket, with
    // commas between them and white space anywhere.
    template <typename Item>
    bool items(char closing, Item item)
    {
        if (!enter())
            return false;
        skipSpace();
        if (m_at < m_end && *m_at == closing) {
            ++m_at;
            return true;
        }
        for (;;) {
            if (!item())
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            const char next = *m_at++;
            if (next == closing)
                return true;
            if (next != ',')
                return false;
            skipSpace();
        }
    }

    // The members read so far wait on one stack for every open object, with their keys on another,
    // until the object ends and is made at its size; the same for a list's elements.
    bool pendingValue()
    {
        Json item;
        if (!value(item))
            return false;
        m_pending.push_back(std::move(item));
        if (m_consume && m_at - m_released >= kReleaseStep)
            releaseBehind();
        return true;
    }

    // The whole pages of text before the cursor go back to the system (they read as zeros from
    // then on): a list's text and the values made of it are not held whole side by side.
    static constexpr std::ptrdiff_t kReleaseStep = 4 * 1024 * 1024;
    void releaseBehind()
    {
        static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const auto from = (std::uintptr_t(m_released) + page - 1) / page * page;
        const auto to = std::uintptr_t(m_at) / page * page;
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
        m_released = m_at;
    }

    // The value at the cursor, the member of key `key` of an object or (`key` null) the first
    // entry of a list: a list handed out where it is one named, on the way to some where it is
    // a step of theirs. A value on the way to several is stepped into for each.
    bool placedValue(const std::string *key)
    {
        if (m_lists.empty())
            return pendingValue();
        const auto level = std::size_t(m_depth);  // the enclosing list's or object's, 1 at the document's top
        const auto steps = [level, key](const List &list) {
            const std::vector<Step> &keys = list.each->keys;
            return list.matched + 1 == level && level <= keys.size()
                && (key ? !keys[level - 1].first && keys[level - 1].key == *key : keys[level - 1].first);
        };
        for (std::size_t i = 0; i < m_lists.size(); ++i)
            if (steps(m_lists[i]) && level == m_lists[i].each->keys.size()) {
                // A later member of the same key would replace a list whose entries are already handed out.
                if (m_lists[i].handedOut && !m_givenTwice)
                    m_givenTwice = listPlace(m_lists[i]);
                if (m_at < m_end && *m_at == '[')
                    return handedOut(m_lists[i]);
                break;
            }
        bool deeper = false;
        for (List &list : m_lists)
            if (steps(list) && level < list.each->keys.size()) {
                // A later member of a key on the way would replace what held a list already handed out.
                if (list.handedOut && !m_givenTwice)
                    m_givenTwice = listPlace(list);
                ++list.matched;
                deeper = true;
            }
        const bool read = pendingValue();
        if (deeper)
            for (List &list : m_lists)
                if (list.matched == level)
                    --list.matched;
        return read;
    }

    // The list at the cursor, handed out entry by entry: the document keeps it empty.
    bool handedOut(List &list)
    {
        list.handedOut = true;
        Json empty;
        if (!entries(list, empty))
            return false;
        m_pending.push_back(std::move(empty));
        if (m_consume && m_at - m_released >= kReleaseStep)
            releaseBehind();
        return true;
    }

    static QString listPlace(const List &list)
    {
        QString place;
        for (const Step &step : list.each->keys)
            place += step.first ? QStringLiteral("[0]")
                                : (place.isEmpty() ? QString() : QStringLiteral(".")) + QString::fromStdString(step.key);
        return place;
    }

    // The list's entries, each handed out as soon as it is read; the list itself is left empty.
    // An entry holding a number past the limit is named, and is not in the document, so its
    // numbers are not counted in it.
    bool entries(const List &list, Json &out)
    {
        std::size_t index = 0;
        const bool read = items(']', [this, &list, &index] {
            const std::size_t pastBefore = m_numbersPast;
            Json entry;
            if (!value(entry))
                return false;
            if (m_numbersPast > pastBefore) {
                m_numbersPast = pastBefore;
                if (!m_entryPast && !m_givenTwice) {
                    const QString inside = json::numberPastLimit(entry, m_limit).value_or(QString());
                    m_entryPast = QStringLiteral("%1[%2]%3")
                                      .arg(listPlace(list))
                                      .arg(index)
                                      .arg(inside.isEmpty() || inside.startsWith(u'[') ? inside : QStringLiteral(".") + inside);
                }
            }
            if (!m_entryPast && !m_givenTwice)
                list.each->read(std::move(entry));
            ++index;
            if (m_consume && m_at - m_released >= kReleaseStep)
                releaseBehind();
            return true;
        });
        if (!read)
            return false;
        out = Json(Json::value_t::array);
        --m_depth;
        return true;
    }

    bool array(Json &out)
    {
        const std::size_t first = m_pending.size();
        if (!items(']', [this, first] { return m_pending.size() == first ? placedValue(nullptr) : pendingValue(); }))
            return false;
        out = Json(Json::value_t::array);
        auto &elements = *out.get_ptr<Json::array_t *>();
        elements.reserve(m_pending.size() - first);
        for (std::size_t i = first; i < m_pending.size(); ++i)
            elements.push_back(std::move(m_pending[i]));
        m_pending.resize(first);
        --m_depth;
        return true;
    }

    bool object(Json &out)
    {
        const std::size_t first = m_pending.size(), firstKey = m_keys.size();
        const bool read = items('}', [this] {
            if (m_at == m_end || *m_at != '"')
                return false;
            ++m_at;
            m_keys.emplace_back();
            if (!string(m_keys.back()))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            skipSpace();
            return placedValue(&m_keys.back());
        });
        if (!read)
            return false;
        out = Json(Json::value_t::object);
        // By position: the object's own [] looks a key up.
        auto &members = static_cast<Json::object_t::Container &>(*out.get_ptr<Json::object_t *>());
        const std::size_t count = m_keys.size() - firstKey;
        members.reserve(count);
        if (count <= 32)
            placeFew(members, m_keys.data() + firstKey, m_pending.data() + first, count);
        else
            placeMany(members, m_keys.data() + firstKey, m_pending.data() + first, count);
        m_keys.resize(firstKey);
        m_pending.resize(first);
        --m_depth;
        return true;
    }

    // A key given twice keeps its first place and its last value. A few members find their
    // keys by walking the members placed so far.
    void placeFew(Json::object_t::Container &members, std::string *keys, Json *values, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t same = 0;
            while (same < members.size() && !sameKey(members[same].first, keys[i]))
                ++same;
            if (same < members.size()) {
                forget(members[same].second);
                members[same].second = std::move(values[i]);
            } else {
                members.emplace_back(std::move(keys[i]), std::move(values[i]));
            }
        }
    }

    // Many members (an object keyed by ids) find their keys through their positions sorted by
    // key, rather than by a walk for each key, or a hash: the host chooses the keys, and keys
    // made to share a hash would make that quadratic. A sort's work does not depend on them.
    void placeMany(Json::object_t::Container &members, std::string *keys, Json *values, std::size_t count)
    {
        m_order.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_order[i] = i;
        // Stable: among equal keys the first written comes first.
        std::stable_sort(m_order.begin(), m_order.end(), [this, keys](std::size_t a, std::size_t b) {
            ++m_keyComparisons;
            return keys[a] < keys[b];
        });
        // Each key's first position takes the value of its last one.
        constexpr std::size_t dropped = std::numeric_limits<std::size_t>::max();
        m_source.assign(count, dropped);
        for (std::size_t group = 0; group < count;) {
            std::size_t end = group + 1;
            while (end < count && sameKey(keys[m_order[end]], keys[m_order[group]]))
                ++end;
            m_source[m_order[group]] = m_order[end - 1];
            for (std::size_t i = group; i + 1 < end; ++i)
                forget(values[m_order[i]]);
            group = end;
        }
        for (std::size_t i = 0; i < count; ++i)
            if (m_source[i] != dropped)
                members.emplace_back(std::move(keys[i]), std::move(values[m_source[i]]));
    }

    bool sameKey(const std::string &a, const std::string &b)
    {
        ++m_keyComparisons;
        return a == b;
    }

    // After the opening quote, to past the closing one, into an empty string. Runs of plain text
    // are copied whole, between the escapes.
    bool string(std::string &out)
    {
        const char *run = m_at;
        while (m_at < m_end) {
            const unsigned char c = byte();
            if (c == '"') {
                out.append(run, m_at);
                ++m_at;
                return true;
            }
            if (c >= 0x20 && c < 0x80 && c != '\\') {
                ++m_at;
            } else if (c >= 0x80) {
                const int length = utf8Length();
                if (length == 0)
                    return false;
                m_at += length;
            } else if (c == '\\') {
                out.append(run, m_at);
                if (!escape(out))
                    return false;
                run = m_at;
            } else {
                return false;  // a control character must be escaped
            }
        }
        return false;
    }

    // The length of the well-formed UTF-8 sequence at the cursor (no overlong forms, no
    // surrogates, nothing past U+10FFFF), or 0.
    int utf8Length() const
    {
        const auto at = [this](std::ptrdiff_t i) { return m_at + i < m_end ? static_cast<unsigned char>(m_at[i]) : 0u; };
        const auto within = [](unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; };
        const unsigned c = at(0);
        if (within(c, 0xC2, 0xDF))
            return within(at(1), 0x80, 0xBF) ? 2 : 0;
        if (within(c, 0xE0, 0xEF)) {
            const unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
            return within(at(1), low, high) && within(at(2), 0x80, 0xBF) ? 3 : 0;
        }
        if (within(c, 0xF0, 0xF4)) {
            const unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
            return within(at(1), low, high) && within(at(2), 0x80, 0xBF) && within(at(3), 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    int hexUnit()
    {
        if (m_end - m_at < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    // At the backslash.
    bool escape(std::string &out)
    {
        ++m_at;
        if (m_at == m_end)
            return false;
        switch (*m_at++) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        int point = hexUnit();
        if (point < 0 || (point >= 0xDC00 && point <= 0xDFFF))
            return false;
        if (point >= 0xD800 && point <= 0xDBFF) {
            // Only as the first half of a pair written as two escapes.
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                return false;
            m_at += 2;
            const int low = hexUnit();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::append(out, char32_t(point));
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool digits()
    {
        if (m_at == m_end || !isDigit(*m_at))
            return false;
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
        return true;
    }

    // A whole number that fits 64 bits is kept whole (signed when negative); any other number is
    // read as a real, and one past the range of reals is refused.
    bool number(Json &out)
    {
        const char *start = m_at;
        const bool negative = *m_at == '-';
        if (negative)
            ++m_at;
        if (m_at < m_end && *m_at == '0')
            ++m_at;
        else if (m_at == m_end || *m_at < '1' || *m_at > '9' || !digits())
            return false;
        bool whole = true;
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            whole = false;
            if (!digits())
                return false;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            whole = false;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (!digits())
                return false;
        }
        if (whole) {
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const char *d = negative ? start + 1 : start; d < m_at && fits; ++d) {
                const auto digit = std::uint64_t(*d - '0');
                fits = magnitude <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
                magnitude = magnitude * 10 + digit;
            }
            if (fits && !negative) {
                note(double(magnitude));
                out = Json(Json::number_unsigned_t(magnitude));
                return true;
            }
            constexpr std::uint64_t smallest = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
            if (fits && magnitude <= smallest) {
                const std::int64_t whole = magnitude == smallest ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
                note(double(whole));
                out = Json(Json::number_integer_t(whole));
                return true;
            }
        }
        if (const std::optional<double> exact = exactReal(start, m_at)) {
            note(*exact);
            out = Json(Json::number_float_t(*exact));
            return true;
        }
        char small[64];
        std::string large;
        const std::size_t length = std::size_t(m_at - start);
        const char *text = small;
        if (length < sizeof small) {
            std::memcpy(small, start, length);
            small[length] = '\0';
        } else {
            large.assign(start, length);
            text = large.c_str();
        }
        const double real = strtod_l(text, nullptr, cLocale());
        if (!std::isfinite(real))
            return false;
        note(real);
        out = Json(Json::number_float_t(real));
        return true;
    }

    // Most reals a host sends are amounts and quantities of a few digits ("12.50", "-0.3"). When
    // the digits, read as a whole number, fit the 53 bits of a double and the point moves them
    // by at most 22 places, the number is that whole number multiplied or divided by an exact
    // power of ten: one correctly rounded operation, the same double the C library reads, without
    // its general conversion. Anything else (more digits, a larger exponent) is left to it.
    static std::optional<double> exactReal(const char *at, const char *end)
    {
        static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        constexpr std::uint64_t largest = std::uint64_t(1) << 53;
        const bool negative = *at == '-';
        if (negative)
            ++at;
        std::uint64_t digits = 0;
        int scale = 0;  // the power of ten the digits are multiplied by
        bool fraction = false;
        for (; at < end && *at != 'e' && *at != 'E'; ++at) {
            if (*at == '.') {
                fraction = true;
                continue;
            }
            if (digits > (largest - 9) / 10)
                return std::nullopt;
            digits = digits * 10 + std::uint64_t(*at - '0');
            if (fraction)
                --scale;
        }
        if (at < end) {
            ++at;
            const bool down = *at == '-';
            if (*at == '+' || *at == '-')
                ++at;
            int exponent = 0;
            for (; at < end; ++at) {
                if (exponent > 1000)
                    return std::nullopt;
                exponent = exponent * 10 + (*at - '0');
            }
            scale += down ? -exponent : exponent;
        }
        if (scale < -22 || scale > 22)
            return std::nullopt;
        double value = double(digits);
        value = scale < 0 ? value / powers[-scale] : value * powers[scale];
        return negative ? -value : value;
    }

    bool past(double number) const { return !std::isfinite(number) || std::fabs(number) > m_limit; }

    void note(double number)
    {
        if (past(number))
            ++m_numbersPast;
    }

    // A value a later one of the same key replaced: its numbers are no longer in the document.
    void forget(const Json &value)
    {
        if (m_numbersPast > 0)
            m_numbersPast -= numbersPast(value);
    }

    std::size_t numbersPast(const Json &value) const
    {
        if (value.is_structured()) {
            std::size_t n = 0;
            for (const Json &item : value)
                n += numbersPast(item);
            return n;
        }
        return value.is_number() && past(value.get<double>()) ? 1 : 0;
    }

    const char *m_at = nullptr;
    const char *m_end = nullptr;
    double m_limit = 0;
    int m_depth = 0;
    std::size_t m_numbersPast = 0;  // in the values read, less those replaced by a later key
    std::uint64_t m_keyComparisons = 0;
    std::vector<Json> m_pending;
    std::vector<std::string> m_keys;
    std::vector<std::size_t> m_order, m_source;  // placeMany's, between its calls
    const char *m_released = nullptr;
    bool m_consume = false;
    std::vector<List> m_lists;
    std::optional<QString> m_entryPast, m_givenTwice;
};

} // namespace

std::optional<Json> parse(const QByteArray &text)
{
    bool unused = false;
    return parse(text, std::numeric_limits<double>::infinity(), unused);
}

namespace {
thread_local std::uint64_t t_keyComparisons = 0;
}

std::uint64_t keyComparisons() { return t_keyComparisons; }

Decoding decode(const QByteArray &text, double limit, const EachEntries &lists, bool consume)
{
    TextReader reader(text.constBegin(), text.constEnd(), limit);
    if (consume)
        reader.consume();
    reader.handOut(lists);
    Json value;
    const bool read = reader.document(value);
    t_keyComparisons += reader.keyComparisons();
    Decoding decoding;
    if (!read)
        return decoding;
    decoding.value = std::move(value);
    decoding.numberPast = reader.numberPastLimit();
    decoding.entryPast = reader.entryPast();
    decoding.givenTwice = reader.givenTwice();
    return decoding;
}

std::optional<Json> parse(const QByteArray &text, double limit, bool &numberPast)
{
    Decoding decoding = decode(text, limit);
    numberPast = decoding.numberPast;
    return std::move(decoding.value);
}

} // namespace json
