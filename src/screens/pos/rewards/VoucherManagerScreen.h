#pragma once
// Where a manager looks after the discount vouchers: every voucher the host has, whatever its
// state, found by code or description; a voucher's details; deactivating one; and creating new
// ones. No route: the point of sale's configuration opens it. The list is loaded once on open;
// a load that fails says so with "Retry".
#include <QList>
#include <QWidget>
#include "core/Json.h"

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
    const QList<Json> &vouchers() const;
    const QList<Json> &shownVouchers() const;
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

    PageTasks *_tasks;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    RecordTableModel *_model = nullptr;
    rewards::RewardList *_list = nullptr;
    VoucherCreateForm *_form = nullptr;
};
