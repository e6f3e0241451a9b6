#pragma once
// The form with which the user asks the API host for a financial report document: a report
// type, for the partner reports a partner, a period (custom: two dates) and an output. The host
// answers with a link, which opens in the system's handler when it is a web address, or with a
// message. The page keeps no report data.
#include <QList>
#include <QWidget>
#include <optional>
#include "core/Json.h"
#include "core/reports/ReportForm.h"

class ChoiceBox;
class ChoiceChips;
class PageTasks;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;

class FinancialReportsPage : public QWidget {
    Q_OBJECT
public:
    // Without a report type the page starts on General Ledger.
    explicit FinancialReportsPage(const std::optional<QString> &reportType = std::nullopt, QWidget *parent = nullptr);

    bool isLoading() const { return _isLoading; }
    const reports::ReportForm &form() const { return _form; }
    const QList<Json> &partners() const { return _partners; }

    ChoiceBox *reportBox() const { return _report; }
    QWidget *partnerSection() const { return _partnerSection; }
    QLineEdit *partnerSearch() const { return _partnerSearch; }
    QCompleter *partnerCompleter() const { return _completer; }
    ChoiceChips *periodChips() const { return _periods; }
    ChoiceChips *outputChips() const { return _outputs; }
    QLineEdit *fromField() const { return _from; }
    QLineEdit *toField() const { return _to; }
    QLabel *fromError() const { return _fromError; }
    QLabel *toError() const { return _toError; }
    QPushButton *downloadButton() const { return _download; }

    // The partners the search offers for a typed text, by display name.
    QStringList suggestions(const QString &typed) const;
    void choosePartner(const Json &partner);
    void _pickDate(bool start);
    void _submitReportRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Task { Load, PickDate, Submit };

    void _initializeData();
    void setLoading(bool loading);
    void refresh();
    void offerPartners(const QString &typed);
    QWidget *_buildForm();

    PageTasks *_tasks;
    bool _isLoading = false;
    reports::ReportForm _form;
    QList<Json> _partners;

    QStackedWidget *_body;
    ChoiceBox *_report = nullptr;
    QWidget *_partnerSection = nullptr;
    QLineEdit *_partnerSearch = nullptr;
    QCompleter *_completer = nullptr;
    QStandardItemModel *_suggestions = nullptr;
    ChoiceChips *_periods = nullptr;
    ChoiceChips *_outputs = nullptr;
    QWidget *_dates = nullptr;
    QLineEdit *_from = nullptr;
    QLineEdit *_to = nullptr;
    QLabel *_fromError = nullptr;
    QLabel *_toError = nullptr;
    QPushButton *_download = nullptr;
};
