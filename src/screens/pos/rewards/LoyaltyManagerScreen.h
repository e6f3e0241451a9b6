#pragma once
// Where a manager looks after the loyalty programme: the members (found by name, e-mail or
// phone), adding a member, adding or removing a member's points, and the loyalty rules, read
// only. No route: the point of sale's configuration opens it. The list is loaded once on open;
// a load that fails says so with "Retry".
#include <QList>
#include <QPointer>
#include <QHash>
#include <QWidget>
#include <optional>
#include "core/Json.h"

class CheckedWrites;
class PageTasks;
class AddMemberDialog;
class QLineEdit;
class QListView;
class QTabWidget;
class QToolButton;
class RecordTableModel;
namespace rewards {
class LoadingBody;
class RewardList;
}

class LoyaltyManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoyaltyManagerScreen(QWidget *parent = nullptr);

    bool isLoading() const;
    // Copies of the members listed (all, or those the search shows): the list keeps the one copy.
    QList<Json> members() const;
    QList<Json> shownMembers() const;
    int memberCount() const;
    QLineEdit *searchField() const;
    QListView *memberList() const;
    QToolButton *addMemberButton() const { return _addMember; }
    QTabWidget *tabs() const { return _tabs; }
    QString emptyText() const;

    void _loadData();
    void _showAddMemberDialog();
    void _showAdjustPointsDialog(const Json &member, bool add);
    void _showMemberDetails(const Json &member);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildMembersTab();
    QWidget *buildSettingsTab();
    void adjustPoints(Json memberId, qint64 points, bool add);
    void showRowMenu(int row, QPoint globalPos);
    void placeAddButton();

    // The members were read again after an addition went unanswered: the member listed now and
    // not before, with the e-mail sent, was added; otherwise the dialog may send it again.
    void showRereadAddition();
    void added(const Json &member);

    PageTasks *_tasks;
    CheckedWrites *_writes = nullptr;
    struct UnansweredAddition {
        QPointer<AddMemberDialog> dialog;
        QString email;
        QList<Json> listedBefore;
    };
    std::optional<UnansweredAddition> _unansweredAddition;
    Json _rules;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    RecordTableModel *_model = nullptr;
    rewards::RewardList *_list = nullptr;
    QToolButton *_addMember = nullptr;
    bool _loaded = false;
    QHash<QString, int> _adjustKinds;  // by member id: the task kind of its adjustments
};
