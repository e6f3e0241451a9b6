#pragma once
// The pieces every analytics tab is made of: the chart card (title, chart-type switch, Ask AI,
// menu with the table view), the table dialog, the metric cards and their grid, the empty state
// and the choice chips of the filter and the report form.
#include <QDialog>
#include <QFrame>
#include <QStringList>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/reports/AnalyticsFormats.h"
#include "core/reports/ChartData.h"

class QButtonGroup;
class QGridLayout;
class QTableView;
class QToolButton;
class RecordTableModel;

// What a chart card offers besides its chart.
struct ChartCardContent {
    QString title;
    QString aiPrompt;
    QString aiScope;
    QString chartKey;
    std::optional<std::vector<Json>> data;  // the table's items; none: no "View Table"
    QStringList tableColumns;               // none: the first item's keys
};

class ChartCard : public QFrame {
    Q_OBJECT
public:
    ChartCard(ChartCardContent content, reports::ChartType current, QWidget *chart, QWidget *parent = nullptr);

    const ChartCardContent &content() const { return m_content; }
    QToolButton *typeButton() const { return m_type; }
    QToolButton *askButton() const { return m_ask; }
    QToolButton *menuButton() const { return m_menu; }
    // The menu's entries by their visible text, in order.
    QStringList menuEntries() const;
    // Runs a menu entry as a click on it would ("table", "export", "share").
    void choose(const QString &value);

signals:
    void chartTypeChosen(const QString &chartKey, reports::ChartType type);
    void askAi(const QString &scope, const QString &prompt);

private:
    ChartCardContent m_content;
    QToolButton *m_type;
    QToolButton *m_ask;
    QToolButton *m_menu;
};

// The card's items as a table, in a dialog with one action, "Close".
class AnalyticsTableDialog : public QDialog {
    Q_OBJECT
public:
    AnalyticsTableDialog(const QString &title, const std::vector<Json> &items, const QStringList &columns,
                         QWidget *parent = nullptr);
    QTableView *table() const { return m_table; }
    RecordTableModel *model() const { return m_model; }

private:
    QTableView *m_table;
    RecordTableModel *m_model;
};

// Metric cards in a grid of 4 columns where there is room (more than 600 pixels), else 2.
class MetricGrid : public QWidget {
    Q_OBJECT
public:
    explicit MetricGrid(const std::vector<reports::Metric> &metrics, QWidget *parent = nullptr);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);
    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    int m_columns = 0;
};

QColor toneColor(reports::Tone tone);

// A flat icon button named by its tooltip (the title bar's actions, a card's header buttons).
QToolButton *iconButton(char32_t glyph, const QString &name, QWidget *parent);

// A tab without a report: the analytics icon, the message and "Ask AI for Insights".
QWidget *emptyState(const QString &message, const std::function<void()> &askAi);
// A tab whose report could not be loaded: why, "Retry" and "Ask AI for Insights".
QWidget *failedState(const QString &failure, const std::function<void()> &retry, const std::function<void()> &askAi);

// Checkable chips, one of which is chosen; they wrap onto further lines.
class ChoiceChips : public QWidget {
    Q_OBJECT
public:
    ChoiceChips(const std::vector<reports::Choice> &choices, const QString &chosen, QWidget *parent = nullptr);
    QString chosen() const;
    void setChosen(const QString &code);
    QAbstractButton *chip(const QString &label) const;

signals:
    void chosenChanged(const QString &code);

private:
    void restyle();
    QButtonGroup *m_group;
};
