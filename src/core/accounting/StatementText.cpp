#include "core/accounting/StatementText.h"
#include "core/AppError.h"

#include <QStringDecoder>
#include <optional>

namespace accounting {

namespace {
// 0x80–0x9F of Windows-1252; the five unassigned bytes keep their Latin-1 control code.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The charset a statement's header names, in lower case: OFX 1.x "CHARSET:1252", or the XML
// declaration's encoding="ISO-8859-1". Only the start of the file holds either.
QByteArray namedCharset(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(2048).toLower();
    auto valueAfter = [&head](const QByteArray &marker, const char *stops) -> QByteArray {
        const qsizetype at = head.indexOf(marker);
        if (at < 0)
            return {};
        qsizetype end = at + marker.size();
        while (end < head.size() && !QByteArray(stops).contains(head[end]))
            ++end;
        return head.mid(at + marker.size(), end - at - marker.size()).trimmed();
    };
    QByteArray charset = valueAfter("charset:", "\r\n");
    if (charset.isEmpty())
        charset = valueAfter("encoding=\"", "\"");
    return charset;
}
// The text of a UTF-16 or UTF-32 file, read by its byte-order mark; nothing for a file of bytes.
// Such a file without its mark shows itself by a zero byte beside each ASCII character (every OFX
// tag and QIF code is ASCII): it is refused naming its encoding, never read as bytes that would
// give no transaction.
std::optional<QString> wideText(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);  // steps over the mark
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            throw AppError(QStringLiteral("The file is not valid %1 text").arg(QString::fromLatin1(QStringConverter::nameForEncoding(*marked))));
        return text;
    }
    if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0'))
        throw AppError(QStringLiteral("The file is written in UTF-16 without a byte-order mark: save it again as UTF-8, or as UTF-16 "
                                      "with its mark"));
    return std::nullopt;
}
} // namespace

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray statementUtf8(const QByteArray &bytes)
{
    if (const std::optional<QString> wide = wideText(bytes))
        return wide->toUtf8();
    // The readers step over a byte-order mark themselves: the file's bytes are not copied for it.
    if (QByteArrayView(bytes).isValidUtf8())
        return bytes;
    return decodeStatementText(bytes).toUtf8();
}

QString decodeStatementText(const QByteArray &bytes)
{
    if (std::optional<QString> wide = wideText(bytes))
        return *std::move(wide);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(QChar::ByteOrderMark)))
            text.remove(0, 1);
        return text;
    }
    const QByteArray charset = namedCharset(bytes);
    if (charset.contains("8859-1") || charset == "latin1" || charset == "latin-1")
        return QString::fromLatin1(bytes);
    return fromWindows1252(bytes);
}

} // namespace accounting
