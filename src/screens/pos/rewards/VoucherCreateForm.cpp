/*
 * Lays out the voucher fields in a scroll area and hands their raw text to the page through
 * form(), without checking any of it. The discount type drives the label, hint and example of the
 * value field, and the expiry lives in m_expiry with the button's text as its display. clear and
 * fill therefore set the fields first and then call typeChanged and showExpiry to bring the
 * dependent texts in line. The create button only emits a signal.
 */
#include "screens/pos/rewards/VoucherCreateForm.h"

#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "services/RewardServices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kArrowsRotate = 0xF021;

QLineEdit *field(const QString &label, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    return edit;
}
} // namespace

VoucherCreateForm::VoucherCreateForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VoucherCreateForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    QLabel *heading = plainLabel(QStringLiteral("Create New Voucher"), content);
    setTitleFont(heading);
    column->addWidget(heading);

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_code = field(QStringLiteral("Voucher Code"), QStringLiteral("e.g., SAVE10, WELCOME50"), content);
    // Codes are in capitals as typed, the cursor staying where it was.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText puts the cursor at the end, so its place is saved first; without that, a letter
        // typed in the middle of a code would send the next one to the end. textEdited fires for
        // the user's typing only, so this setText does not call the handler again.
        const int at = m_code->cursorPosition();
        m_code->setText(text.toUpper());
        m_code->setCursorPosition(at);
    });
    m_newCode = new QToolButton(content);
    m_newCode->setIcon(Icons::icon(kArrowsRotate));
    m_newCode->setAccessibleName(QStringLiteral("New code"));
    m_newCode->setToolTip(QStringLiteral("New code"));
    m_newCode->setFocusPolicy(Qt::StrongFocus);
    // setText does not emit textEdited, so the capitals handler is not run and the code stands
    // just as the service gave it.
    connect(m_newCode, &QToolButton::clicked, this, [this] { m_code->setText(VoucherService::instance().generateVoucherCode()); });
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_newCode);
    form->addRow(QStringLiteral("Voucher Code"), codeRow);

    m_description = field(QStringLiteral("Description"), QStringLiteral("Brief description of the voucher"), content);
    form->addRow(QStringLiteral("Description"), m_description);

    m_type = new QComboBox(content);
    m_type->setAccessibleName(QStringLiteral("Discount Type"));
    // An object keyed by type: the key goes into the item's data, where form() and typeChanged
    // read it, and the "name" is what the user sees.
    const Json types = VoucherService::instance().getVoucherTypes();
    for (auto it = types.begin(); it != types.end(); ++it)
        m_type->addItem(json::str(it.value(), "name"), QString::fromStdString(it.key()));
    m_example = plainLabel(QString(), content);
    m_example->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::css(Theme::Role::MutedText)));
    auto *typeColumn = new QVBoxLayout;
    typeColumn->addWidget(m_type);
    typeColumn->addWidget(m_example);
    form->addRow(QStringLiteral("Discount Type"), typeColumn);

    // Label and hint stay empty here because they depend on the type; typeChanged sets them, the
    // accessible name included.
    m_value = field(QString(), QString(), content);
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_valueLabel = plainLabel(QString(), content);
    // The row gets a label widget instead of a plain text, so that typeChanged can reword it
    // later.
    form->addRow(m_valueLabel, m_value);
    m_minimum = field(QStringLiteral("Minimum Order Amount (Optional)"), QStringLiteral("100.00"), content);
    m_minimum->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(QStringLiteral("Minimum Order Amount (Optional)"), m_minimum);
    m_limit = field(QStringLiteral("Usage Limit (Optional)"), QStringLiteral("Leave empty for unlimited"), content);
    m_limit->setInputMethodHints(Qt::ImhDigitsOnly);
    form->addRow(QStringLiteral("Usage Limit (Optional)"), m_limit);
    column->addLayout(form);

    m_expiryButton = new QPushButton(Icons::icon(Icons::CalendarDays), QString(), content);
    m_expiryButton->setObjectName(QStringLiteral("expiryDate"));
    m_expiryButton->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    connect(m_expiryButton, &QPushButton::clicked, this, &VoucherCreateForm::pickExpiry);
    column->addWidget(m_expiryButton);

    m_create = new QPushButton(QStringLiteral("Create Voucher"), content);
    m_create->setObjectName(QStringLiteral("createVoucher"));
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &VoucherCreateForm::createRequested);
    column->addWidget(m_create);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Connected only after the items and all the fields exist: the first addItem on an empty box
    // already changes the current index and would have run typeChanged before there was a value
    // field. The clear() that follows runs it for the first time.
    connect(m_type, &QComboBox::currentIndexChanged, this, &VoucherCreateForm::typeChanged);
    clear();
}

pos::VoucherForm VoucherCreateForm::form() const
{
    // Filled by position, and several neighbours are plain strings, so two swapped entries would
    // still compile. The order has to follow the fields of pos::VoucherForm.
    return {m_code->text(), m_description->text(), m_type->currentData().toString(), m_value->text(),
            m_minimum->text(), m_limit->text(), m_expiry};
}

void VoucherCreateForm::clear()
{
    for (QLineEdit *edit : {m_code, m_description, m_value, m_minimum, m_limit})
        edit->clear();
    m_type->setCurrentIndex(m_type->findData(QStringLiteral("percentage")));
    m_expiry.reset();
    // Called directly because setCurrentIndex emits nothing when "percentage" was already
    // selected.
    typeChanged();
    showExpiry();
}

void VoucherCreateForm::fill(const pos::VoucherEntry &entry)
{
    m_code->setText(entry.code);
    m_description->setText(entry.description);
    // A type the box does not know leaves the current choice as it is; findData gives -1 for it,
    // which would otherwise deselect everything.
    if (const int type = m_type->findData(entry.type); type >= 0)
        m_type->setCurrentIndex(type);
    m_value->setText(entry.value.toText());
    // An absent minimum or limit becomes an empty field, which clears whatever an earlier entry
    // left there.
    m_minimum->setText(entry.minimumAmount ? entry.minimumAmount->toText() : QString());
    m_limit->setText(entry.usageLimit ? QString::number(*entry.usageLimit) : QString());
    // Reset first, so that a missing or unreadable date ends as "No expiry" and not as the day
    // chosen before.
    m_expiry.reset();
    if (entry.expiryDate)
        if (const QDate day = QDate::fromString(*entry.expiryDate, Qt::ISODate); day.isValid())
            m_expiry = day;
    typeChanged();
    showExpiry();
}

void VoucherCreateForm::setBusy(bool busy)
{
    m_create->setEnabled(!busy);
    // Nothing is typed while the voucher is out: what the form shows is what was sent.
    for (QLineEdit *edit : {m_code, m_description, m_value, m_minimum, m_limit})
        edit->setReadOnly(busy);
    m_type->setEnabled(!busy);
    // Read-only fields stop typing but not setText, so the button that writes a new code has to be
    // disabled as well. For the same reason clear and fill still work while the form is busy.
    m_newCode->setEnabled(!busy);
    m_expiryButton->setEnabled(!busy);
}

void VoucherCreateForm::typeChanged()
{
    // Every other type is treated as an amount of money. The typed value is left alone, so a 10
    // entered as a percentage stays there as 10 when the type changes.
    const bool percentage = m_type->currentData().toString() == QLatin1String("percentage");
    const QString label = percentage ? QStringLiteral("Percentage (%)") : QStringLiteral("Amount (R)");
    m_valueLabel->setText(label);
    m_value->setAccessibleName(label);
    m_value->setPlaceholderText(percentage ? QStringLiteral("10") : QStringLiteral("50.00"));
    const Json types = VoucherService::instance().getVoucherTypes();
    // The example is looked up under the same key as the box's item. The temporary byte array
    // lives until the statement ends, long enough for the lookup.
    m_example->setText(json::str(json::at(types, m_type->currentData().toString().toUtf8().constData()), "example"));
}

void VoucherCreateForm::showExpiry()
{
    const QString chosen = m_expiry ? m_expiry->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("No expiry");
    m_expiryButton->setText(QStringLiteral("Expiry Date (Optional): ") + chosen);
    // The accessible name follows the text, so a screen reader hears the chosen day too.
    m_expiryButton->setAccessibleName(m_expiryButton->text());
}

void VoucherCreateForm::pickExpiry()
{
    // Read once, so that the first day shown and both limits count from the same day even around
    // midnight.
    const QDate today = QDate::currentDate();
    auto *picker = new DatePickerDialog(today.addDays(30), today, today.addDays(730), this);
    // open() returns at once, so the picker lives on the heap and deletes itself when closed. Only
    // acceptance changes m_expiry; a cancelled picker leaves the earlier choice.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        m_expiry = picker->date();
        showExpiry();
    });
    picker->open();
}
