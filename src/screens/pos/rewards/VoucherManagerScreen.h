#pragma once
// Where a manager looks after the discount vouchers: every voucher the host has, whatever its
// state, found by code or description; a voucher's details; deactivating one; and creating new
// ones. No route: the point of sale's configuration opens it. The list is loaded once on open.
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
class CardListStack;
class LoadingBody;
}

class VoucherManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit VoucherManagerScreen(QWidget *parent = nullptr);

    bool isLoading() const;
    const QList<Json> &vouchers() const { return _vouchers; }
    const QList<Json> &shownVouchers() const { return _shown; }
    QLineEdit *searchField() const { return _search; }
    QListView *voucherList() const { return _list; }
    QTabWidget *tabs() const { return _tabs; }
    VoucherCreateForm *createForm() const { return _form; }
    QString emptyText() const;

    void _loadData();
    void _filterVouchers(const QString &text);
    void _showVoucherDetails(const Json &voucher);
    void _deactivateVoucher(const Json &voucher);
    void _createVoucher();

private:
    QWidget *buildListTab();
    void showVouchers();
    void showRowMenu(const Json &voucher, QPoint globalPos, bool withDetails);

    PageTasks *_tasks;
    QList<Json> _vouchers;
    QList<Json> _shown;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    QLineEdit *_search = nullptr;
    RecordTableModel *_model = nullptr;
    QListView *_list = nullptr;
    rewards::CardListStack *_listStack = nullptr;
    VoucherCreateForm *_form = nullptr;
};
