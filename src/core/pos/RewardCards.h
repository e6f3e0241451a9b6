#pragma once
// What the loyalty and voucher managers show and read, without widgets: the searches, the texts
// of a member's and a voucher's card, the points typed into an adjustment, the loyalty rules as
// the settings list them, and the voucher form read into what the create request sends.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <variant>
#include <vector>
#include "core/Decimal.h"
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

// Members whose name or e-mail holds the text in any case, or whose phone holds it as typed;
// all of them for an empty text. The order is kept.
bool memberMatches(const Json &member, const QString &text);
QList<Json> filterMembers(const QList<Json> &members, const QString &text);
// Vouchers whose code or description holds the text in any case.
bool voucherMatches(const Json &voucher, const QString &text);
QList<Json> filterVouchers(const QList<Json> &vouchers, const QString &text);

// A member's card and details.
struct MemberCard {
    QString initial;     // the name's first character in capitals
    QString name;
    QString email;
    QString phone;
    QString points;      // "340 points"
    QString totalSpent;  // "R3400.00"
    QString memberSince;
    QString accessibleText() const;
};
MemberCard memberCard(const Json &member);

// The points typed into an adjustment, read leniently and cut toward zero (2.9 → 2); nothing for
// an entry without digits or one that comes to no whole point above zero.
std::optional<qint64> readPointsEntry(const QString &text);
// A member's points after an accepted adjustment: removing never goes below zero.
qint64 pointsAfter(qint64 current, qint64 points, bool add);
// The member of that id, its points changed by an accepted adjustment; false when none has it.
bool applyPoints(QList<Json> &members, const Json &memberId, qint64 points, bool add);

// One row of the loyalty settings: its group heading, label and value as shown.
struct SettingsRow {
    QString group;
    QString label;
    QString value;
};
// "Points Earning", "Points Redemption" and "Other Settings", from the loyalty rules.
std::vector<SettingsRow> loyaltySettingsRows(const Json &rules);

// A voucher's card and details; values as the host sent them (10 stays "10", "50.00" stays).
struct VoucherCard {
    QString code;
    QString description;
    bool percentage = false;
    QString discount;     // "10% off", "R50 off"
    QString usage;        // "3/100", "0/∞"
    QString minimum;      // "Min order: R300", empty without a minimum
    QString expiry;       // "Expires: 2030-12-31", empty without one
    bool valid = false;   // usable: "ACTIVE", else "EXPIRED"
    QString state() const;
    QString accessibleText() const;
};
VoucherCard voucherCard(const Json &voucher, const QDateTime &now = QDateTime::currentDateTime());
// The details dialog's lines: "Code: ", "Description: ", "Type: ", "Value: ", "Minimum Order: R"
// (with a minimum), "Usage: ", "Expires: " (with an expiry), "status: ".
QStringList voucherDetailLines(const Json &voucher);
// Marks a voucher deactivated in the list: its "pos_status" becomes "inactive".
bool markVoucherInactive(QList<Json> &vouchers, const Json &voucherId);

// The voucher form as typed.
struct VoucherForm {
    QString code;
    QString description;
    QString type = QStringLiteral("percentage");
    QString value;
    QString minimumAmount;
    QString usageLimit;
    std::optional<QDate> expiry;
};
// What the create request sends; empty optional fields go as null.
struct VoucherEntry {
    QString code;
    QString description;
    QString type;
    Decimal value;
    std::optional<Money> minimumAmount;
    std::optional<qint64> usageLimit;
    std::optional<QString> expiryDate;  // "yyyy-MM-dd"
};
inline const QString voucherFieldsMissing = QStringLiteral("Please fill in all required fields");
inline const QString voucherPercentTooHigh = QStringLiteral("A percentage voucher takes at most 100% off");
// The entry, or the message that says why it cannot be sent.
std::variant<VoucherEntry, QString> readVoucherForm(const VoucherForm &form);

} // namespace pos
