// The fake API host on its own, with a small demo data set, so that the program can be tried
// by hand without a real server:
//   tarvel-fake-host [--port N]
//   TARVEL_API_BASE=http://127.0.0.1:8765 TARVEL_SOCKET_BASE=ws://127.0.0.1:8766 tarvel-accounting
// The assistant's socket host answers every question with a short demo reply.
// It listens on 127.0.0.1 only.
#include "testkit/FakeApiHost.h"
#include "testkit/FakeSocketHost.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QTextStream>

using testkit::FakeApiHost;
using testkit::RecordedRequest;
using testkit::ScriptedReply;

namespace {
const char *const kDemoEmail = "demo@tarvel.test";
const char *const kDemoPassword = "demo123";

Json notificationSwitches()
{
    return Json{
        {"enableInAppNotifications", true}, {"enablePushNotifications", true},
        {"enableEmailNotifications", false}, {"enableMessageNotifications", true},
        {"enableSystemNotifications", true}, {"enableSoundNotifications", true},
        {"enableVibration", true},
    };
}

Json demoUser()
{
    return Json{
        {"id", 1},
        {"email", kDemoEmail},
        {"first_name", "Demo"},
        {"last_name", "User"},
        {"phone", "+27 21 555 0100"},
        {"userlanguage", "en"},
        {"quick_actions", Json::array()},
        {"settings", {{"isDarkMode", false}, {"primaryColor", 4280391411LL}, {"notifications", notificationSwitches()}}},
    };
}

Json demoOrganisation(const QString &base)
{
    return Json{
        {"id", 1},
        {"name", "Demo Trading"},
        {"email", "accounts@demo-trading.test"},
        {"phone", "+27 21 555 0199"},
        {"mobile", ""},
        {"street", "12 Long Street"},
        {"city", "Cape Town"},
        {"zip", "8001"},
        {"country", "ZA"},
        {"logo_url", (base + QStringLiteral("/media/logo.png")).toStdString()},
        {"currency", "ZAR"},
        {"currency_format", "R {0.00}"},
        {"date_format", "%d/%m/%Y"},
        {"tax", false},
        {"taxnumber", ""},
    };
}

Json demoTickets()
{
    return Json{{"tickets", Json::array({
        Json{{"id", 101}, {"subject", "Invoice PDF does not open"},
             {"description", "The PDF link of invoice INV-0042 shows an error page."},
             {"priority", "high"}, {"category", "technical"}, {"status_type", "open"},
             {"created_at", "2026-12-01T09:30:00Z"}},
        Json{{"id", 102}, {"subject", "Change of billing address"},
             {"description", "Please bill our new office from next month."},
             {"priority", "low"}, {"category", "billing"}, {"status_type", "resolved"},
             {"created_at", "2026-11-20T14:05:00Z"}},
    })}};
}

Json message(const char *text)
{
    return Json{{"message", text}};
}

// A small square in the brand colour, served as the organisation's logo.
QByteArray logoPng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0x1f, 0x6f, 0xeb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedReply login(const RecordedRequest &request)
{
    const Json body = request.json.value_or(Json::object());
    if (json::str(body, "email") != QLatin1String(kDemoEmail) || json::str(body, "password") != QLatin1String(kDemoPassword))
        return ScriptedReply::json(403, Json{{"error", "Invalid credentials"}});
    return ScriptedReply::json(200, Json{
        {"token", "demo-token"},
        {"token_refresh", "demo-refresh"},
        {"user", demoUser()},
        {"email_confirmed", true},
        {"social_provider", ""},
    });
}
} // namespace

// Every route of the demo data set; add new ones here.
static void seedDemoData(FakeApiHost &host)
{
    host.handle(QStringLiteral("/accounts/login/"), login);

    Json link = Json::object();
    Json linkUser = demoUser();
    linkUser["org_id"] = 1;
    linkUser["email_confirmed"] = true;
    linkUser["social_provider"] = "";
    link["user"] = linkUser;
    link["organisation"] = demoOrganisation(host.baseUrl());
    link["invites"] = Json::array();
    link["paymentterms"] = Json::array();
    link["categories"] = Json::array();
    host.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, link));

    host.reply(QStringLiteral("/auth/confirm-email"), ScriptedReply::json(200, message("OK")));
    host.reply(QStringLiteral("/organisation/useredit/"), ScriptedReply::json(200, message("OK")));
    host.reply(QStringLiteral("/organisation/users/acceptinvitation"), ScriptedReply::json(200, message("OK")));

    host.reply(QStringLiteral("/help/ticket"), ScriptedReply::json(200, demoTickets()));
    host.reply(QStringLiteral("/help/create"), ScriptedReply::json(200, message("Ticket created")));

    host.reply(QStringLiteral("/media/logo.png"), ScriptedReply::raw(200, logoPng(), "image/png"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-fake-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local API host with demo data, for trying the program by hand."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    parser.addOption(portOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        err << "Invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    FakeApiHost host;
    if (!host.start(quint16(port))) {
        err << "Cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    seedDemoData(host);

    testkit::FakeSocketHost assistant;
    if (!assistant.start(quint16(port + 1 > 65535 ? 0 : port + 1))) {
        err << "Cannot open the assistant's socket host" << Qt::endl;
        return 1;
    }
    assistant.handle([](const Json &question) {
        Json answer = Json::object();
        answer["type"] = "response";
        answer["data"] = "This is the demo host: it answers every question the same way. You asked: "
            + json::str(question, "prompt").toStdString();
        answer["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        return QList<QByteArray>{json::dump(answer)};
    });

    QTextStream out(stdout);
    out << "Fake API host at " << host.baseUrl() << ", assistant socket host at " << assistant.baseUrl() << Qt::endl
        << "Run the program with TARVEL_API_BASE=" << host.baseUrl() << " TARVEL_SOCKET_BASE=" << assistant.baseUrl()
        << " and sign in as " << kDemoEmail << " / " << kDemoPassword << Qt::endl;
    return app.exec();
}
