#pragma once
// The manager's page for the point of sale's configuration, in five tabs: general rights and
// receipts, payment methods and cash denominations, the warehouse and location, the sales journal
// and revenue account, and the pages that configure printers, card acquirers, loyalty and
// vouchers. Edits stay in the working copy until a save; a saved configuration closes the page.
// Saving stays off until the configuration and the data it is read against have loaded, so a
// failed load is never saved over what the host keeps.
#include <QList>
#include <QWidget>
#include "core/pos/ConfigDraft.h"

class ConfigAccountingTab;
class ConfigMethodsTab;
class ConfigWarehouseTab;
class LoadFailedView;
class PageTasks;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class CheckedWrites;
class QTabWidget;
class QToolButton;

class PosConfigScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosConfigScreen(QWidget *parent = nullptr);

    void loadConfig();
    void saveConfig();

    const pos::ConfigDraft &draft() const { return m_draft; }
    bool isLoaded() const { return m_loaded; }

private:
    std::function<void(int)> saved();
    QWidget *page(QWidget *content, bool withSave);
    QWidget *buildGeneral();
    QWidget *buildAdvanced();
    QCheckBox *flag(const QString &title, const QString &subtitle, bool pos::PosConfig::*field, const char *name,
                    QWidget *parent, class QVBoxLayout *into);
    void refresh();
    void showBusy();

    enum Request { Load, Save };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;  // its re-read: the configuration
    pos::ConfigDraft m_draft;
    Json m_asRead = Json::object();
    bool m_loaded = false;

    QStackedWidget *m_states = nullptr;
    LoadFailedView *m_failed = nullptr;
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_saveIcon = nullptr;
    QList<QPushButton *> m_saveButtons;
    // Each tab's fields, read-only while a save is out or not known.
    QList<QWidget *> m_contents;
    QList<std::pair<QCheckBox *, bool pos::PosConfig::*>> m_flags;
    QWidget *m_restaurantNote = nullptr;
    QPlainTextEdit *m_header = nullptr;
    QPlainTextEdit *m_footer = nullptr;
    ConfigMethodsTab *m_methods = nullptr;
    ConfigWarehouseTab *m_warehouse = nullptr;
    ConfigAccountingTab *m_accounting = nullptr;
};
