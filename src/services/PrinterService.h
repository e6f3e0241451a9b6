#pragma once
// Printing through the host's printer channel (platform/PrinterChannel.h): receipts, the cash
// drawer pulse, a test page, and the list of the host's printers. One shared instance holding
// no data. Operations never throw: a failure answers false (or an empty list) and writes the
// reason to the debug log. Each makes one channel call; nothing is queued or retried.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"

class PrinterChannel;

class PrinterService {
public:
    static PrinterService &instance();
    // The channel installed for the platform (PrinterChannels), looked up on every call.
    PrinterService() = default;
    // Tests hand a channel of their own.
    explicit PrinterService(PrinterChannel &channel) : m_channel(&channel) {}

    // Builds the receipt (core/printing/ChannelReceipt.h) and sends it to the printer. A receipt
    // that cannot be built is never sent.
    QCoro::Task<bool> printReceipt(Json config, QString footer, QString header, QList<Json> items, QString printerId,
                                   Json totals);
    // The kitchen's ticket of the same values (core/printing/ChannelReceipt.h), on the same terms.
    QCoro::Task<bool> printKitchenTicket(Json config, QString footer, QString header, QList<Json> items,
                                         QString printerId, Json totals);
    // ESC p 0 25 250, whatever any configuration says about the drawer.
    QCoro::Task<bool> openCashDrawer(QString printerId);
    QCoro::Task<bool> testPrint(QString printerId);
    // The host's printer maps as it answered them; empty when it answered anything but a list.
    QCoro::Task<QList<Json>> scanPrinters();

    static Json getDefaultConfig();
    // Nothing (and the reason in *error) when a value has the wrong kind.
    static std::optional<QByteArray> buildReceipt(const Json &config, const QString &footer, const QString &header,
                                                  const QList<Json> &items, const Json &totals,
                                                  QString *error = nullptr);

private:
    PrinterChannel &channel() const;
    // "printRawData" with the bytes; true only for an answer that is exactly true.
    QCoro::Task<bool> sendBytes(QString printerId, QByteArray bytes);
    // Sends what the build makes; a build that fails (nothing, with its reason) is logged, never sent.
    using Build = std::function<std::optional<QByteArray>(QString *error)>;
    QCoro::Task<bool> printBuilt(QString printerId, Build build);

    PrinterChannel *m_channel = nullptr;
};
