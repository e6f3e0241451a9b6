/*
 * Reshapes one receipt map for whichever printing path the preference selects and hands it to that
 * path's service. The two private print methods log a failure under their own name and rethrow it;
 * printReceipt logs it again and answers false, so one exception leaves two log lines. Before the
 * network printer service is used, its state is reloaded from the preferences, so a printer chosen
 * and saved elsewhere is picked up.
 */
#include "services/ReceiptPrinter.h"
#include "core/AppError.h"
#include "services/NativePrinterService.h"
#include "services/PrinterService.h"

#include <QDateTime>
#include <QDebug>

namespace {

void logFacadeError(const char *what, const QString &error)
{
    qDebug().noquote() << QLatin1String(what) + error;
}

// The first of the receipt's values that is present and not null; null when none is.
Json firstValue(const Json &receipt, const char *key, const char *otherKey = nullptr)
{
    // Only null counts as missing. An empty text under the first key still wins over the second
    // key.
    const Json &value = json::at(receipt, key);
    if (!value.is_null() || !otherKey)
        return value;
    return json::at(receipt, otherKey);
}

// A custom text, else the receipt's own (which must be text), else the fallback.
QString headerOrFooter(const std::optional<QString> &custom, const Json &receipt, const char *key,
                       const QString &fallback)
{
    // A custom text wins even when it is empty, and the receipt's own value is then not checked,
    // so a header of the wrong kind does no harm.
    if (custom)
        return *custom;
    const Json &value = json::at(receipt, key);
    if (value.is_null())
        return fallback;
    // Throwing here ends the print before anything is sent, since both paths build their texts
    // first.
    if (!value.is_string())
        throw PlatformError(QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)));
    return json::text(value);
}

// Replaces null alone: 0, an empty text or an empty list stays as it is, and a value of the wrong
// kind passes through to the receipt builder.
Json orDefault(Json value, Json fallback) { return value.is_null() ? fallback : value; }

// The network printers' receipt record.
Json nativeRecord(const Json &receipt, const std::optional<QString> &customHeader,
                  const std::optional<QString> &customFooter)
{
    Json record = Json::object();
    record["header"] = json::from(headerOrFooter(customHeader, receipt, "header", QStringLiteral("Receipt")));
    record["footer"] = json::from(headerOrFooter(customFooter, receipt, "footer", QStringLiteral("Thank you!")));
    // With "receipt_number" null and "receipt_no" "A7" the record gets "A7"; with neither it gets
    // "N/A".
    record["receipt_number"] = orDefault(firstValue(receipt, "receipt_number", "receipt_no"), "N/A");
    // The items go through unchanged, so the quantity stays under "quantity" here, unlike on the
    // channel path.
    record["items"] = orDefault(json::at(receipt, "items"), Json::array());
    record["total"] = orDefault(json::at(receipt, "total"), 0.0);
    record["payments"] = orDefault(json::at(receipt, "payments"), Json::array());
    return record;
}

// The channel's receipt builder reads the quantity under "qty".
QList<Json> channelItems(const Json &receipt)
{
    const Json &items = json::at(receipt, "items");
    QList<Json> out;
    // A receipt without items is accepted and gives an empty list; only a value that is present
    // but not a list is an error.
    if (items.is_null())
        return out;
    if (!items.is_array())
        throw PlatformError(QStringLiteral("\"items\" is not a list"));
    for (const Json &item : items) {
        if (!item.is_object())
            throw PlatformError(QStringLiteral("an item is not a map"));
        // Only these three values are carried over. One that is absent is written as null, and
        // judging it is left to the builder.
        Json line = Json::object();
        line["name"] = json::at(item, "name");
        line["qty"] = json::at(item, "quantity");
        line["price"] = json::at(item, "price");
        out.append(line);
    }
    return out;
}

Json channelTotals(const Json &receipt)
{
    Json totals = Json::object();
    totals["total"] = orDefault(json::at(receipt, "total"), 0.0);
    totals["receipt_no"] = orDefault(firstValue(receipt, "receipt_number", "receipt_no"), "N/A");
    totals["payment_method"] = orDefault(json::at(receipt, "payment_method"), "Cash");
    // The one value here without a default: a receipt without a cashier passes null on.
    totals["cashier"] = json::at(receipt, "cashier");
    return totals;
}

// The total must match the lines: 1 x 25.5 + 2 x 15.0 = 55.5. It has no "payments", so the network
// path prints with an empty payment list, while "payment_method" and "cashier" serve the channel
// path.
Json testReceipt()
{
    Json first = Json::object();
    first["name"] = "Test Item 1";
    first["quantity"] = 1;
    first["price"] = 25.5;
    Json second = Json::object();
    second["name"] = "Test Item 2";
    second["quantity"] = 2;
    second["price"] = 15.0;
    Json receipt = Json::object();
    receipt["receipt_number"] = json::from(QStringLiteral("TEST-") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    receipt["items"] = Json::array({first, second});
    receipt["total"] = 55.5;
    receipt["payment_method"] = "Cash";
    receipt["cashier"] = "Test User";
    return receipt;
}

} // namespace

ReceiptPrinter &ReceiptPrinter::instance()
{
    // Built on the two shared services, which it refers to but does not own. Like them it is never
    // deleted, so the references stay valid until exit.
    static ReceiptPrinter *facade = new ReceiptPrinter(NativePrinterService::instance(), PrinterService::instance());
    return *facade;
}

QCoro::Task<bool> ReceiptPrinter::printReceipt(Json receipt, std::optional<QString> customHeader,
                                               std::optional<QString> customFooter)
{
    try {
        // Each branch awaits inside the try. Returning the inner task without awaiting it would
        // let its failure escape to the caller.
        if (printing::useNativePrinters.get())
            co_return co_await printWithNative(std::move(receipt), customHeader, customFooter);
        co_return co_await printWithChannel(std::move(receipt), customHeader, customFooter);
    } catch (const std::exception &e) {
        logFacadeError("Receipt printing failed: ", QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<bool> ReceiptPrinter::printWithNative(Json receipt, std::optional<QString> customHeader,
                                                  std::optional<QString> customFooter)
{
    try {
        // Must come before the selection is read, because it replaces the held state with the
        // saved one.
        m_native.initialize();
        // Stopping here puts the cause in the log as an exception, instead of leaving the caller
        // with a bare false.
        if (!m_native.selectedPrinter())
            throw PlatformError(QStringLiteral("No native printer selected"));
        const Json record = nativeRecord(receipt, customHeader, customFooter);
        // A false from the service is an ordinary answer: it goes back to the caller without
        // passing through the handlers here.
        co_return co_await m_native.printReceipt(record);
    } catch (const std::exception &e) {
        logFacadeError("Native printing failed: ", QString::fromUtf8(e.what()));
        // Rethrown so that printReceipt, the only caller, decides the final answer.
        throw;
    }
}

QCoro::Task<bool> ReceiptPrinter::printWithChannel(Json receipt, std::optional<QString> customHeader,
                                                   std::optional<QString> customFooter)
{
    try {
        // Items, totals and texts are all converted before the channel is called, so a malformed
        // receipt fails with nothing printed.
        const QList<Json> items = channelItems(receipt);
        const Json totals = channelTotals(receipt);
        const QString header = headerOrFooter(customHeader, receipt, "header", QStringLiteral("Receipt"));
        const QString footer = headerOrFooter(customFooter, receipt, "footer", QStringLiteral("Thank you!"));
        co_return co_await m_channel.printReceipt(PrinterService::getDefaultConfig(), footer, header, items,
                                                  QStringLiteral("default"), totals);
    } catch (const std::exception &e) {
        logFacadeError("Cloud printing failed: ", QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<bool> ReceiptPrinter::openCashDrawer()
{
    // Refused before any service is touched. The empty second argument is there because the
    // message needs no further reason.
    if (!printing::useNativePrinters.get()) {
        logFacadeError("Cash drawer not available for cloud printing", QString());
        co_return false;
    }
    m_native.initialize();
    // No printer is passed, so the pulse goes to the selected one. There is no try here: this
    // relies on the service answering false for its own failures.
    co_return co_await m_native.openCashDrawer();
}

QCoro::Task<QString> ReceiptPrinter::getPrinterStatus()
{
    if (!printing::useNativePrinters.get())
        co_return QStringLiteral("Cloud printing service");
    m_native.initialize();
    // Reads the record as it was saved. No connection is made, so the status can be older than the
    // printer's present state.
    const std::optional<NativePrinterDevice> printer = m_native.selectedPrinter();
    if (!printer)
        co_return QStringLiteral("Native printers enabled, no printer selected");
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a printer named "Bar %2" would have part of its name replaced by the status.
    co_return QStringLiteral("Native: %1 (%2)").arg(printer->name, printing::statusName(printer->status));
}

// Goes through printReceipt, so it exercises the same path, preference and error handling as a
// real sale. The custom texts replace the default header and footer.
QCoro::Task<bool> ReceiptPrinter::testPrint()
{
    co_return co_await printReceipt(testReceipt(), QStringLiteral("TEST RECEIPT\n=============\nPrinter Test"),
                                    QStringLiteral("Test completed successfully\nTarvel Accounting POS"));
}
