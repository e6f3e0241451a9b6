#pragma once
// The blocks of the chart-of-accounts set-up page: the steps header, a status tile, the list of
// the organisation's own charts, journals or taxes, and a section of templates for its country.
// Lists are one view each over a small model; the buttons under a list act on its selection.
#include <QFrame>
#include <QList>
#include <functional>
#include "core/Json.h"
#include "core/accounting/ChartSetup.h"

class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace chartsetup {

using Translate = std::function<QString(const QString &)>;

// Five steps with a check mark when done.
QFrame *stepsHeader(const QList<bool> &done, const Translate &tr, QWidget *parent);
// An icon, a title and subtitle, and "Completed" or "Not Done".
QWidget *statusTile(char32_t icon, const QString &title, const QString &subtitle, bool done, QWidget *parent);
// The red line that says what is still to do.
QWidget *warningLine(const QString &text, QWidget *parent);

// The organisation's own records: name and country code; "Open rows" opens the chosen one.
class OwnRecordList : public QWidget {
    Q_OBJECT
public:
    OwnRecordList(const QList<Json> &records, const QString &name, bool showCompleted, QWidget *parent = nullptr);
    QTreeView *view() const { return m_view; }
    QPushButton *openButton() const { return m_open; }
signals:
    void openRequested(int index);

private:
    QTreeView *m_view;
    QPushButton *m_open;
};

// One template section: header with the number of templates, the templates of the country as an
// expandable list (a template's rows under it), and Advanced / Select for the chosen template.
// A row opens its editor on a double click or Enter.
class TemplateSection : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        QString title, tooltip, subtitle, hint, empty, unnamed, select, advanced;
        char32_t hintIcon = 0;
    };
    // `shown` are positions in `all` (the page's whole list of the kind).
    TemplateSection(accounting::setup::RowKind kind, const QList<Json> &all, const QList<int> &shown, const Texts &texts,
                    bool refreshable, QWidget *parent = nullptr);

    QTreeView *view() const { return m_view; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *advancedButton() const { return m_advanced; }
    QPushButton *refreshButton() const { return m_refresh; }
    // The template position (in the page's list) of the current entry; -1 when none.
    int currentTemplate() const;
    // Selects the entry of this template position.
    void setCurrentTemplate(int index);

signals:
    void selectRequested(int templateIndex);
    void advancedRequested(int templateIndex);
    void rowRequested(int templateIndex, int row);
    void refreshRequested();

private:
    void activate(const QModelIndex &index);
    QStandardItemModel *m_model;
    QTreeView *m_view = nullptr;
    QPushButton *m_select = nullptr;
    QPushButton *m_advanced = nullptr;
    QPushButton *m_refresh = nullptr;
};

} // namespace chartsetup
