#pragma once
// The set-up of an organisation's bookkeeping, step by step: a chart of accounts, its journals,
// its taxes (each applied from the templates the host offers for the organisation's country),
// then the accounting defaults and the end of the financial year. Opened with the organisation's
// record; the sections follow what the organisation already has, and every applied step loads
// the page again so the next one opens.
#include <QList>
#include <functional>
#include <QWidget>
#include "core/Json.h"
#include "core/Translations.h"
#include "core/accounting/ChartSetup.h"
#include "api/accounting/ChartTemplates.h"
#include <optional>

class CheckedWrites;
class PageTasks;
struct ChartSetupLoad;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
namespace chartsetup {
class DefaultsCard;
class TemplateSection;
}

class ChartOfAccountsPage : public QWidget {
    Q_OBJECT
public:
    explicit ChartOfAccountsPage(Json organisation, QWidget *parent = nullptr);

    QString translate(const QString &key) const { return _translations.translateValue(key); }
    void _initializeData();
    // Template positions in the page's lists of the kind.
    void _submitChartForm(int chart);
    void _submitTemplate(accounting::setup::RowKind kind, int index);
    void _submitOrgForm();
    void _showRowEditor(accounting::setup::RowKind kind, int templateIndex, int row);
    // Opens the rows table of a template (`own` false) or of one of the organisation's records.
    void _showRowsTable(accounting::setup::RowKind kind, int index, bool own);

    bool isBusy() const { return _busy; }
    QString country() const { return _country; }
    const accounting::setup::OwnLists &ownLists() const { return _own; }
    const QList<Json> &templates(accounting::setup::RowKind kind) const;
    const Json &form() const { return _form; }
    QToolButton *refreshButton() const { return _refresh; }
    chartsetup::TemplateSection *section(accounting::setup::RowKind kind) const;
    chartsetup::DefaultsCard *defaultsCard() const { return _defaults; }
    QWidget *content() const { return _content; }

private:
    enum Task { Load, Submit };
    void setBusy(bool busy);
    void loaded(const ChartSetupLoad &result);
    void render();
    void addTemplateSection(QVBoxLayout *column, accounting::setup::RowKind kind);
    void addOwnSection(QVBoxLayout *column, accounting::setup::RowKind kind);
    QWidget *countryPrompt();
    void askCountry();
    // Asks first; `go` runs only on Proceed. `declined` runs otherwise.
    void confirm(const QString &text, std::function<void()> go, std::function<void()> declined);
    void submitted(const QString &message, bool ok, const QString &fallback, int status = 0);
    // Each submission is offered unless one of its kind is not known; that one is shown.
    void offerWrites();
    std::function<void(const std::exception &)> submitFailed();
    std::function<void(api::accounting::SetupReply)> chartApplied(std::optional<Json> journal, std::optional<Json> tax);
    std::function<void(api::accounting::SetupReply)> templateApplied();
    std::function<void(api::accounting::SetupReply)> defaultsSaved();
    QList<Json> &templateList(accounting::setup::RowKind kind);

    PageTasks *_tasks;
    CheckedWrites *_writes;
    Translations _translations;
    Json _organisationArg;
    QString _country;
    bool _busy = true;
    accounting::setup::OwnLists _own;
    QList<Json> _journalTemplates, _taxTemplates, _chartTemplates;
    Json _organisation = Json::object();
    Json _form;

    QToolButton *_refresh;
    QStackedWidget *_body;
    QScrollArea *_scroll;
    QWidget *_content = nullptr;
    QList<QPair<accounting::setup::RowKind, chartsetup::TemplateSection *>> _sections;
    chartsetup::DefaultsCard *_defaults = nullptr;
};
