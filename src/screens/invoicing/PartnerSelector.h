#pragma once
// The searchable list of customers or suppliers a document's partner is picked from. It loads
// the kind the document type takes, asks the host again half a second after typing stops, and
// hands the tapped row, untouched, to its caller; it never closes anything itself.
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include "core/Json.h"
#include "core/list/Rows.h"

class PictureCache;
class PageTasks;
class QLineEdit;
class QListView;
class QStackedWidget;
class RecordTableModel;

class PartnerSelector : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const Json &row)>;
    static constexpr std::chrono::milliseconds searchDelay{500};

    explicit PartnerSelector(Callback onPartnerSelected, std::optional<QString> invoiceType = std::nullopt,
                             QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    QListView *view() const { return m_view; }
    bool isLoading() const { return m_isLoading; }
    const list::Rows &partners() const;
    // The one character an avatar without a picture shows.
    static QString avatarText(const Json &row);

private:
    void _loadPartners(const QString &searchText);
    void _onSearchChanged(const QString &text);
    void setLoading(bool loading);
    void choose(int row);

    Callback m_onPartnerSelected;
    QString m_type;
    bool m_isLoading = true;
    QTimer m_debounce;
    PageTasks *m_tasks;
    QLineEdit *m_search;
    QStackedWidget *m_stack;
    QListView *m_view;
    RecordTableModel *m_model;
    PictureCache *m_pictureCache = nullptr;
};
