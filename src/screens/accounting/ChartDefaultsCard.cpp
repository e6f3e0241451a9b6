/*
 * Builds the card where an organisation's currency, default taxes and accounts and financial year
 * end are chosen, and keeps its own copy of the form as the source for what the widgets show. User
 * input takes one path: a combo box or an accepted picker calls setValue(), which writes that
 * copy, has showForm() redraw the widgets from it and then emits formChanged. showForm() also
 * decides whether the save row can be seen. A click on the save button only emits saveRequested,
 * so the owner has to do the sending.
 */
#include "screens/accounting/ChartDefaultsCard.h"
#include "screens/partials/CurrencyPicker.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace setup = accounting::setup;

namespace chartsetup {

namespace {
QLabel *helpLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    return label;
}

// Takes the rows of the first record only; later records in the list add no choices. An empty list
// gives an empty array, so first() is not reached without a record.
Json rowsOf(const QList<Json> &groups)
{
    const QList<Json> rows = groups.isEmpty() ? QList<Json>{} : setup::treeRows(groups.first());
    return Json(std::vector<Json>(rows.begin(), rows.end()));
}
} // namespace

// The form is copied, so changes the owner later makes to its own form do not reach this card.
// `own` is read only here, to fill the combo boxes, which means that new accounts or taxes need a
// new card.
DefaultsCard::DefaultsCard(const Json &form, const setup::OwnLists &own, const QString &country, const Translate &tr, QWidget *parent)
    : QFrame(parent), m_tr(tr), m_country(country), m_form(form)
{
    makeCard(this);
    setObjectName(QStringLiteral("defaultsCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *tile = new QHBoxLayout;
    auto *gear = new QLabel(this);
    gear->setPixmap(Icons::pixmap(Icons::Gear, Icons::Style::Solid, 24, Theme::color(Theme::Role::PrimaryText)));
    tile->addWidget(gear);
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(tr(QStringLiteral("accounting.chart_of_accounts.default_settings")), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    titles->addWidget(title);
    titles->addWidget(helpLabel(tr(QStringLiteral("accounting.chart_of_accounts.default_settings_subtitle")), this));
    tile->addLayout(titles, 1);
    column->addLayout(tile);
    column->addWidget(divider(this));

    auto *fields = new QFormLayout;
    fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // Currency: chosen once; after that it cannot change here.
    const QString currencyLabel = tr(QStringLiteral("accounting.currency"));
    auto *currencyRow = new QHBoxLayout;
    m_currency = new QLineEdit(this);
    m_currency->setReadOnly(true);
    m_currency->setAccessibleName(currencyLabel);
    currencyRow->addWidget(m_currency, 1);
    m_pickCurrency = new QToolButton(this);
    m_pickCurrency->setIcon(Icons::icon(Icons::Wallet));
    m_pickCurrency->setAccessibleName(tr(QStringLiteral("accounting.search_currency")));
    m_pickCurrency->setToolTip(m_pickCurrency->accessibleName());
    connect(m_pickCurrency, &QToolButton::clicked, this, &DefaultsCard::pickCurrency);
    currencyRow->addWidget(m_pickCurrency);
    fields->addRow(currencyLabel, currencyRow);
    m_currencyHelp = helpLabel(QString(), this);
    fields->addRow(m_currencyHelp);

    // Describes one combo box: `key` is both the form's key and the box's object name, `label` and
    // `help` are suffixes of the translation prefix, and `taxes` picks the tax choices over the
    // account choices.
    struct Drop {
        const char *key, *label, *help;
        bool taxes;
    };
    const Drop drops[] = {
        {"sales_tax", "default_sales_tax", "select_default_sales_tax", true},
        {"purchases_tax", "default_purchases_tax", "select_default_purchases_tax", true},
        {"product_cost_of_goods", "default_product_cost_of_goods", "select_default_cost_of_goods_account", false},
        {"product_sales", "default_product_sales", "select_default_sales_account", false},
    };
    const QString prefix = QStringLiteral("accounting.chart_of_accounts.");
    const QString emptyLabel = tr(prefix + QStringLiteral("select_option"));
    // Built once before the loop because two boxes share each list. What a box hands to setValue()
    // is the choice's value, not its label.
    const QList<setup::Choice> taxChoices = setup::uniqueChoices(rowsOf(own.taxes), "id", setup::taxLabel, emptyLabel);
    const QList<setup::Choice> accountChoices = setup::uniqueChoices(rowsOf(own.charts), "id", setup::accountLabel, emptyLabel);
    for (const Drop &d : drops) {
        auto *box = new QComboBox(this);
        const QString label = tr(prefix + QString::fromLatin1(d.label));
        box->setAccessibleName(label);
        box->setObjectName(QString::fromLatin1(d.key));
        for (const setup::Choice &c : d.taxes ? taxChoices : accountChoices)
            box->addItem(c.label, c.value);
        const QString key = QString::fromLatin1(d.key);
        // `activated` fires only when the user picks an entry, not on setCurrentIndex().
        // showForm() can therefore set the boxes without calling setValue() again;
        // `currentIndexChanged` would loop back here.
        connect(box, &QComboBox::activated, this, [this, box, key](int) { setValue(key, box->currentData().toString()); });
        fields->addRow(label, box);
        fields->addRow(helpLabel(tr(prefix + QString::fromLatin1(d.help)), this));
        m_boxes << qMakePair(key, box);
    }

    const QString yearLabel = tr(prefix + QStringLiteral("financial_year_end"));
    auto *yearRow = new QHBoxLayout;
    m_yearEnd = new QLineEdit(this);
    m_yearEnd->setReadOnly(true);
    m_yearEnd->setAccessibleName(yearLabel);
    m_yearEnd->setPlaceholderText(QStringLiteral("DD/MM/YYYY"));
    yearRow->addWidget(m_yearEnd, 1);
    m_pickYearEnd = new QToolButton(this);
    m_pickYearEnd->setIcon(Icons::icon(Icons::CalendarDays));
    m_pickYearEnd->setAccessibleName(tr(prefix + QStringLiteral("select_financial_year_end")));
    m_pickYearEnd->setToolTip(m_pickYearEnd->accessibleName());
    connect(m_pickYearEnd, &QToolButton::clicked, this, &DefaultsCard::pickYearEnd);
    yearRow->addWidget(m_pickYearEnd);
    fields->addRow(yearLabel, yearRow);
    fields->addRow(helpLabel(tr(prefix + QStringLiteral("format_ddmmyyyy")), this));
    column->addLayout(fields);
    outlineFields(this);
    // The outline's padding needs room: a field never shrinks below its text.
    ensurePolished();
    for (QWidget *field : findChildren<QLineEdit *>()) {
        // The style sheet must be applied before sizeHint() is read, or the minimum height would
        // miss the padding it adds.
        field->ensurePolished();
        field->setMinimumHeight(field->sizeHint().height());
    }
    for (auto &[key, box] : m_boxes) {
        box->ensurePolished();
        box->setMinimumHeight(box->sizeHint().height());
    }

    m_status = plainLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("defaultsStatus"));
    column->addWidget(m_status);

    // Divider and button share one container, so that showForm() shows or hides both with a single
    // call.
    m_saveRow = new QWidget(this);
    auto *saveColumn = new QVBoxLayout(m_saveRow);
    saveColumn->setContentsMargins(0, 0, 0, 0);
    saveColumn->addWidget(divider(m_saveRow));
    m_save = new QPushButton(Icons::icon(Icons::FloppyDisk, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                             tr(prefix + QStringLiteral("save_settings")), m_saveRow);
    m_save->setAccessibleName(m_save->text());
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 8px; font-weight: bold; } QPushButton:focus { border: 2px solid palette(text); }")
                              .arg(Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::OnPrimary)));
    connect(m_save, &QPushButton::clicked, this, &DefaultsCard::saveRequested);
    saveColumn->addWidget(m_save);
    column->addWidget(m_saveRow);
    // Has to stay last: it writes to the fields, boxes, status line and save row created above.
    showForm();
}

// Looks a box up by its form key, such as "sales_tax"; a key with no box gives nullptr, which the
// caller must check.
QComboBox *DefaultsCard::box(const char *key) const
{
    for (const auto &[k, box] : m_boxes)
        if (k == QLatin1String(key))
            return box;
    return nullptr;
}

// The form is written first because showForm() reads it, and the signal goes out last, when the
// card already shows the new state. There is no comparison with the old value, so setting the same
// value again emits again.
void DefaultsCard::setValue(const QString &key, const QString &value)
{
    m_form[key.toStdString()] = value.toStdString();
    showForm();
    emit formChanged(m_form);
}

void DefaultsCard::showForm()
{
    const QString currency = json::str(m_form, "currency");
    m_currency->setText(currency);
    // The button is there only while no currency is set: the first accepted choice hides it on the
    // redraw that follows, and the help text changes with it.
    m_pickCurrency->setVisible(currency.isEmpty());
    m_currencyHelp->setText(currency.isEmpty() ? m_tr(QStringLiteral("accounting.currency_based_on_country")) + QStringLiteral(", ")
                                                     + m_country.toUpper()
                                               : m_tr(QStringLiteral("accounting.currency_readonly")));
    for (const auto &[key, box] : m_boxes) {
        // A value none of the choices holds shows no selection, but stays in the form.
        const QString value = json::str(m_form, key.toUtf8().constData());
        // An empty value is not looked up, so no entry carrying empty data can be selected for it.
        // findData() itself returns -1 for a value it does not hold.
        const int at = value.isEmpty() ? -1 : box->findData(value);
        box->setCurrentIndex(at);
        if (at < 0)
            box->setCurrentIndex(-1);
    }
    m_yearEnd->setText(json::str(m_form, "financial_year_end"));
    // One test drives the status text, its colour and the save row, so the button can be reached
    // only while the status reads complete.
    const bool complete = setup::isComplete(m_form);
    const Theme::Role role = complete ? Theme::Role::Success : Theme::Role::Error;
    m_status->setText(m_tr(complete ? QStringLiteral("accounting.chart_of_accounts.configuration_complete")
                                    : QStringLiteral("accounting.chart_of_accounts.setup_incomplete")));
    m_status->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(Theme::css(role)));
    m_saveRow->setVisible(complete);
}

// open() returns at once, and the result arrives through `accepted`. Deletion on close is deferred
// by Qt, so the picker can still be read in that handler. An empty choice is dropped and leaves
// the form as it was.
void DefaultsCard::pickCurrency()
{
    auto *picker = new CurrencyPicker(m_tr(QStringLiteral("accounting.search_currency")), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        if (!picker->chosen().isEmpty())
            setValue(QStringLiteral("currency"), picker->chosen());
    });
    picker->open();
}

void DefaultsCard::pickYearEnd()
{
    const QDate today = QDate::currentDate();
    const std::optional<QDate> stored = setup::yearEndDate(json::str(m_form, "financial_year_end"));
    // The picker accepts no day before today, so a stored day that has passed cannot be its start.
    // A stored day one month ahead opens on that day, while one a month ago, or none at all, opens
    // on today. The form keeps the old value until the picker is accepted.
    const QDate initial = stored && *stored >= today ? *stored : today;
    auto *picker = new DatePickerDialog(initial, today, QDate(2100, 1, 1), this);
    picker->setWindowTitle(m_tr(QStringLiteral("accounting.chart_of_accounts.select_financial_year_end")));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        setValue(QStringLiteral("financial_year_end"), setup::yearEndText(picker->date()));
    });
    picker->open();
}

} // namespace chartsetup
