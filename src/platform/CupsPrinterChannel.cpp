#include "platform/PrinterChannel.h"
#include "core/AppError.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <cups/cups.h>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>

namespace {

// What a worker thread hands back: an answer, or the reason there is none.
struct CupsAnswer {
    Json value;
    QString error;
};

// Seconds a request to the scheduler may take before it is given up.
constexpr double kRequestLimit = 30.0;
constexpr int kConnectLimitMs = 30000;
// How long a queued job may take to reach its printer before it counts as not printed: a receipt
// printer that answers takes a second or two.
constexpr int kDeliveryLimitMs = 30000;
constexpr int kDeliveryPollMs = 250;

using SchedulerConnection = std::unique_ptr<http_t, decltype(&httpClose)>;

SchedulerConnection connectToScheduler()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectLimitMs,
                                nullptr);
    if (http)
        httpSetTimeout(http, kRequestLimit, nullptr, nullptr);
    return SchedulerConnection(http, &httpClose);
}

QString cupsErrorText() { return QString::fromUtf8(cupsLastErrorString()); }

struct Destinations {
    cups_dest_t *list = nullptr;
    int count = 0;
    ~Destinations() { cupsFreeDests(count, list); }
};

QString destOption(const cups_dest_t &dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

bool queueTakesJobs(const cups_dest_t &dest)
{
    return destOption(dest, "printer-state") != QLatin1String("5")
        && destOption(dest, "printer-is-accepting-jobs") != QLatin1String("false");
}

// The connection kind and address of a device such as socket://10.0.0.5:9100 or usb://EPSON/TM-T20.
std::pair<QString, QString> kindAndAddress(const QString &deviceUri)
{
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    const QByteArray uri = deviceUri.toUtf8();
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.constData(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource)
        < HTTP_URI_STATUS_OK)
        return {QString(), deviceUri};
    const QString kind = QString::fromUtf8(scheme).toLower();
    QString address = QString::fromUtf8(host);
    if (address.isEmpty())
        address = QString::fromUtf8(resource);
    else if (port > 0 && kind != QLatin1String("usb"))
        address += QLatin1Char(':') + QString::number(port);
    static const QStringList networkSchemes = {"socket", "ipp", "ipps", "http", "https", "lpd", "dnssd", "mdns"};
    if (networkSchemes.contains(kind))
        return {QStringLiteral("network"), address};
    if (kind == QLatin1String("bluetooth") || kind == QLatin1String("bt"))
        return {QStringLiteral("bluetooth"), address};
    return {kind, address};
}

Json printerMap(const cups_dest_t &dest)
{
    QString id = QString::fromUtf8(dest.name);
    if (dest.instance)
        id += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    const QString info = destOption(dest, "printer-info");
    const auto [kind, address] = kindAndAddress(destOption(dest, "device-uri"));
    // A queue that is stopped (state 5) or refuses jobs cannot print now.
    const bool taking = queueTakesJobs(dest);
    Json printer = Json::object();
    printer["id"] = json::from(id);
    printer["name"] = json::from(info.isEmpty() ? id : info);
    printer["type"] = json::from(kind.isEmpty() ? QStringLiteral("network") : kind);
    printer["pos_status"] = taking ? "Connected" : "Error";
    printer["address"] = json::from(address);
    printer["model"] = json::from(destOption(dest, "printer-make-and-model"));
    return printer;
}

CupsAnswer listQueues()
{
    SchedulerConnection http = connectToScheduler();
    if (!http)
        return {Json(), QStringLiteral("Cannot reach the print system: ") + cupsErrorText()};
    Destinations dests;
    dests.count = cupsGetDests2(http.get(), &dests.list);
    if (dests.count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        return {Json(), QStringLiteral("Cannot list the printers: ") + cupsErrorText()};
    Json printers = Json::array();
    for (int i = 0; i < dests.count; ++i)
        printers.push_back(printerMap(dests.list[i]));
    return {printers, {}};
}

// The state of a job of the queue, as the scheduler holds it; pending when it cannot say.
ipp_jstate_t jobState(http_t *http, const QByteArray &queue, int id)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == id)
            state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return state;
}

// Whether the queued job reached its printer: a job the print system holds because the queue
// stopped or the device cannot be reached was not printed, whatever the queue took. A job still
// waiting at the limit is cancelled, so it does not print long after its receipt was given up.
bool jobDelivered(http_t *http, const QByteArray &queue, int id)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kDeliveryLimitMs) {
        switch (jobState(http, queue, id)) {
        case IPP_JSTATE_COMPLETED:
            return true;
        case IPP_JSTATE_ABORTED:
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_STOPPED:
            return false;
        default:
            break;
        }
        Destinations dests;
        dests.count = cupsGetDests2(http, &dests.list);
        if (const cups_dest_t *dest = cupsGetDest(queue.constData(), nullptr, dests.count, dests.list); dest && !queueTakesJobs(*dest)) {
            cupsCancelJob2(http, queue.constData(), id, 0);
            return false;
        }
        QThread::msleep(kDeliveryPollMs);
    }
    cupsCancelJob2(http, queue.constData(), id, 0);
    return false;
}

CupsAnswer sendRawJob(const QString &printerId, const QByteArray &bytes)
{
    SchedulerConnection http = connectToScheduler();
    if (!http)
        return {Json(), QStringLiteral("Cannot reach the print system: ") + cupsErrorText()};
    Destinations dests;
    dests.count = cupsGetDests2(http.get(), &dests.list);
    const QByteArray name = printerId.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printerId.section(QLatin1Char('/'), 1).toUtf8();
    // "default" is the system's default queue, unless a queue has that very name.
    cups_dest_t *dest = cupsGetDest(name.constData(), instance.isEmpty() ? nullptr : instance.constData(), dests.count,
                                    dests.list);
    if (!dest && printerId == QLatin1String("default"))
        dest = cupsGetDest(nullptr, nullptr, dests.count, dests.list);
    if (!dest)
        return {false, {}};

    // A stopped queue, or one that refuses jobs, would only hold the receipt.
    if (!queueTakesJobs(*dest))
        return {false, {}};
    const QByteArray queue(dest->name);
    const int job = cupsCreateJob(http.get(), queue.constData(), "Receipt", 0, nullptr);
    if (job == 0)
        return {false, {}};
    if (cupsStartDocument(http.get(), queue.constData(), job, "receipt", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        return {false, {}};
    if (cupsWriteRequestData(http.get(), bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(http.get(), queue.constData());
        return {false, {}};
    }
    if (cupsFinishDocument(http.get(), queue.constData()) != IPP_STATUS_OK)
        return {false, {}};
    return {jobDelivered(http.get(), queue, job), {}};
}

// The bytes of a "printRawData" argument: whole numbers 0 to 255, one per byte.
std::optional<QByteArray> rawBytesOf(const Json &data)
{
    if (!data.is_array())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(int(data.size()));
    for (const Json &value : data) {
        if (!value.is_number_integer() || value.get<qint64>() < 0 || value.get<qint64>() > 255)
            return std::nullopt;
        bytes.append(char(value.get<qint64>()));
    }
    return bytes;
}

} // namespace

QCoro::Task<Json> CupsPrinterChannel::invokeMethod(QString method, Json argument)
{
    QFuture<CupsAnswer> work;
    if (method == QLatin1String("scanPrinters")) {
        work = QtConcurrent::run(listQueues);
    } else if (method == QLatin1String("printRawData")) {
        const Json &id = json::at(argument, "printerId");
        const std::optional<QByteArray> bytes = rawBytesOf(json::at(argument, "data"));
        if (!id.is_string() || !bytes)
            throw PlatformError(QStringLiteral("printRawData takes a printer id and a list of bytes"));
        work = QtConcurrent::run(sendRawJob, json::text(id), *bytes);
    } else {
        throw PlatformError(QStringLiteral("No implementation found for method %1 on channel %2")
                                .arg(method, QLatin1String(channelName)));
    }
    const CupsAnswer answer = co_await work;
    if (!answer.error.isEmpty())
        throw PlatformError(answer.error);
    co_return answer.value;
}
