/*
 * Turns receipts, kitchen tickets, test pages and the drawer pulse into bytes and sends them in a
 * "printRawData" call. Printing and drawer operations meet in sendBytes, which throws when the
 * host's answer is not a boolean. The public operations that talk to the host turn such exceptions
 * into a log line and an answer of false, or an empty list for the scan.
 */
#include "services/PrinterService.h"
#include "core/AppError.h"
#include "core/printing/ChannelReceipt.h"
#include "core/printing/EscPos.h"
#include "platform/PrinterChannel.h"

#include <QDebug>

namespace {

void logChannelError(const char *what, const QString &error)
{
    qDebug().noquote() << QLatin1String(what) + error;
}

// Bytes cross the channel as a list of whole numbers, one per byte.
Json rawDataArgument(const QString &printerId, const QByteArray &bytes)
{
    Json data = Json::array();
    // The cast keeps bytes above 127 positive where char is signed. The last byte of the drawer
    // pulse, 250, would otherwise cross as -6.
    for (const char byte : bytes)
        data.push_back(int(static_cast<unsigned char>(byte)));
    Json argument = Json::object();
    argument["printerId"] = json::from(printerId);
    argument["data"] = std::move(data);
    return argument;
}

// Names the JSON type of an unexpected answer, such as "null" or "string", for the error text.
QString answerKind(const Json &answer) { return QString::fromUtf8(answer.type_name()); }

} // namespace

PrinterService &PrinterService::instance()
{
    static PrinterService *service = new PrinterService;
    return *service;
}

// A channel given to the constructor is held by plain pointer and not owned, so it must outlive
// the service.
PrinterChannel &PrinterService::channel() const
{
    return m_channel ? *m_channel : PrinterChannels::instance();
}

Json PrinterService::getDefaultConfig() { return printing::defaultChannelConfig(); }

// The receipt takes its time from the moment of this call, so building the same values twice can
// give different bytes.
std::optional<QByteArray> PrinterService::buildReceipt(const Json &config, const QString &footer, const QString &header,
                                                       const QList<Json> &items, const Json &totals, QString *error)
{
    return printing::buildChannelReceipt(config, footer, header, items, totals, QDateTime::currentDateTime(), error);
}

QCoro::Task<bool> PrinterService::sendBytes(QString printerId, QByteArray bytes)
{
    const Json answer = co_await channel().invokeMethod(QStringLiteral("printRawData"), rawDataArgument(printerId, bytes));
    // Null or text is thrown as an error and its type gets logged by the caller. A plain false
    // from the host is passed on without a log line.
    if (!answer.is_boolean())
        throw PlatformError(QStringLiteral("the host answered %1, not true or false").arg(answerKind(answer)));
    co_return answer.get<bool>();
}

// Not a coroutine itself: it returns printBuilt's task. The lambda therefore copies what it uses,
// as these parameters end with this call. It does not use printerId, so that one is not captured
// and can be moved in the same expression.
QCoro::Task<bool> PrinterService::printReceipt(Json config, QString footer, QString header, QList<Json> items,
                                               QString printerId, Json totals)
{
    return printBuilt(std::move(printerId), [=](QString *error) {
        return buildReceipt(config, footer, header, items, totals, error);
    });
}

QCoro::Task<bool> PrinterService::printKitchenTicket(Json config, QString footer, QString header, QList<Json> items,
                                                     QString printerId, Json totals)
{
    return printBuilt(std::move(printerId), [=](QString *error) {
        return printing::buildChannelKitchenTicket(config, footer, header, items, totals, QDateTime::currentDateTime(),
                                                   error);
    });
}

// The build runs inside the try, so a builder that throws ends the same way as one that returns
// nothing: logged and false.
QCoro::Task<bool> PrinterService::printBuilt(QString printerId, Build build)
{
    try {
        QString error;
        const std::optional<QByteArray> bytes = build(&error);
        if (!bytes)
            throw PlatformError(error);
        // Awaiting inside the try matters: a failure that arrives after suspension is rethrown at
        // this point and caught below.
        co_return co_await sendBytes(printerId, *bytes);
    } catch (const std::exception &e) {
        logChannelError("Error printing receipt: ", QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<bool> PrinterService::openCashDrawer(QString printerId)
{
    try {
        co_return co_await sendBytes(printerId, escpos::drawerKick());
    } catch (const std::exception &e) {
        logChannelError("Error opening cash drawer: ", QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<bool> PrinterService::testPrint(QString printerId)
{
    try {
        // The page is built inside the try too, so a failure while building it also answers false.
        co_return co_await sendBytes(printerId, printing::buildChannelTestPage(printerId, QDateTime::currentDateTime()));
    } catch (const std::exception &e) {
        logChannelError("Error in test print: ", QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<QList<Json>> PrinterService::scanPrinters()
{
    QList<Json> printers;
    try {
        const Json answer = co_await channel().invokeMethod(QStringLiteral("scanPrinters"), Json());
        if (!answer.is_array())
            throw PlatformError(QStringLiteral("the host answered %1, not a list").arg(answerKind(answer)));
        for (const Json &printer : answer) {
            // One entry of the wrong kind fails the whole scan instead of being skipped.
            if (!printer.is_object())
                throw PlatformError(QStringLiteral("a printer is %1, not a map").arg(answerKind(printer)));
            printers.append(printer);
        }
    } catch (const std::exception &e) {
        logChannelError("Error scanning printers: ", QString::fromUtf8(e.what()));
        // Entries before the bad one are already in the list. For an answer of map, map, text, two
        // were appended and are dropped here, so callers never get a partial list.
        printers.clear();
    }
    co_return printers;
}
