#pragma once
// Where a manager looks after the discount vouchers: every voucher the host has, whatever its
// state, found by code or description; a voucher's details; deactivating one; and creating new
// ones. No route: the point of sale's configuration opens it. The list is loaded once on open;
// a load that fails says so with "Retry".
#include <QList>
#include <QWidget>
#include <optional>
#include "api/Writes.h"
#include "core/Json.h"

class CheckedWrites;
class DeactivateVoucherDialog;
class PageTasks;
class QLineEdit;
class QListView;
class QTabWidget;
class RecordTableModel;
class VoucherCreateForm;
class UnresolvedDrafts;
namespace rewards {
class LoadingBody;
class RewardList;
}

class VoucherManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit VoucherManagerScreen(QWidget *parent = nullptr);

    bool isLoading() const;
    // Copies of the vouchers listed (all, or those the search shows): the list keeps the one copy.
    QList<Json> vouchers() const;
    QList<Json> shownVouchers() const;
    int voucherCount() const;
    QLineEdit *searchField() const;
    QListView *voucherList() const;
    QTabWidget *tabs() const { return _tabs; }
    VoucherCreateForm *createForm() const { return _form; }
    QString emptyText() const;
    // Whether this page's own new voucher (its draft's) is not known yet: "Create Voucher" then looks.
    bool creationUnresolved() const;

    void _loadData();
    void _showVoucherDetails(const Json &voucher);
    void _deactivateVoucher(const Json &voucher);
    void _createVoucher();

private:
    QWidget *buildListTab();
    void showRowMenu(const Json &voucher, QPoint globalPos, bool withDetails);
    void created(const Json &voucher);
    bool sendCreation(api::Write<std::optional<Json>> write);
    bool sendDeactivation(const Json &id, DeactivateVoucherDialog *dialog);
    // Shows a write of this page whose answer was lost, when one stands.
    void showUnresolved();
    // Takes up a new voucher of an earlier form whose outcome is not known (its head row pressed).
    void takeUpDraft(const QString &draft);

    PageTasks *_tasks = nullptr;
    CheckedWrites *_writes = nullptr;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    RecordTableModel *_model = nullptr;
    rewards::RewardList *_list = nullptr;
    VoucherCreateForm *_form = nullptr;
    UnresolvedDrafts *_drafts = nullptr;  // new vouchers of earlier forms not known yet, above the list
};
