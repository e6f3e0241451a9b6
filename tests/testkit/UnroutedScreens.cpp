#include "testkit/UnroutedScreens.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/pos/PosConfigEntries.h"
#include "screens/pos/PosPinAuthDialog.h"
#include "screens/printing/NativePrinterSetupScreen.h"

namespace testkit {

namespace {
Json sampleMember()
{
    Json user = Json::object();
    user["id"] = "u2";
    user["first_name"] = "Thandi";
    user["last_name"] = "Nkosi";
    user["email"] = "thandi@tarvel.test";
    user["is_admin"] = false;
    return user;
}
} // namespace

QList<QPair<QString, ScreenMaker>> unroutedScreens()
{
    return {
        {QStringLiteral("more"), [] { return static_cast<QWidget *>(new MoreMenuPage); }},
        // As the point of sale's configuration opens it, once the routes are registered.
        {QStringLiteral("printer-manager"),
         [] { return PosConfigEntries::printerManagerFactory() ? PosConfigEntries::printerManagerFactory()() : nullptr; }},
        {QStringLiteral("loyalty-manager"),
         [] { return PosConfigEntries::loyaltyManagerFactory() ? PosConfigEntries::loyaltyManagerFactory()() : nullptr; }},
        {QStringLiteral("voucher-manager"),
         [] { return PosConfigEntries::voucherManagerFactory() ? PosConfigEntries::voucherManagerFactory()() : nullptr; }},
        {QStringLiteral("native-printer-setup"), [] { return static_cast<QWidget *>(new NativePrinterSetupScreen); }},
        // As the users page opens it for a member of the organisation.
        {QStringLiteral("user-editor"), [] { return static_cast<QWidget *>(new EditUserPage(sampleMember())); }},
        // As a discount above the threshold asks for a colleague's PIN; laid out as a page, so
        // that the checks and the pictures see what the dialog shows.
        {QStringLiteral("pin-dialog"),
         [] {
             auto *dialog = new PosPinAuthDialog(QStringLiteral("Discount Authorization"),
                                                 QStringLiteral("Enter PIN to authorize 15.0% discount"), {});
             dialog->setWindowFlags(Qt::Widget);
             return static_cast<QWidget *>(dialog);
         }},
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
