/*
 * Checks that a two-letter language set on the application root reaches the web sign-in as a full
 * locale name with its region, so that "ar" is sent as "ar_AE".
 */
#include "testkit/TestRegistry.h"
#include "app/AppRoot.h"
#include "screens/auth/WebSignInFlow.h"

#include <QTest>

class LocaleHeaderTest : public QObject {
    Q_OBJECT
private slots:
    void tokenLoginNamesASupportedLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("arabic") << "ar" << QByteArray("ar_AE");
        QTest::newRow("english") << "en" << QByteArray("en_US");
        QTest::newRow("french") << "fr" << QByteArray("fr_FR");
        QTest::newRow("chinese") << "zh" << QByteArray("zh_CN");
        QTest::newRow("hindi") << "hi" << QByteArray("hi_IN");
    }
    void tokenLoginNamesASupportedLocale()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, header);
        AppRoot root;
        // localeText() takes no argument, so this call has to come first to carry the row's
        // language to it.
        root.updateLocale(language);
        // What the token exchange sends as its "language".
        const QByteArray sent = websignin::localeText().toUtf8();
        QCOMPARE(sent, header);
    }
};
TARVEL_TEST(LocaleHeaderTest)

#include "tst_locale_header.moc"
