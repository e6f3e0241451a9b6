#pragma once
// Records one payment received from a customer or paid to a supplier, against an invoice or for
// a partner alone, and below it the partner's or invoice's payments (PaymentHistoryPanel). Opened
// in a dialog by the invoice list and editor (invoice and direction), as a page by the partner
// page (partner) and by the payments list (direction). It closes with the result true after a
// registered payment; `paymentRegistered` tells a dialog's owner the same.
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/Writes.h"
#include "core/Id.h"
#include "core/Json.h"

class CheckedWrites;
class PageTasks;
class PaymentHistoryPanel;
class QButtonGroup;
class QComboBox;
class QFrame;
class LoadFailedView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

class RegisterPaymentScreen : public QWidget {
    Q_OBJECT
public:
    RegisterPaymentScreen(std::optional<Json> invoice, std::optional<Json> partner, std::optional<QString> paymentState,
                          QWidget *parent = nullptr);

    // Opens the screen in a modal dialog over `owner` for an invoice (its direction follows the
    // invoice type); answers whether a payment was registered.
    static QCoro::Task<bool> openForInvoice(QWidget *owner, Json invoice);

    bool isLoading() const { return _isLoading; }
    QString paymentDirection() const { return paymentDirection_; }
    QString partnerType() const { return partnerType_; }
    std::optional<Json> selectedPartner() const { return _selectedPartner; }
    QLineEdit *amountField() const { return _amount; }
    QLineEdit *memoField() const { return _memo; }
    QLineEdit *dateField() const { return _date; }
    QComboBox *journalBox() const { return _journal; }
    QPushButton *registerButton() const { return _register; }
    PaymentHistoryPanel *historyPanel() const { return _history; }
    // Sets the partner as the picker does when a row is tapped.
    void choosePartner(Json partner);

signals:
    void paymentRegistered();

private:
    void _initializeData();
    void _submitPayment();
    void _selectPartner();
    void _selectDate();
    void _allocatePayment(const Json &entry);
    void _unreconcilePayment(qint64 journalEntry);

    static QFrame *cardFrame(QWidget *parent, const QString &name);
    QWidget *buildInvoiceCard();
    QWidget *buildPartnerCard();
    QWidget *buildForm();
    void setLoading(bool loading);
    void showSessionFailure(const QString &text);
    void showPartner();
    void showJournals();
    void showHistory();
    void chooseKind(const QString &kind);
    void clearPartner();
    void setDirection(const QString &direction);
    bool validate();
    void closeRegistered(const QString &message);
    bool isSettled() const;
    // The partner the payment is for: the invoice's, the one chosen, or the one given.
    Id paymentPartner() const;
    Id invoiceId() const;
    // What an unanswered registration is kept under: the invoice, or the partner's unattached payment.
    QString registrationKey() const;
    // The payment shown whose allocation's outcome is not known, and the journal entry of one
    // whose unreconcile's outcome is not known (a payment listed in either list: the host may
    // have moved it to the other one).
    std::optional<Json> unresolvedAllocation() const;
    std::optional<qint64> unresolvedUnreconcile() const;
    bool actionUnresolved() const;
    api::Write<api::Nothing> allocation(const Json &entry) const;
    std::function<void(api::Nothing)> allocated();
    std::function<void(const std::exception &)> allocationFailed();
    api::Write<QString> unreconcile(qint64 journalEntry) const;
    std::function<void(QString)> unreconciled();
    std::function<void(const std::exception &)> unreconcileFailed();
    std::function<void(QString)> registered();
    std::function<void(const std::exception &)> registrationFailed();

    const std::optional<Json> invoice_;
    const std::optional<Json> partner_;
    const std::optional<QString> paymentState_;

    PageTasks *_tasks;
    CheckedWrites *_writes;
    bool _isLoading = false;
    bool _started = false;
    QString paymentDirection_ = QStringLiteral("inbound");
    QString partnerType_;
    std::optional<Json> _selectedPartner;
    QList<Json> _journals;
    QList<Id> _journalIds;  // of the drop-down's entries
    QList<Json> _unattachedPayments, _attachedPayments;

    QStackedWidget *_body;
    LoadFailedView *_sessionFailed;
    QFrame *_partnerCard = nullptr;
    QWidget *_kindChoice = nullptr;
    QButtonGroup *_kinds = nullptr;
    QButtonGroup *_directions = nullptr;
    QPushButton *_selectButton = nullptr;
    QWidget *_partnerTile = nullptr;
    QLabel *_partnerName = nullptr;
    QLabel *_partnerDetails = nullptr;
    QWidget *_form;
    QLineEdit *_date;
    QComboBox *_journal;
    QLineEdit *_amount;
    QLineEdit *_memo;
    QLabel *_journalError, *_amountError, *_memoError;
    PaymentHistoryPanel *_history;
    QPushButton *_register;
};
