#pragma once
// The cash of one till session closed at the end of a shift: what the drawer should hold, what
// was counted (by denomination or as one typed amount), money a manager put in or took out, and
// the variance between them. Amounts are cents, so a variance is significant exactly when it is
// more than one cent either way.
#include <QList>
#include <QString>
#include <QStringList>
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

struct PosConfig;
struct PosOrder;

// One face value of the drawer and how many of it were counted: {"value": real, "count": whole}.
struct DenominationCount {
    Money value;
    int count = 0;

    Money total() const { return value * count; }
    Json toJson() const;
};

// How a face value is written on a counting row: "R1", "R200" from one rand up, "10c" below it.
QString denominationLabel(Money value);

// The eleven face values, in rand, that the denomination calculator counts: 10c up to R200.
QList<Money> calculatorDenominations();

// The configured denominations, highest first, each with count 0. The configuration's own list
// as written (an empty list stays empty; unreadable entries count as 0).
QList<DenominationCount> denominationsFrom(const PosConfig &config);

// The counts of the calculator dialog: one count per face value, never below 0.
class DenominationTally {
public:
    explicit DenominationTally(QList<Money> values = calculatorDenominations());

    const QList<Money> &values() const { return m_values; }
    int count(int index) const { return m_counts.value(index); }
    void setCount(int index, int count);
    void clear();
    Money total() const;

private:
    QList<Money> m_values;
    QList<int> m_counts;
};

enum class CashUpStage { NotStarted, InProgress, Completed };

// The session's "cashup_pos_status": "in_progress", "completed", anything else not started.
CashUpStage cashUpStageOf(const Json &session);

// What the cash-up screen shows of the session record, each with its fallback.
struct CashUpSession {
    qint64 id = 0;
    QString posId = QStringLiteral("Unknown");  // "pos_id"
    Money cashFloat;                             // "cash_float"
    Money totalSales;                            // "total_sales"
    QString orderCount = QStringLiteral("0");    // "order_count" as text
    Money expectedCash;                          // "total_cash"
    CashUpStage stage = CashUpStage::NotStarted;
    // False when a figure the drawer is counted against ("total_cash", "cash_float",
    // "total_sales") is there but is no amount: nothing is counted against such a session.
    bool figuresRead = true;

    static CashUpSession fromJson(qint64 id, const Json &session);
};

class CashUp {
public:
    Money expectedCash;
    QList<DenominationCount> denominations;
    bool manual = false;     // "Enter Total Amount" rather than counting denominations
    QString manualText;      // the typed total, kept while the denominations are shown
    Money moneyIn;
    Money moneyOut;          // the amount taken out, positive
    QString moneyInMemo;
    QString moneyOutMemo;

    // A count typed on a row: digits only; anything else counts 0.
    void setCount(int index, const QString &typed);
    // A restarted cash-up counts from nothing: counts, typed total and adjustments cleared.
    void restart();
    // Adjustments of one direction add up; only the latest reason is kept.
    void addMoneyIn(Money amount, const QString &memo);
    void addMoneyOut(Money amount, const QString &memo);

    Money countedByDenominations() const;
    // The typed total: empty is 0; text that is no cash amount (typedCash) is 0 too, and then
    // manualIsValid() is false and the cash-up cannot complete.
    Money manualAmount() const;
    bool manualIsValid() const;
    // What the chosen method counted.
    Money countedCash() const;
    // Counted + in − out − expected.
    Money variance() const;
    // More than one cent either way.
    bool isSignificant() const;
    bool isShortage() const { return variance().isNegative(); }
    // A significant variance needs a manager; a typed total that is no cash amount completes for
    // nobody.
    bool canComplete(bool manager) const { return (!manual || manualIsValid()) && (manager || !isSignificant()); }
};

// The figures a completed cash-up shows, on screen and on the printed summary alike. A cash-up
// completed elsewhere was not counted here: its counted cash and variance show as 0 and nothing
// is flagged, rather than a shortage of the whole expected cash.
struct ClosedFigures {
    Money counted;
    Money variance;
    bool significant = false;
    bool shortage = false;
};
ClosedFigures closedFigures(const CashUp &cashUp, bool countedHere);

// The lines of the summary's cash count: "Manual Amount: R 1520.00", or one line per counted
// denomination ("R 50.00 x 3 = R 150.00"), none for those at 0.
QStringList cashCountLines(const CashUp &cashUp);

// Cash as a person types it into a till: digits with at most one point and two decimals, 0 or
// more; no sign and no exponent ("-450.25" and "1e3" are refused), as a drawer never holds less
// than nothing. The float of a new session and the counted total alike.
std::optional<Money> typedCash(QStringView text);

// The orders the summary lists: those whose status is "completed", in list order.
QList<PosOrder> completedOrders(const QList<PosOrder> &orders);

} // namespace pos
