#pragma once
// Where a manager looks after the discount vouchers: every voucher the host has, whatever its
// state, found by code or description; a voucher's details; deactivating one; and creating new
// ones. No route: the point of sale's configuration opens it. The list is loaded once on open;
// a load that fails says so with "Retry".
#include <QList>
#include <QWidget>
#include <optional>
#include "core/Json.h"

class CheckedWrites;
class PageTasks;
class QLineEdit;
class QListView;
class QTabWidget;
class RecordTableModel;
class VoucherCreateForm;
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

    void _loadData();
    void _showVoucherDetails(const Json &voucher);
    void _deactivateVoucher(const Json &voucher);
    void _createVoucher();

private:
    QWidget *buildListTab();
    void showRowMenu(const Json &voucher, QPoint globalPos, bool withDetails);
    void created(const Json &voucher);
    // The vouchers were read again after a creation went unanswered: the voucher listed now and
    // not before, with the code sent, was made; otherwise the form may send it again.
    void showRereadCreation();

    PageTasks *_tasks;
    CheckedWrites *_writes;
    struct UnansweredCreation {
        QString code;
        QList<Json> listedBefore;
    };
    std::optional<UnansweredCreation> _unansweredCreation;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    RecordTableModel *_model = nullptr;
    rewards::RewardList *_list = nullptr;
    VoucherCreateForm *_form = nullptr;
};
