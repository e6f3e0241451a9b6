#pragma once
// The organisation's customers and suppliers: a grid of cards (a tile list on wide windows when
// asked), a search and a customer/supplier filter that the API host applies, the contact
// actions of a partner, its deletion, and the way to the partner page.
#include <QHash>
#include <QWidget>
#include <vector>
#include "api/Writes.h"
#include "core/Json.h"
#include <functional>
#include "core/list/Rows.h"

class BottomMenuBar;
class CheckedWrites;
class LoadStates;
class PageTasks;
class PartnerRowDelegate;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class RecordTableModel;

class PartnersPage : public QWidget {
    Q_OBJECT
public:
    explicit PartnersPage(QWidget *parent = nullptr);

    void _loadPartners();
    void _editPartner(const Json &row);
    void _showPartnerActions(const Json &row);
    void _confirmDeletePartner(const Json &row);
    void _deletePartner(const Json &row);
    // Sets the filter ("all", "customer", "supplier") and loads.
    void setFilter(const QString &filter);
    void setListView(bool on);
    void setSearchShown(bool shown);

    bool isLoading() const { return _isLoading; }
    bool isListView() const { return _isListView; }
    QString filter() const { return _filter; }
    // The rows of the last successful load, less deleted ones.
    const list::Rows &partners() const;
    // What the body shows now: the grid's column count, or 0 for the tile list or no rows.
    int gridColumnCount() const;
    bool showsTiles() const;
    QListView *view() const { return m_view; }
    QLineEdit *searchField() const { return m_search; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void setLoading(bool loading);
    void showLoadFailure(const QString &text);
    void openLink(const QUrl &url);
    std::function<void(api::Nothing)> deleted(const Json &id);
    std::function<void(const std::exception &)> deleteFailed();
    static bool deletionUnresolved(const Json &row);
    int deleteKind(const Json &id);
    void showUnresolved();

    PageTasks *m_tasks = nullptr;
    bool _isLoading = true;
    QString _filter = QStringLiteral("all");
    bool _showSearch = false;
    bool _isListView = false;
    int _currentIndex = 3;
    CheckedWrites *m_writes = nullptr;
    QHash<QString, int> m_deleteKinds;   // by partner id: the task kind of its deletion

    QToolButton *m_viewToggle = nullptr, *m_searchToggle = nullptr, *m_add = nullptr;
    QWidget *m_searchRow = nullptr;
    QLineEdit *m_search = nullptr;
    LoadStates *m_body = nullptr;
    QString _loadError;  // why the last load failed, until one answers
    QListView *m_view = nullptr;
    RecordTableModel *m_model = nullptr;
    PartnerRowDelegate *m_delegate = nullptr;
    BottomMenuBar *m_menu = nullptr;
};
