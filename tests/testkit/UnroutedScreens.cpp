#include "testkit/UnroutedScreens.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/pos/PosConfigEntries.h"
#include "screens/printing/NativePrinterSetupScreen.h"

namespace testkit {

QList<QPair<QString, ScreenMaker>> unroutedScreens()
{
    return {
        {QStringLiteral("more"), [] { return static_cast<QWidget *>(new MoreMenuPage); }},
        // As the point of sale's configuration opens it, once the routes are registered.
        {QStringLiteral("printer-manager"),
         [] { return PosConfigEntries::printerManagerFactory() ? PosConfigEntries::printerManagerFactory()() : nullptr; }},
        {QStringLiteral("native-printer-setup"), [] { return static_cast<QWidget *>(new NativePrinterSetupScreen); }},
        // As the banking overview opens it, with the account's record as listed.
        {QStringLiteral("bank-account"), [] {
             Json account = Json::object();
             account["id"] = 1;
             account["account_name"] = "FNB Business Cheque";
             return static_cast<QWidget *>(new BankDetailsPage(account));
         }},
    };
}

ScreenMaker unroutedScreen(const QString &name)
{
    for (const auto &[screen, make] : unroutedScreens())
        if (screen == name)
            return make;
    return {};
}

} // namespace testkit
