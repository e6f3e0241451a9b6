/*
 * Collects the choices for a financial report, requests it and opens the link that comes back. The
 * choices live in _form: handlers change it, and refresh() copies it back into the widgets, so the
 * form object and not the widgets is what gets checked and sent. Opening the page first loads the
 * session and the partner list behind a loading view, and the form appears whether or not that
 * succeeds. The date picker and the request run as separate tasks of _tasks, with their results
 * handled in callbacks on the page.
 */
#include "screens/reports/FinancialReportsPage.h"

#include "api/reports/FinancialReports.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/WebAddress.h"
#include "platform/UrlLauncher.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"
#include "screens/reports/AnalyticsCards.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Each suggestion row carries its partner's whole record under this role, so two partners with the
// same name are still told apart when one is chosen.
constexpr int kPartnerRole = Qt::UserRole + 1;

// The session refresh (its reply is not used; a failure does not stop the form), then the
// partners the search offers. A failed partner load carries the chain of texts the form shows.
QCoro::Task<QList<Json>> reportFormLoad(QPointer<QObject> origin)
{
    try {
        co_await StandardOrg(origin).loadUserData();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Report form session refresh failed:" << QString::fromUtf8(e.what());
    }
    if (!origin)
        co_return QList<Json>{};  // the page is gone: nothing more is asked for
    QString failure;
    try {
        co_return co_await api::reports::reportPartners();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error fetching partners:" << QString::fromUtf8(e.what());
        failure = errorText(e);
    }
    // Reached only when the partner load threw. This prefix and the one added in _initializeData
    // make up the chain of texts.
    throw AppError(QStringLiteral("Error fetching partners: ") + failure);
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(15);
    label->setFont(font);
    return label;
}
} // namespace

// The report type is put into _form before the form is built and refreshed, so the first refresh()
// already selects it and shows or hides the partner section to match. The load starts last, when
// the widgets its callbacks touch exist.
FinancialReportsPage::FinancialReportsPage(const std::optional<QString> &reportType, QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("FinancialReportsPage"));
    // An empty type counts as none given and leaves the form's own default in place.
    if (reportType && !reportType->isEmpty())
        _form.reportType = *reportType;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Financial Reports")).bar);
    _body = new QStackedWidget(this);
    auto *loading = loadingView(_body);
    // The loading view must be added first and the form second: setLoading picks them by index 0
    // and 1.
    _body->addWidget(loading);
    _body->addWidget(_buildForm());
    layout->addWidget(_body, 1);
    refresh();
    _initializeData();
}

// Creates the fields and connects them to _form. It also fills the widget members that refresh()
// and the event filter use, so it has to run before either.
QWidget *FinancialReportsPage::_buildForm()
{
    auto *scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    form->setFocusPolicy(Qt::ClickFocus);  // a tap outside a field takes the focus from it
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    outlineFields(form);

    column->addWidget(sectionTitle(QStringLiteral("Report type"), form));
    QLabel *reportLabel = plainLabel(QStringLiteral("Report"), form);
    column->addWidget(reportLabel);
    _report = new ChoiceBox(form);
    _report->setObjectName(QStringLiteral("reportType"));
    _report->setAccessibleName(QStringLiteral("Report"));
    reportLabel->setBuddy(_report);
    for (const reports::Choice &type : reports::reportTypes())
        _report->addItem(type.label, type.code);
    // activated is emitted only when the user picks an entry, so the setCurrentIndex in refresh()
    // does not come back here and change the form again.
    connect(_report, &QComboBox::activated, this, [this](int index) {
        _form.setReportType(_report->itemData(index).toString());
        // clear() does not emit textEdited, so emptying the search does not open the suggestions.
        _partnerSearch->clear();
        refresh();
    });
    column->addWidget(_report);

    _partnerSection = new QWidget(form);
    auto *partnerColumn = new QVBoxLayout(_partnerSection);
    partnerColumn->setContentsMargins(0, 6, 0, 0);
    partnerColumn->addWidget(sectionTitle(QStringLiteral("Partner"), _partnerSection));
    _partnerSearch = new QLineEdit(_partnerSection);
    _partnerSearch->setObjectName(QStringLiteral("partnerSearch"));
    _partnerSearch->setPlaceholderText(QStringLiteral("Search partner"));
    _partnerSearch->setAccessibleName(QStringLiteral("Search partner"));
    decorateField(_partnerSearch, Icons::icon(Icons::MagnifyingGlass));
    _suggestions = new QStandardItemModel(this);
    _completer = new QCompleter(_suggestions, this);
    // offerPartners has already put only matching rows in the model. A filtering mode would test
    // them again by the completer's own rules and could drop names that partnerMatches accepted.
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached with setWidget and not with QLineEdit::setCompleter, so the line edit does not run
    // the completer itself; the list opens when offerPartners calls complete().
    _completer->setWidget(_partnerSearch);
    _completer->popup()->setMaximumHeight(300);
    // activated has a text and an index overload. The index is needed here, because the name alone
    // does not lead back to the partner's record.
    connect(_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, [this](const QModelIndex &index) {
        choosePartner(index.data(kPartnerRole).value<Json>());
    });
    connect(_partnerSearch, &QLineEdit::textEdited, this, &FinancialReportsPage::offerPartners);
    _partnerSearch->installEventFilter(this);
    partnerColumn->addWidget(_partnerSearch);
    column->addWidget(_partnerSection);

    column->addWidget(sectionTitle(QStringLiteral("Date range"), form));
    _periods = new ChoiceChips(reports::reportPeriods(), _form.period, form);
    _periods->setObjectName(QStringLiteral("periodChips"));
    connect(_periods, &ChoiceChips::chosenChanged, this, [this](const QString &code) {
        _form.setPeriod(code);
        refresh();
    });
    column->addWidget(_periods);

    _dates = new QWidget(form);
    auto *dateRow = new QHBoxLayout(_dates);
    dateRow->setContentsMargins(0, 0, 0, 0);
    // Makes one captioned date field with its error label, and sets the members passed by
    // reference, such as _from and _fromError. The start flag decides the object name and which
    // end of the range the picker changes.
    auto dateField = [this](const QString &label, QLineEdit *&field, QLabel *&error, bool start) {
        auto *box = new QWidget(_dates);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        QLabel *caption = plainLabel(label, box);
        boxLayout->addWidget(caption);
        field = new QLineEdit(box);
        field->setObjectName(start ? QStringLiteral("fromDate") : QStringLiteral("toDate"));
        // Read-only, so a date enters only through the picker and no typed text has to be parsed.
        field->setReadOnly(true);
        field->setAccessibleName(label);
        caption->setBuddy(field);
        QAction *pick = fieldButton(field, Icons::icon(Icons::CalendarDays), QLineEdit::TrailingPosition, tr("Pick a date"));
        connect(pick, &QAction::triggered, this, [this, start] { _pickDate(start); });
        // Lets a click in the field or a key press open the picker too, not just the calendar
        // button.
        field->installEventFilter(this);
        boxLayout->addWidget(field);
        error = errorLabel(box);
        boxLayout->addWidget(error);
        return box;
    };
    dateRow->addWidget(dateField(QStringLiteral("From"), _from, _fromError, true), 1);
    dateRow->addWidget(dateField(QStringLiteral("To"), _to, _toError, false), 1);
    column->addWidget(_dates);

    column->addWidget(sectionTitle(QStringLiteral("Output"), form));
    _outputs = new ChoiceChips(reports::reportOutputs(), _form.output, form);
    _outputs->setObjectName(QStringLiteral("outputChips"));
    // No refresh() here, unlike the period: no other field is shown or hidden by the output.
    connect(_outputs, &ChoiceChips::chosenChanged, this, [this](const QString &code) { _form.output = code; });
    column->addWidget(_outputs);

    _download = new QPushButton(Icons::icon(0xF019), QStringLiteral("Download Report"), form);  // download
    _download->setObjectName(QStringLiteral("downloadReport"));
    _download->setAccessibleName(_download->text());
    _download->setMinimumHeight(40);
    connect(_download, &QPushButton::clicked, this, &FinancialReportsPage::_submitReportRequest);
    column->addSpacing(8);
    column->addWidget(_download);
    column->addStretch(1);
    scroll->setWidget(form);
    return scroll;
}

// Loads the partners behind the loading view. On failure the error is shown and the form still
// opens, with the partner list empty so that the search has nothing to offer.
void FinancialReportsPage::_initializeData()
{
    setLoading(true);
    _tasks->latest<QList<Json>>(
        Load, reportFormLoad(QPointer<QObject>(this)),
        [this](QList<Json> partners) {
            _partners = std::move(partners);
            setLoading(false);
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error initializing data: ") + errorText(e));
            setLoading(false);
        });
}

void FinancialReportsPage::setLoading(bool loading)
{
    _isLoading = loading;
    _body->setCurrentIndex(loading ? 0 : 1);
}

// Writes _form into the widgets; call it after each change that other fields depend on. A report
// type missing from the list gives index -1, which leaves the box without a selection. The dates
// are written even while their row is hidden, so they are right when a custom range reveals it.
void FinancialReportsPage::refresh()
{
    const int index = _report->findData(_form.reportType);
    _report->setCurrentIndex(index);
    _partnerSection->setVisible(reports::isPartnerReport(_form.reportType));
    _periods->setChosen(_form.period);
    _dates->setVisible(_form.isCustom());
    _from->setText(reports::dateText(_form.start));
    _to->setText(reports::dateText(_form.end));
}

// Gives the names offerPartners would list for the same text, in the same order, without touching
// the popup. Both must keep using partnerMatches to stay in agreement.
QStringList FinancialReportsPage::suggestions(const QString &typed) const
{
    QStringList names;
    for (const Json &partner : _partners)
        if (reports::partnerMatches(partner, typed))
            names << reports::partnerName(partner);
    return names;
}

// Refills the list from scratch for the given text. clear() deletes the old rows, and the model
// takes ownership of each new one through appendRow.
void FinancialReportsPage::offerPartners(const QString &typed)
{
    _suggestions->clear();
    for (const Json &partner : _partners) {
        if (!reports::partnerMatches(partner, typed))
            continue;
        auto *row = new QStandardItem(reports::partnerName(partner));
        row->setData(QVariant::fromValue(partner), kPartnerRole);
        row->setEditable(false);
        _suggestions->appendRow(row);
    }
    _completer->complete();
}

// Keeps only the partner's id in the form; the name in the field is for the reader. setText does
// not emit textEdited, so filling in the name does not reopen the list.
void FinancialReportsPage::choosePartner(const Json &partner)
{
    _form.partnerId = json::at(partner, "id");
    _partnerSearch->setText(reports::partnerName(partner));
    _completer->popup()->hide();
}

bool FinancialReportsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Despite its name, this is true when the mouse button is released, not when it goes down.
    const bool press = event->type() == QEvent::MouseButtonRelease;
    const bool key = event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return);
    // Clicking into the search or reaching it by keyboard offers partners before anything is
    // typed. The visibility test keeps a list that is already open from being rebuilt.
    if (watched == _partnerSearch && (press || event->type() == QEvent::FocusIn) && !_completer->popup()->isVisible())
        offerPartners(_partnerSearch->text());
    if ((watched == _from || watched == _to) && (press || key)) {
        _pickDate(watched == _from);
        // A key that opened the picker is consumed here. A mouse release returns false and still
        // reaches the field, which can then finish its own click handling.
        return key;
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the picker at the stored date. Without one, the end starts at today and the start 30 days
// earlier: on 31 March that is 1 March. The choice runs from 1 January ten years back to 1 January
// two years ahead.
void FinancialReportsPage::_pickDate(bool start)
{
    const QDate today = QDate::currentDate();
    const std::optional<QDate> stored = start ? _form.start : _form.end;
    const QDate initial = stored.value_or(start ? today.addDays(-30) : today);
    const QDate first(today.year() - 10, 1, 1);
    const QDate last(today.year() + 2, 1, 1);
    // The first lambda refers to the local dates by reference, so it may only be called before
    // this function returns. The second runs later and therefore copies start.
    _tasks->exclusive<std::optional<QDate>>(
        PickDate, [&] { return pickDate(this, initial, first, last); },
        [this, start](std::optional<QDate> picked) {
            // No date means the picker was left without a choice; the form stays as it was.
            if (!picked)
                return;
            start ? _form.pickStart(*picked) : _form.pickEnd(*picked);
            refresh();
        });
}

// Checks the dates, sends the form and handles the answer. Both error labels are set on each
// attempt, so two wrong dates are reported together and a corrected one loses its old message.
void FinancialReportsPage::_submitReportRequest()
{
    _fromError->setText(_form.startError());
    _fromError->setVisible(!_form.startError().isEmpty());
    _toError->setText(_form.endError());
    _toError->setVisible(!_form.endError().isEmpty());
    if (!_form.isValid())
        return;
    // Tested before the loading view is switched on, so a second press during a running request
    // changes nothing on the page.
    if (_tasks->isBusy(Submit))
        return;
    // Shared by a link that cannot be opened and a request that throws. It captures only the page
    // and is copied into both callbacks, which run after this function has returned.
    auto fail = [this](const QString &description) {
        MessageBar::showError(this, QStringLiteral("Error generating report: ") + description);
    };
    setLoading(true);
    _tasks->exclusive<api::reports::ReportAnswer>(
        Submit, [&] { return api::reports::requestReport(_form); },
        [this, fail](api::reports::ReportAnswer answer) {
            // The form comes back first, with its choices kept, whether the answer holds a link or
            // not.
            setLoading(false);
            // An answer without a link is not treated as a failure: its message is shown as an
            // ordinary notice.
            if (!answer.url) {
                MessageBar::show(this, answer.message);
                return;
            }
            // Only web addresses leave the program: a link of another scheme could start anything.
            const QUrl link(*answer.url, QUrl::StrictMode);
            // StrictMode makes a malformed address an invalid QUrl, where the default mode would
            // try to repair it. The web address test stands first, so a link with another scheme
            // is turned down before canLaunch is asked.
            if (!isWebAddress(link) || !Urls::instance().canLaunch(link)) {
                // The AppError is not thrown, only built for its display text, so this case reads
                // like the other failures.
                fail(AppError(QStringLiteral("Could not launch report URL")).displayText());
                return;
            }
            Urls::instance().launch(link);
        },
        [this, fail](const std::exception &e) {
            qDebug().noquote() << "Report request failed:" << QString::fromUtf8(e.what());
            setLoading(false);
            fail(errorText(e));
        });
}
