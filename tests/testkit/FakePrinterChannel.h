#pragma once
// The host's printer channel as a test scripts it: every call is recorded; the answer is the
// test's (true to "printRawData" and an empty list to "scanPrinters" unless it says otherwise),
// or, with no handler, the failure a host without the channel gives.
#include <QList>
#include <chrono>
#include <functional>
#include <qcoro/qcorotimer.h>
#include "core/AppError.h"
#include "platform/PrinterChannel.h"

namespace testkit {
class FakePrinterChannel : public PrinterChannel {
public:
    struct Call {
        QString method;
        Json argument;
    };

    QCoro::Task<Json> invokeMethod(QString method, Json argument) override
    {
        record(method, argument);
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        co_return answerTo(method, argument);
    }

    // The bytes of a "printRawData" call, read back from its list of numbers.
    QByteArray bytesOf(int call) const
    {
        QByteArray bytes;
        for (const Json &value : json::at(calls.at(call).argument, "data"))
            bytes.append(char(value.get<int>()));
        return bytes;
    }

    QList<Call> calls;
    bool handled = true;
    Json printAnswer = true;
    Json scanAnswer = Json::array();
    std::chrono::milliseconds delay{0};  // how long the host takes to answer
    // When set, answers every call in place of the two above.
    std::function<Json(const QString &method, const Json &argument)> answer;

private:
    void record(const QString &method, const Json &argument)
    {
        Call call;
        call.method = method;
        call.argument = argument;
        calls.append(call);
    }
    Json answerTo(const QString &method, const Json &argument) const
    {
        if (!handled)
            throw PlatformError(QStringLiteral("No implementation found for method %1 on channel %2")
                                    .arg(method, QLatin1String(channelName)));
        if (answer)
            return answer(method, argument);
        return method == QLatin1String("scanPrinters") ? scanAnswer : printAnswer;
    }
};

inline FakePrinterChannel &installFakePrinterChannel()
{
    auto fake = std::make_unique<FakePrinterChannel>();
    FakePrinterChannel &ref = *fake;
    PrinterChannels::install(std::move(fake));
    return ref;
}
} // namespace testkit
