/*
 * Tests which server addresses the program accepts as a base, and how a path is joined to one.
 * Encrypted schemes may name any host, plain ones only this computer. A flag tells whether the
 * address is meant for the API or for the socket, and with it which pair of schemes is allowed.
 */
#include "testkit/TestRegistry.h"
#include "core/AppConfig.h"

#include <QTest>

class AppConfigTest : public QObject {
    Q_OBJECT
private slots:
    void acceptableBase_data()
    {
        // The socket flag picks the schemes: https and http when it is false, wss and ws when it
        // is true.
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https anywhere") << "https://api.example.com" << false << true;
        QTest::newRow("https with port and path") << "https://10.0.0.3:8443/api" << false << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8765" << false << true;
        QTest::newRow("http localhost") << "http://localhost:8765" << false << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8765" << false << true;
        // A private address is still another computer, so plain http is refused for it just as for
        // a public host.
        QTest::newRow("http private network") << "http://192.168.1.5" << false << false;
        QTest::newRow("http public host") << "http://example.com" << false << false;
        // The host only begins like the loopback address and is an ordinary domain name. Comparing
        // the start of the text would wrongly accept it.
        QTest::newRow("http host named like loopback") << "http://127.0.0.1.example.com" << false << false;
        // The address is loopback, so it is the scheme alone that gets this one refused.
        QTest::newRow("ws scheme for the API") << "ws://127.0.0.1:1" << false << false;
        QTest::newRow("wss anywhere") << "wss://ws.example.com" << true << true;
        QTest::newRow("ws loopback v4") << "ws://127.0.0.1:1" << true << true;
        QTest::newRow("ws localhost") << "ws://localhost:9000" << true << true;
        QTest::newRow("ws loopback v6") << "ws://[::1]:9000" << true << true;
        QTest::newRow("ws private network") << "ws://192.168.1.5" << true << false;
        QTest::newRow("ws public host") << "ws://example.com" << true << false;
        QTest::newRow("https scheme for the socket") << "https://ws.example.com" << true << false;
        QTest::newRow("garbage") << "not a url" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // The scheme is right but there is no host to connect to.
        QTest::newRow("scheme only") << "https://" << false << false;
        QTest::newRow("file scheme") << "file:///etc/passwd" << false << false;
    }

    void acceptableBase()
    {
        QFETCH(QString, base);
        QFETCH(bool, socket);
        QFETCH(bool, accepted);
        QCOMPARE(AppConfig::isAcceptableBase(base, socket), accepted);
    }

    void buildsUrlsOnTheBase()
    {
        // The base ends in a slash and the path starts with one, yet the result has a single slash
        // between them. The slash at the end of the path is kept.
        AppConfig::overrideBases(QStringLiteral("https://api.example.com/"), QStringLiteral("wss://ws.example.com"));
        QCOMPARE(AppConfig::buildApiUrl(QStringLiteral("/auth/google/")).toString(),
                 QStringLiteral("https://api.example.com/auth/google/"));
    }
};

TARVEL_TEST(AppConfigTest)
#include "tst_appconfig.moc"
