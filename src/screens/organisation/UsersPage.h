#pragma once
// The members of the current organisation: the signed-in user's own entry and every member, each
// opening the user editor, and an invitation of a new member by e-mail. While a load or an
// invitation runs, the page shows only its busy indicator.
#include <QList>
#include <functional>
#include <QSet>
#include <QWidget>
#include "core/Json.h"
#include "core/Translations.h"
#include "core/list/Rows.h"

class LoadFailedView;
class PageTasks;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class UserRows;

class UsersPage : public QWidget {
    Q_OBJECT
public:
    explicit UsersPage(QWidget *parent = nullptr);

    // Reloads both lists (the refresh button, and after the editor closes).
    void _loadOrganisations();
    void _sendInvite();
    // Opens the editor with the member's map and reloads once it closes, whatever it answers.
    void _editUser(const Json &user);

    QString translate(const QString &key) const { return _translations.translateText(key); }
    bool isLoading() const { return _loading; }
    const QList<Json> &ownEntries() const { return _myUser; }
    const list::Rows &allUsers() const;
    // The grid: 3 columns above 1200 wide, 2 above 500, else 1; each cell 350 high without
    // members, else 80 per member plus 260.
    static int columnsFor(int width);
    static int cellHeightFor(int users);
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildContent();
    QWidget *_buildUsersCard();
    QWidget *_buildInviteCard();
    QWidget *_heading(char32_t icon, const QString &key, QWidget *parent);
    void _setLoading(bool loading);
    void _showLists();
    void _relayout();

    enum Request { Load, Invite };
    PageTasks *_tasks = nullptr;
    class CheckedWrites *_writes = nullptr;
    void sendInvite(const QString &invitee, bool again);
    std::function<void(QString)> _inviteSent();
    std::function<void(const std::exception &)> _inviteFailed();
    // The addresses (in lower case) whose invitation went out without an answer.
    Translations _translations;
    bool _loading = true;
    bool _editing = false;
    bool _loaded = false;  // the lists were read once: a later failure keeps them
    QList<Json> _myUser;
    int _selectedIndex = 4;
    int _columns = 0;

    QStackedWidget *_states = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_usersCard = nullptr;
    QWidget *_inviteCard = nullptr;
    UserRows *_ownRows = nullptr;
    UserRows *_allRows = nullptr;
    QLabel *_noProfile = nullptr;
    QLabel *_noUsers = nullptr;
    LoadFailedView *_failed = nullptr;
    QLineEdit *_email = nullptr;
};
