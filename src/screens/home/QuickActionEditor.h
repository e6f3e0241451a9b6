#pragma once
// The quick-actions card of the settings page: an expandable section in which the user picks
// the dashboard's shortcuts from chips, orders them by dragging, removes them, adds actions of
// their own and returns to the defaults. Every change is stored at once.
#include <QDialog>
#include <QWidget>
#include "core/QuickActions.h"
#include "core/Translations.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// "Add custom quick action": a label and a route name, both required.
class AddCustomQuickActionDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddCustomQuickActionDialog(QWidget *parent = nullptr);
    // The custom record once accepted.
    QuickAction result() const { return m_result; }
    QLineEdit *labelField() const { return m_label; }
    QLineEdit *routeField() const { return m_route; }
    QPushButton *addButton() const { return m_add; }

private:
    void submit();
    QLineEdit *m_label;
    QLineEdit *m_route;
    QLabel *m_labelError;
    QLabel *m_routeError;
    QPushButton *m_add;
    QuickAction m_result;
};

class QuickActionEditor : public QWidget {
    Q_OBJECT
public:
    // translations: the language file of the page that shows the card.
    explicit QuickActionEditor(const Translations &translations, QWidget *parent = nullptr);

    // The user's quick actions, in order: what the settings page sends to the API host.
    QuickActionSelection &selection() { return m_selection; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QListWidget *selectedList() const { return m_list; }
    QList<QPushButton *> chips() const { return m_chips; }

    // Opens the custom-action dialog and adds what it returns.
    void _showAddCustomDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void rebuildList();
    void rebuildChips();

    Translations m_translations;
    QuickActionSelection m_selection;
    QToolButton *m_header = nullptr;
    QWidget *m_body = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_chipArea = nullptr;
    QList<QPushButton *> m_chips;
    bool m_rebuilding = false;
};
