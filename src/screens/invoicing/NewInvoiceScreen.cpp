// The invoice editor's screen: the app bar, the loading view, the form's sections and how each
// follows the page's state (mode, status, loads and line requests).
#include "screens/invoicing/NewInvoicePage.h"

#include "core/Money.h"
#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/list/RecordTableModel.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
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
constexpr char32_t kPrintGlyph = 0xF02F;
constexpr char32_t kShareGlyph = 0xF1E0;
constexpr char32_t kWhatsAppBrand = 0xF232;
constexpr char32_t kCopyGlyph = 0xF0C5;
constexpr char32_t kTagGlyph = 0xF02B;
constexpr char32_t kInvoiceGlyph = 0xF570;

QToolButton *barButton(char32_t glyph, const QString &name, const char *objectName, QWidget *parent,
                       Icons::Style style = Icons::Style::Solid)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(Icons::icon(glyph, style));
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

void NewInvoicePage::buildScreen()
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
    auto *copy = barButton(kCopyGlyph, tr("Copy link"), "copyLinkButton", m_shareStrip);
    connect(copy, &QToolButton::clicked, this, [this] { invoicing::copyShareLink(this, json::str(m_myinvoice, "share_link")); });
    strip->addWidget(copy);
    layout->addWidget(m_shareStrip);

    m_body = new QStackedWidget(this);
    m_body->addWidget(buildLoadingView());
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("invoiceForm"));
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
    m_addButton->setAccessibleName(translate(QStringLiteral("invoicing.add_line_item")));
    m_addButton->setToolTip(m_addButton->accessibleName());
    m_addButton->setFixedSize(56, 56);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 28px; }")
                                   .arg(Theme::css(Theme::Role::Primary)));
    connect(m_addButton, &QPushButton::clicked, this, &NewInvoicePage::_addLineItem);

    auto *back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { BackControl::goBack(this); });
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_save->isVisible() && m_save->isEnabled())
            _saveinvoice();
    });
    render();
}

QWidget *NewInvoicePage::buildAppBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("invoiceAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto *back = barButton(Icons::ArrowLeft, tr("Back"), "backButton", bar);
    connect(back, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(back, this);
    row->addWidget(back);
    m_title = plainLabel(QString(), bar);
    m_title->setObjectName(QStringLiteral("invoiceTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    m_title->setFont(f);
    row->addWidget(m_title, 1);

    m_save = barButton(Icons::FloppyDisk, tr("Save invoice"), "saveButton", bar);
    connect(m_save, &QToolButton::clicked, this, &NewInvoicePage::_saveinvoice);
    row->addWidget(m_save);
    struct Output {
        char32_t glyph;
        Icons::Style style;
        const char *name;
        const char *objectName;
        Action Actions::*handler;
    };
    const Output outputs[] = {
        {kPrintGlyph, Icons::Style::Solid, "Print invoice", "printButton", &Actions::print},
        {Icons::Envelope, Icons::Style::Solid, "Email invoice", "emailButton", &Actions::email},
        {kWhatsAppBrand, Icons::Style::Brands, "Share via WhatsApp", "whatsappButton", &Actions::whatsapp},
        {kShareGlyph, Icons::Style::Solid, "Share invoice", "shareButton", &Actions::share},
        {Icons::FilePdf, Icons::Style::Solid, "Download PDF", "pdfButton", &Actions::downloadPdf},
    };
    for (const Output &o : outputs) {
        auto *button = barButton(o.glyph, tr(o.name), o.objectName, bar, o.style);
        button->setProperty("hasHandler", bool(actions().*(o.handler)));
        connect(button, &QToolButton::clicked, this, [this, handler = o.handler] {
            if (const Action &run = actions().*handler)
                run(this);
        });
        m_outputButtons << button;
        row->addWidget(button);
    }
    m_editButton = barButton(Icons::Pen, tr("Edit invoice"), "editButton", bar);
    connect(m_editButton, &QToolButton::clicked, this, [this] { setEditing(true); });
    row->addWidget(m_editButton);
    return bar;
}

QWidget *NewInvoicePage::buildLoadingView()
{
    auto *view = new QWidget(m_body);
    view->setObjectName(QStringLiteral("invoiceLoading"));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *icon = new QLabel(view);
    icon->setFixedSize(80, 80);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(kInvoiceGlyph, Icons::Style::Solid, 40, Theme::color(Theme::Role::Primary)));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 40px;")
                            .arg(Theme::css(Theme::withAlpha(Theme::Role::Primary, 0.1))));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = plainLabel(translate(QStringLiteral("common.loading")), view);
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPointSize(16);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Primary)));
    layout->addWidget(text);
    layout->addStretch();
    return view;
}

QWidget *NewInvoicePage::buildForm()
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

    m_customer = new InvoiceCustomerSection(m_texts, form);
    connect(m_customer, &InvoiceCustomerSection::pickRequested, this, &NewInvoicePage::_selectCustomer);
    connect(m_customer, &InvoiceCustomerSection::editRequested, this, [this] { _editPartner(m_header.partner); });
    layout->addWidget(m_customer);
    layout->addWidget(buildDatesRow());
    layout->addWidget(buildTermsCard());
    layout->addWidget(buildLinesSection());
    m_totals = new InvoiceTotalsSection(m_texts, form);
    connect(m_totals->comments(), &QPlainTextEdit::textChanged, this,
            [this] { m_header.comments = m_totals->comments()->toPlainText(); });
    layout->addWidget(m_totals);
    m_advanced = new InvoiceAdvancedSection(m_texts, form);
    connect(m_advanced, &InvoiceAdvancedSection::choicesChanged, this, [this](const invoicing::AdvancedChoices &c) {
        m_header.account = c.account;
        m_header.journal = c.journal;
        m_header.tradeAccount = c.tradeAccount;
        render();
    });
    layout->addWidget(m_advanced);
    layout->addStretch();
    return form;
}

QWidget *NewInvoicePage::buildDatesRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *dateColumn = new QVBoxLayout;
    m_date = labelledField(translate(QStringLiteral("invoices.date")), Icons::CalendarDays, "dateField", row, dateColumn);
    QAction *pick = m_date->addAction(Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition);
    pick->setToolTip(tr("Pick a date"));
    connect(pick, &QAction::triggered, this, [this] { _selectDate(); });
    connect(m_date, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_header.date = text;
        _updateDueDate();
    });
    auto *referenceColumn = new QVBoxLayout;
    m_reference = labelledField(translate(QStringLiteral("invoices.reference")), kTagGlyph, "referenceField", row,
                                referenceColumn);
    connect(m_reference, &QLineEdit::textEdited, this, [this](const QString &text) { m_header.reference = text; });
    layout->addLayout(dateColumn, 1);
    layout->addLayout(referenceColumn, 1);
    return row;
}

QWidget *NewInvoicePage::buildTermsCard()
{
    auto *card = new SectionCard(Icons::Clock, translate(QStringLiteral("invoices.payment_terms_and_due_date")), "termsCard");
    auto *row = new QHBoxLayout;
    auto *termsColumn = new QVBoxLayout;
    const QString termsLabel = translate(QStringLiteral("invoices.payment_terms"));
    auto *termsTitle = plainLabel(termsLabel, card);
    m_terms = new QComboBox(card);
    m_terms->setObjectName(QStringLiteral("termsChoice"));
    m_terms->setAccessibleName(termsLabel);
    termsTitle->setBuddy(m_terms);
    termsColumn->addWidget(termsTitle);
    termsColumn->addWidget(m_terms);
    connect(m_terms, &QComboBox::activated, this, [this](int index) {
        if (!canEdit() || index < 0)
            return;
        m_header.terms = m_terms->itemData(index).toString();
        m_termShown = *m_header.terms;
        _updateDueDate();
    });
    auto *dueColumn = new QVBoxLayout;
    m_due = labelledField(translate(QStringLiteral("invoices.due_date")), Icons::CalendarDays, "dueField", card, dueColumn);
    m_due->setReadOnly(true);
    QAction *pickDue = m_due->addAction(Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition);
    pickDue->setToolTip(tr("Pick the due date"));
    connect(pickDue, &QAction::triggered, this, [this] { pickDueDate(); });
    auto *note = plainLabel(translate(QStringLiteral("invoices.optional")), card);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    dueColumn->addWidget(note);
    row->addLayout(termsColumn, 1);
    row->addLayout(dueColumn, 1);
    card->body()->addLayout(row);
    return card;
}

QWidget *NewInvoicePage::buildLinesSection()
{
    m_linesSection = new InvoiceLinesSection(this, m_texts);
    return m_linesSection;
}

void NewInvoicePage::fillTerms()
{
    const QList<DropdownEntry> entries = invoicing::termEntries(m_paymentTerms);
    const QString partnerCode = invoicing::partnerTermCode(m_header.partner);
    // A user's choice stays shown until another partner brings another term.
    if (partnerCode != m_termsShownFor) {
        m_termsShownFor = partnerCode;
        m_termShown = partnerCode;
    }
    const bool changed = entries.size() != m_termEntries.size()
        || !std::equal(entries.begin(), entries.end(), m_termEntries.begin(),
                       [](const DropdownEntry &a, const DropdownEntry &b) { return a.value == b.value && a.text == b.text; });
    if (changed) {
        m_terms->clear();
        for (const DropdownEntry &e : entries)
            m_terms->addItem(e.text, e.value);
        m_termEntries = entries;
    }
    m_terms->setCurrentIndex(m_terms->findData(m_termShown));
}

void NewInvoicePage::render()
{
    if (!m_body)
        return;
    const invoicing::EditorModes m = modes();
    m_title->setText(title());
    m_save->setVisible(m.saveShown);
    m_save->setEnabled(m.saveEnabled);
    for (QToolButton *b : m_outputButtons)
        b->setVisible(m.outputActions && b->property("hasHandler").toBool());
    m_editButton->setVisible(m.outputActions);
    m_body->setCurrentIndex(isLoading() ? 0 : 1);
    m_shareStrip->setVisible(!m_isEditing && !json::str(m_myinvoice, "share_link").isEmpty());
    m_statusCard->setVisible(m.statusCard);
    fillStatusCard();

    m_customer->fill(m_header.partner, m.canEdit);
    setTextKeepingCursor(m_date, m_header.date);
    setTextKeepingCursor(m_reference, m_header.reference);
    setTextKeepingCursor(m_due, m_header.due);
    for (QWidget *w : {static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_reference),
                       static_cast<QWidget *>(m_terms), static_cast<QWidget *>(m_due)})
        w->setEnabled(m.canEdit);
    fillTerms();

    const QString currency = json::str(m_orgSettings.value_or(Json::object()), "currency");
    m_linesSection->sync(m_header.items, m.canEdit, currency);
    m_totals->fill(invoicing::documentTotals(m_header.items), currency);
    if (m_totals->comments()->toPlainText() != m_header.comments)
        m_totals->comments()->setPlainText(m_header.comments);
    m_totals->comments()->setEnabled(m.commentsEnabled);

    const bool advanced = !m_coa.empty() && !m_journals.empty() && m_orgSettings.has_value();
    m_advanced->setVisible(advanced);
    if (advanced) {
        invoicing::AdvancedChoices choices{m_header.account, m_header.journal, m_header.tradeAccount};
        if (m_isEditing)
            invoicing::fillDefaultChoices(choices, m_type, m_coa, m_journals, *m_orgSettings);
        m_header.account = choices.account;
        m_header.journal = choices.journal;
        m_header.tradeAccount = choices.tradeAccount;
        m_advanced->fill(invoicing::advancedLists(m_type, m_coa, m_journals), choices, m.choicesEnabled);
    }

    m_updatingLayer->setVisible(m_isUpdatingLines);
    m_addButton->setVisible(m.addLineButton);
    placeFloating();
}

void NewInvoicePage::collectFields()
{
    m_header.date = m_date->text();
    m_header.reference = m_reference->text();
    m_header.due = m_due->text();
    m_header.comments = m_totals->comments()->toPlainText();
}

void NewInvoicePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloating();
}

void NewInvoicePage::placeFloating()
{
    m_updatingLayer->setGeometry(m_body->geometry());
    m_updatingLayer->raise();
    m_addButton->move(width() - m_addButton->width() - 20, height() - m_addButton->height() - 20);
    m_addButton->raise();
}

void NewInvoicePage::_updateDueDate()
{
    if (m_header.date.isEmpty())
        return;
    const std::optional<QDate> due = invoicing::dueDate(m_header.date, m_paymentTerms, m_header.terms);
    if (!due) {
        MessageBar::showError(this, tr("Error calculating due date"));
        return;
    }
    m_header.due = invoicing::dateText(*due);
    render();
}

QCoro::Task<void> NewInvoicePage::_selectDate()
{
    if (!canEdit())
        co_return;
    QPointer<NewInvoicePage> self(this);
    const std::optional<QDate> picked = co_await pickDate(this, QDate::currentDate(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    m_header.date = invoicing::dateText(*picked);
    render();
    _updateDueDate();
}

QCoro::Task<void> NewInvoicePage::pickDueDate()
{
    if (!canEdit())
        co_return;
    const std::optional<QDate> date = invoicing::readDocumentDate(m_header.date);
    if (!date) {
        MessageBar::showError(this, tr("Error calculating due date"));
        co_return;
    }
    QPointer<NewInvoicePage> self(this);
    const QDate start = date->addDays(invoicing::termDays(m_paymentTerms, m_header.terms));
    // A negative term would start before the first day offered; the picker then starts on it.
    const std::optional<QDate> picked = co_await pickDate(this, std::max(start, *date), *date, QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    m_header.due = invoicing::dateText(*picked);
    render();
}
