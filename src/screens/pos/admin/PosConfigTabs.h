#pragma once
// The configuration screen's pages that edit lists: the payment methods with the cash
// denominations, the warehouse and location, and the sales journal and revenue account. Each
// edits the screen's working copy at once; nothing reaches the host before a save.
#include <QDialog>
#include <QWidget>
#include <optional>
#include "core/Money.h"
#include "core/pos/ConfigDraft.h"

class ChoiceBox;
class FlowLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Asks for one denomination: "Add" closes only on an amount above 0.
class DenominationDialog : public QDialog {
    Q_OBJECT
public:
    explicit DenominationDialog(QWidget *parent = nullptr);
    std::optional<Money> value() const;
    QLineEdit *amount() const { return m_amount; }

private:
    QLineEdit *m_amount;
};

class ConfigMethodsTab : public QWidget {
    Q_OBJECT
public:
    ConfigMethodsTab(pos::ConfigDraft &draft, QWidget *parent = nullptr);
    // Reads the working copy again (after a load).
    void refresh();
    // Opens the dialog; an amount not yet listed joins the chips in order.
    void addDenomination();

private:
    void showMethods();
    void showDenominations();

    pos::ConfigDraft &m_draft;
    QListWidget *m_methods = nullptr;
    QLabel *m_noMethods = nullptr;
    QCheckBox *m_enable = nullptr;
    QWidget *m_chipsBox = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_chipsLayout = nullptr;
};

class ConfigWarehouseTab : public QWidget {
    Q_OBJECT
public:
    ConfigWarehouseTab(pos::ConfigDraft &draft, QWidget *parent = nullptr);
    void refresh();

private:
    void showLocations();

    pos::ConfigDraft &m_draft;
    ChoiceBox *m_warehouse = nullptr;
    QLabel *m_noWarehouses = nullptr;
    ChoiceBox *m_location = nullptr;
    QLabel *m_noLocations = nullptr;
    QWidget *m_issuedFrom = nullptr;
    QLabel *m_issuedFromText = nullptr;
    QList<Json> m_offered;
};

class ConfigAccountingTab : public QWidget {
    Q_OBJECT
public:
    ConfigAccountingTab(pos::ConfigDraft &draft, QWidget *parent = nullptr);
    void refresh();

private:
    pos::ConfigDraft &m_draft;
    ChoiceBox *m_journal = nullptr;
    QLabel *m_noJournals = nullptr;
    ChoiceBox *m_account = nullptr;
    QLabel *m_noAccounts = nullptr;
};
