// The quotation editor's screen: the app bar, the loading view, the form's sections and how each
// follows the page's state (mode, status, loads and line requests).
#include "screens/sales/NewQuotationPage.h"

#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/list/RecordTableModel.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kTagGlyph = 0xF02B;
constexpr char32_t kQuoteGlyph = 0xF15C;

QToolButton *barButton(char32_t glyph, const QString &name, const char *objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(Icons::icon(glyph));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

QLineEdit *labelledField(const QString &label, char32_t glyph, const char *name, QWidget *parent, QVBoxLayout *into)
{
    auto *title = plainLabel(label, parent);
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(label);
    field->addAction(Icons::icon(glyph), QLineEdit::LeadingPosition);
    title->setBuddy(field);
    into->addWidget(title);
    into->addWidget(field);
    return field;
}

void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}
} // namespace

void NewQuotationPage::buildScreen()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());

    m_shareStrip = new QFrame(this);
    m_shareStrip->setObjectName(QStringLiteral("shareStrip"));
    m_shareStrip->setStyleSheet(QStringLiteral("QFrame#shareStrip { background: %1; }").arg(Theme::css(Theme::Role::InfoSurface)));
    auto *strip = new QHBoxLayout(m_shareStrip);
    auto *stripText = plainLabel(tr("Copy the sharable link and share it with your partners"), m_shareStrip);
    stripText->setWordWrap(true);
    strip->addWidget(stripText, 1);
    auto *copy = barButton(Icons::Copy, tr("Copy link"), "copyLinkButton", m_shareStrip);
    connect(copy, &QToolButton::clicked, this, [this] {
        invoicing::copyShareLink(this, json::str(m_argQuotation.value_or(Json::object()), "share_link"));
    });
    strip->addWidget(copy);
    layout->addWidget(m_shareStrip);

    m_body = new QStackedWidget(this);
    m_body->addWidget(buildLoadingView());
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("quotationForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildForm());
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    m_updatingLayer = new QWidget(this);
    m_updatingLayer->setObjectName(QStringLiteral("updatingLayer"));
    m_updatingLayer->setAttribute(Qt::WA_StyledBackground);
    m_updatingLayer->setStyleSheet(QStringLiteral("QWidget#updatingLayer { background: %1; }")
                                       .arg(Theme::css(Theme::withAlpha(Theme::Role::Overlay, 0.3))));
    auto *layerLayout = new QVBoxLayout(m_updatingLayer);
    auto *layerCard = plainLabel(tr("Updating line items..."), m_updatingLayer);
    layerCard->setAutoFillBackground(true);
    layerCard->setMargin(16);
    layerLayout->addWidget(layerCard, 0, Qt::AlignCenter);
    m_updatingLayer->hide();

    m_addButton = new QPushButton(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                  QString(), this);
    m_addButton->setObjectName(QStringLiteral("addLineButton"));
    m_addButton->setAccessibleName(tr("Add Line Item"));
    m_addButton->setToolTip(m_addButton->accessibleName());
    m_addButton->setFixedSize(56, 56);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 28px; }")
                                   .arg(Theme::css(Theme::Role::Primary)));
    connect(m_addButton, &QPushButton::clicked, this, &NewQuotationPage::_addLineItem);

    auto *back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { BackControl::goBack(this); });
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_save->isVisible() && m_save->isEnabled())
            _saveQuotation();
    });
    render();
}

QWidget *NewQuotationPage::buildAppBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("quotationAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto *back = barButton(Icons::ArrowLeft, tr("Back"), "backButton", bar);
    connect(back, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(back, this);
    row->addWidget(back);
    m_title = plainLabel(QString(), bar);
    m_title->setObjectName(QStringLiteral("quotationTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    m_title->setFont(f);
    row->addWidget(m_title, 1);

    m_save = barButton(Icons::FloppyDisk, tr("Save Quotation"), "saveButton", bar);
    connect(m_save, &QToolButton::clicked, this, &NewQuotationPage::_saveQuotation);
    row->addWidget(m_save);
    struct Output {
        char32_t glyph;
        const char *name;
        const char *objectName;
    };
    const Output outputs[] = {
        {0xF02F, "Print Quotation", "printButton"},
        {0xF1E0, "Share Quotation", "shareButton"},
        {Icons::FilePdf, "Download PDF", "pdfButton"},
        {Icons::Pen, "Edit Quotation", "editButton"},
    };
    for (int i = 0; i < 4; ++i) {
        auto *button = barButton(outputs[i].glyph, tr(outputs[i].name), outputs[i].objectName, bar);
        connect(button, &QToolButton::clicked, this, [this, i] { runOutput(i); });
        m_viewButtons << button;
        row->addWidget(button);
    }
    return bar;
}

QWidget *NewQuotationPage::buildLoadingView()
{
    auto *view = new QWidget(m_body);
    view->setObjectName(QStringLiteral("quotationLoading"));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *icon = new QLabel(view);
    icon->setFixedSize(80, 80);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(kQuoteGlyph, Icons::Style::Solid, 40, Theme::color(Theme::Role::Primary)));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 40px;")
                            .arg(Theme::css(Theme::withAlpha(Theme::Role::Primary, 0.1))));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = plainLabel(tr("Loading..."), view);
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPointSize(16);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Primary)));
    layout->addWidget(text);
    layout->addStretch();
    return view;
}

QWidget *NewQuotationPage::buildForm()
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(12, 12, 12, 80);  // room for the add button over the last card
    layout->setSpacing(12);

    m_statusCard = new QFrame(form);
    m_statusCard->setObjectName(QStringLiteral("statusCard"));
    auto *statusRow = new QHBoxLayout(m_statusCard);
    m_statusChip = plainLabel(QString(), m_statusCard);
    m_statusChip->setObjectName(QStringLiteral("statusChip"));
    statusRow->addWidget(m_statusChip, 0, Qt::AlignVCenter);
    statusRow->addSpacing(12);
    // The action buttons scroll sideways when the card is narrower than they are.
    auto *actionsScroll = new QScrollArea(m_statusCard);
    actionsScroll->setObjectName(QStringLiteral("statusActions"));
    actionsScroll->setFrameShape(QFrame::NoFrame);
    actionsScroll->setWidgetResizable(true);
    actionsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    actionsScroll->setFocusPolicy(Qt::NoFocus);
    m_statusButtons = new QWidget;
    new QHBoxLayout(m_statusButtons);
    actionsScroll->setWidget(m_statusButtons);
    statusRow->addWidget(actionsScroll, 1);
    layout->addWidget(m_statusCard);

    m_customer = new InvoiceCustomerSection(CustomerCardWords::quotation(), form);
    connect(m_customer, &InvoiceCustomerSection::pickRequested, this, &NewQuotationPage::_selectCustomer);
    connect(m_customer, &InvoiceCustomerSection::editRequested, this, &NewQuotationPage::editPartner);
    layout->addWidget(m_customer);
    layout->addWidget(buildDatesRow());
    layout->addWidget(buildTermsCard());
    m_linesSection = new InvoiceLinesSection(this, m_texts);
    layout->addWidget(m_linesSection);
    m_totals = new InvoiceTotalsSection(m_texts, form);
    connect(m_totals->comments(), &QPlainTextEdit::textChanged, this,
            [this] { m_header.comments = m_totals->comments()->toPlainText(); });
    layout->addWidget(m_totals);
    layout->addStretch();
    return form;
}

QWidget *NewQuotationPage::buildDatesRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *dateColumn = new QVBoxLayout;
    m_date = labelledField(tr("Date"), Icons::CalendarDays, "dateField", row, dateColumn);
    QAction *pick = m_date->addAction(Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition);
    pick->setToolTip(tr("Pick a date"));
    connect(pick, &QAction::triggered, this, [this] { selectDate(); });
    connect(m_date, &QLineEdit::textEdited, this, [this](const QString &text) { m_header.date = text; });
    auto *referenceColumn = new QVBoxLayout;
    m_reference = labelledField(tr("Reference"), kTagGlyph, "referenceField", row, referenceColumn);
    connect(m_reference, &QLineEdit::textEdited, this, [this](const QString &text) { m_header.reference = text; });
    layout->addLayout(dateColumn, 1);
    layout->addLayout(referenceColumn, 1);
    return row;
}

QWidget *NewQuotationPage::buildTermsCard()
{
    auto *card = new SectionCard(Icons::Clock, tr("Payment Terms & Expiry"), "termsCard");
    auto *row = new QHBoxLayout;
    auto *termsColumn = new QVBoxLayout;
    auto *termsTitle = plainLabel(tr("Payment Terms"), card);
    m_terms = new QComboBox(card);
    m_terms->setObjectName(QStringLiteral("termsChoice"));
    m_terms->setAccessibleName(tr("Payment Terms"));
    termsTitle->setBuddy(m_terms);
    termsColumn->addWidget(termsTitle);
    termsColumn->addWidget(m_terms);
    termsColumn->addStretch();
    connect(m_terms, &QComboBox::activated, this, [this](int index) {
        if (canEdit() && index >= 0)
            m_header.terms = m_terms->itemData(index).toString();
    });
    auto *expiryColumn = new QVBoxLayout;
    m_expiry = labelledField(tr("Valid Until"), Icons::CalendarDays, "expiryField", card, expiryColumn);
    m_expiry->setReadOnly(true);
    QAction *pickExpiryAction = m_expiry->addAction(Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition);
    pickExpiryAction->setToolTip(tr("Pick the expiry date"));
    connect(pickExpiryAction, &QAction::triggered, this, [this] { pickExpiry(); });
    auto *note = plainLabel(tr("Optional"), card);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    expiryColumn->addWidget(note);
    m_chips = new QWidget(card);
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const int days : {7, 30, 90}) {
        auto *chip = new QPushButton(tr("%1 Days").arg(days), m_chips);
        chip->setObjectName(QStringLiteral("expiryChip%1").arg(days));
        chip->setAccessibleName(chip->text());
        connect(chip, &QPushButton::clicked, this, [this, days] { applyExpiryChip(days); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    row->addLayout(termsColumn, 1);
    row->addLayout(expiryColumn, 1);
    card->body()->addLayout(row);
    // The chips take the card's whole width, so a narrow window does not scroll sideways for them.
    card->body()->addWidget(m_chips);
    return card;
}

void NewQuotationPage::fillTerms()
{
    const QList<DropdownEntry> entries = invoicing::termEntries(m_paymentTerms);
    const bool changed = entries.size() != m_termEntries.size()
        || !std::equal(entries.begin(), entries.end(), m_termEntries.begin(),
                       [](const DropdownEntry &a, const DropdownEntry &b) { return a.value == b.value && a.text == b.text; });
    if (changed) {
        m_terms->clear();
        for (const DropdownEntry &e : entries)
            m_terms->addItem(e.text, e.value);
        m_termEntries = entries;
    }
    // The term shown is the one that will be saved: the chosen or loaded one, else the customer's.
    m_terms->setCurrentIndex(m_terms->findData(m_header.terms.value_or(invoicing::partnerTermCode(m_header.partner))));
}

void NewQuotationPage::render()
{
    if (!m_body)
        return;
    const bool editable = canEdit();
    m_title->setText(title());
    m_save->setVisible(m_isEditing);
    m_save->setEnabled(editable && !m_isUpdatingLines);
    for (QToolButton *b : m_viewButtons)
        b->setVisible(!m_isEditing);
    m_body->setCurrentIndex(isLoading() ? 0 : 1);
    m_shareStrip->setVisible(!m_isEditing && !json::str(m_argQuotation.value_or(Json::object()), "share_link").isEmpty());
    m_statusCard->setVisible(!m_isEditing);
    fillStatusCard();

    m_customer->fill(m_header.partner, editable);
    setTextKeepingCursor(m_date, m_header.date);
    setTextKeepingCursor(m_reference, m_header.reference);
    setTextKeepingCursor(m_expiry, m_header.expiry);
    for (QWidget *w : {static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_reference),
                       static_cast<QWidget *>(m_terms), static_cast<QWidget *>(m_expiry)})
        w->setEnabled(editable);
    m_chips->setVisible(editable);
    fillTerms();

    m_linesSection->sync(m_header.items, editable, currency());
    m_totals->fill(invoicing::documentTotals(m_header.items), currency());
    if (m_totals->comments()->toPlainText() != m_header.comments)
        m_totals->comments()->setPlainText(m_header.comments);
    m_totals->comments()->setEnabled(m_isEditing);

    m_updatingLayer->setVisible(m_isUpdatingLines);
    m_addButton->setVisible(editable);
    placeFloating();
}

void NewQuotationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloating();
}

void NewQuotationPage::placeFloating()
{
    m_updatingLayer->setGeometry(m_body->geometry());
    m_updatingLayer->raise();
    m_addButton->move(width() - m_addButton->width() - 20, height() - m_addButton->height() - 20);
    m_addButton->raise();
}

QCoro::Task<void> NewQuotationPage::selectDate()
{
    if (!canEdit())
        co_return;
    QPointer<NewQuotationPage> self(this);
    const std::optional<QDate> picked = co_await pickDate(this, QDate::currentDate(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    m_header.date = invoicing::dateText(*picked);
    render();
}

QCoro::Task<void> NewQuotationPage::pickExpiry()
{
    collectFields();
    const QDate base = QDate::fromString(m_header.date, QStringLiteral("yyyy-MM-dd"));
    if (!canEdit() || !base.isValid())
        co_return;
    // A quotation dated at the end of the range still gets a day to pick.
    const QDate first = base.addDays(1);
    QPointer<NewQuotationPage> self(this);
    const std::optional<QDate> picked = co_await pickDate(this, first, first, std::max(first, QDate(2100, 1, 1)));
    if (!self || !picked)
        co_return;
    m_header.expiry = invoicing::dateText(*picked);
    render();
}
