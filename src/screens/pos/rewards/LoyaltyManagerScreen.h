#pragma once
// Where a manager looks after the loyalty programme: the members (found by name, e-mail or
// phone), adding a member, adding or removing a member's points, and the loyalty rules, read
// only. No route: the point of sale's configuration opens it. The list is loaded once on open.
#include <QList>
#include <QWidget>
#include "core/Json.h"

class PageTasks;
class QLineEdit;
class QListView;
class QTabWidget;
class QToolButton;
class RecordTableModel;
namespace rewards {
class CardListStack;
class LoadingBody;
}

class LoyaltyManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoyaltyManagerScreen(QWidget *parent = nullptr);

    bool isLoading() const;
    const QList<Json> &members() const { return _members; }
    const QList<Json> &shownMembers() const { return _shown; }
    QLineEdit *searchField() const { return _search; }
    QListView *memberList() const { return _list; }
    QToolButton *addMemberButton() const { return _addMember; }
    QTabWidget *tabs() const { return _tabs; }
    QString emptyText() const;

    void _loadData();
    void _filterMembers(const QString &text);
    void _showAddMemberDialog();
    void _showAdjustPointsDialog(const Json &member, bool add);
    void _showMemberDetails(const Json &member);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildMembersTab();
    QWidget *buildSettingsTab();
    void showMembers();
    void adjustPoints(Json memberId, qint64 points, bool add);
    void showRowMenu(int row, QPoint globalPos);
    void placeAddButton();

    PageTasks *_tasks;
    Json _rules;
    QList<Json> _members;
    QList<Json> _shown;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    QLineEdit *_search = nullptr;
    RecordTableModel *_model = nullptr;
    QListView *_list = nullptr;
    rewards::CardListStack *_listStack = nullptr;
    QToolButton *_addMember = nullptr;
    int _adjustments = 0;  // each adjustment runs on its own, so one need not wait for another
};
