/*
 * Builds the blocks of a document page: the customer card, the totals with comments, the folding
 * advanced settings, and the sheet for picking a partner. The widgets are made once in the
 * constructors, and the fill methods then put data in and can be called again whenever it changes.
 * User actions leave through signals or, for a picked partner, a callback, so these classes do not
 * store the document. CustomerCardWords carries the wording, which lets the same card and sheet
 * serve invoices and quotations.
 */
#include "screens/invoicing/InvoiceSections.h"

#include "api/crm/PartnerRecords.h"
#include "core/invoicing/DocumentTexts.h"
#include "platform/UrlLauncher.h"
#include "screens/invoicing/PartnerSelector.h"
#include "screens/partials/Icons.h"
#include "screens/partials/AccessibleCaption.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kMapGlyph = 0xF279;
constexpr char32_t kWhatsAppGlyph = 0xF232;  // brands style
constexpr char32_t kPhoneGlyph = 0xF095;

// The style rule selects by object name, so it reaches this frame and not the frames inside it.
// The name therefore has to be set before the call and kept afterwards; a frame without one gets
// "sectionCard".
void styleCard(QFrame *card)
{
    card->setObjectName(card->objectName().isEmpty() ? QStringLiteral("sectionCard") : card->objectName());
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                            .arg(card->objectName(), Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
}

QLabel *iconLabel(char32_t glyph, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 18, Theme::color(Theme::Role::PrimaryText)));
    return label;
}

// When canLaunch refuses the link, the click does nothing and shows no message.
void launchLink(const QUrl &url)
{
    if (Urls::instance().canLaunch(url))
        Urls::instance().launch(url);
}

// takeAt hands the item over, so it must be deleted here, while its widget belongs to a parent
// widget and needs its own removal. deleteLater lets a widget finish if one of its own signals led
// to this call. A stretch has no widget and is just deleted. Widgets inside a nested layout would
// not be removed.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}
} // namespace

// Sets the object name first because styleCard builds its selector from it. Content goes into the
// body layout under the header, and the heading takes the spare width beside the icon.
SectionCard::SectionCard(char32_t glyph, const QString &title, const char *name, QWidget *parent) : QFrame(parent)
{
    setObjectName(QLatin1String(name));
    styleCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel(glyph, this));
    auto *heading = plainLabel(title, this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    header->addWidget(heading, 1);
    layout->addLayout(header);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
}

CustomerCardWords CustomerCardWords::invoice(const Translations &texts)
{
    auto t = [&texts](const char *key) { return texts.translateValue(QLatin1String(key)); };
    CustomerCardWords w;
    w.title = t("invoices.partner");
    w.select = t("invoices.select_partner");
    w.change = t("invoices.change_partner");
    w.edit = t("invoices.edit_partner");
    w.newPartner = t("invoices.new_partner");
    w.maps = t("invoices.open_in_maps");
    w.whatsapp = t("invoices.whatsapp");
    w.call = t("invoices.call");
    w.email = t("invoices.email");
    return w;
}

// These texts are fixed English and do not go through the translations.
CustomerCardWords CustomerCardWords::quotation()
{
    CustomerCardWords w;
    w.title = QStringLiteral("Customer");
    w.select = QStringLiteral("Select Customer");
    w.change = QStringLiteral("Change Customer");
    w.edit = QStringLiteral("Edit Partner");
    w.newPartner = QStringLiteral("New Customer");
    w.maps = QStringLiteral("Open in Maps");
    w.whatsapp = QStringLiteral("WhatsApp");
    w.call = QStringLiteral("Call");
    w.email = QStringLiteral("Email");
    // Makes fill treat an empty object as a chosen partner, so the card then offers "Change
    // Customer" rather than "Select Customer".
    w.emptyIsPartner = true;
    return w;
}

InvoiceCustomerSection::InvoiceCustomerSection(const Translations &texts, QWidget *parent)
    : InvoiceCustomerSection(CustomerCardWords::invoice(texts), parent)
{
}

// The base class is initialised first, so words.title is read before words is moved into m_words.
// In the body only m_words may be used, since words has been emptied by then.
InvoiceCustomerSection::InvoiceCustomerSection(CustomerCardWords words, QWidget *parent)
    : SectionCard(Icons::User, words.title, "customerSection", parent), m_words(std::move(words))
{
    m_name = plainLabel(QString(), this);
    m_name->setObjectName(QStringLiteral("partnerName"));
    QFont f = m_name->font();
    f.setBold(true);
    m_name->setFont(f);
    body()->addWidget(m_name);
    m_lines = new QVBoxLayout;
    body()->addLayout(m_lines);
    m_contacts = new QHBoxLayout;
    body()->addLayout(m_contacts);
    m_edit = new QPushButton(Icons::icon(Icons::Pen), m_words.edit, this);
    m_edit->setObjectName(QStringLiteral("editPartnerButton"));
    m_edit->setFlat(true);
    connect(m_edit, &QPushButton::clicked, this, &InvoiceCustomerSection::editRequested);
    // Has no text yet, because the wording depends on whether a partner is set; fill supplies it.
    // fill also decides which of the two buttons shows.
    m_pick = new QPushButton(Icons::icon(Icons::UserPlus), QString(), this);
    m_pick->setObjectName(QStringLiteral("pickPartnerButton"));
    m_pick->setFlat(true);
    connect(m_pick, &QPushButton::clicked, this, &InvoiceCustomerSection::pickRequested);
    for (QPushButton *b : {m_edit, m_pick})
        body()->addWidget(b, 0, Qt::AlignLeft);
}

// Redraws the whole card from the partner and can be called repeatedly, since the old lines and
// contact buttons are cleared first. A value that is not an object, such as null, counts as no
// partner: name, lines and contacts are then absent.
void InvoiceCustomerSection::fill(const Json &partner, bool editable)
{
    // An empty object {} is a partner only when emptyIsPartner is set; null is never one, whatever
    // the flag.
    const bool hasPartner = partner.is_object() && (m_words.emptyIsPartner || !partner.empty());
    QString name;
    // The first non-empty key wins, so display_name is used only when partnername is missing or
    // empty.
    for (const char *key : {"partnername", "display_name"})
        if (name.isEmpty())
            name = json::str(partner, key);
    m_name->setText(name);
    m_name->setVisible(hasPartner);
    clearLayout(m_lines);
    clearLayout(m_contacts);
    if (hasPartner) {
        for (const char *key : {"email", "phone", "mobile"})
            if (const QString value = json::str(partner, key); !value.isEmpty())
                m_lines->addWidget(plainLabel(value, this));
        auto contact = [this](const char *key, char32_t glyph, Icons::Style style, const QString &text, const char *name,
                              const QUrl &url) {
            auto *button = new QToolButton(this);
            button->setObjectName(QLatin1String(name));
            button->setIcon(Icons::icon(glyph, style, Theme::color(Theme::Role::PrimaryText)));
            button->setToolTip(text);
            button->setAccessibleName(text);
            button->setAutoRaise(true);
            // The url is captured by value, because the click comes long after this call and its
            // arguments are gone.
            connect(button, &QToolButton::clicked, this, [url] { launchLink(url); });
            m_contacts->addWidget(button);
            Q_UNUSED(key);
        };
        if (const QString v = json::str(partner, "address"); !v.isEmpty())
            contact("address", kMapGlyph, Icons::Style::Solid, m_words.maps, "mapsButton", crm::links::mapSearch(v));
        // The click-to-chat web link, which opens wherever the messaging service is installed or not.
        if (const QString v = json::str(partner, "mobile"); !v.isEmpty())
            contact("mobile", kWhatsAppGlyph, Icons::Style::Brands, m_words.whatsapp, "whatsappButton",
                    crm::links::messagingWeb(invoicing::dialDigits(v)));
        // The call button depends on "phone" and the chat button on "mobile", so a partner with
        // only a mobile number gets the chat button but no call button. The chat link is built
        // from the result of dialDigits, the call link from the value as stored.
        if (const QString v = json::str(partner, "phone"); !v.isEmpty())
            contact("phone", kPhoneGlyph, Icons::Style::Solid, m_words.call, "callButton", crm::links::phoneCall(v));
        if (const QString v = json::str(partner, "email"); !v.isEmpty())
            contact("email", Icons::Envelope, Icons::Style::Solid, m_words.email, "emailButton", crm::links::mail(v));
        // Keeps the buttons together at the start of the row. The stretch is a layout item too,
        // and clearLayout removes it before the next fill.
        m_contacts->addStretch();
    }
    // The two buttons are never shown together: an editable card offers picking, a read-only one
    // offers editing of its partner, and a read-only card without a partner shows neither.
    m_edit->setVisible(!editable && hasPartner);
    m_pick->setVisible(editable);
    m_pick->setText(hasPartner ? m_words.change : m_words.select);
}

// Builds two cards, the amounts and the comments field. The amounts stay blank until fill runs,
// and fill does not touch the comments.
InvoiceTotalsSection::InvoiceTotalsSection(const QString &commentsTitle, const QString &commentsHint, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("totalsCard"));
    styleCard(card);
    auto *rows = new QFormLayout(card);
    rows->setLabelAlignment(Qt::AlignLeft);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto amount = [card](const char *name) {
        auto *label = plainLabel(QString(), card);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    m_subtotal = amount("subtotalAmount");
    m_tax = amount("taxAmount");
    m_tax->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Info)));
    m_total = amount("totalAmount");
    QFont big = m_total->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    m_total->setFont(big);
    // Each amount is read with its caption ("Total: R 230.00"), not as a bare figure.
    for (auto [caption, value] : {std::pair{tr("Subtotal:"), m_subtotal}, std::pair{tr("Tax:"), m_tax}, std::pair{tr("Total:"), m_total}}) {
        QLabel *title = plainLabel(caption, card);
        readWithCaption(value, title);
        // The divider row is added just before the total, which sets it apart from subtotal and
        // tax.
        if (value == m_total)
            rows->addRow(divider(card));
        rows->addRow(title, value);
    }
    m_flagged = plainLabel(QString(), card);
    m_flagged->setObjectName(QStringLiteral("flaggedLines"));
    m_flagged->setWordWrap(true);
    m_flagged->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Hidden until fill finds flagged lines, so an empty warning takes no attention.
    m_flagged->hide();
    rows->addRow(m_flagged);
    layout->addWidget(card);

    auto *commentsCard = new QFrame(this);
    commentsCard->setObjectName(QStringLiteral("commentsCard"));
    styleCard(commentsCard);
    auto *commentsLayout = new QVBoxLayout(commentsCard);
    auto *label = new QLabel(commentsTitle, commentsCard);
    label->setTextFormat(Qt::PlainText);
    commentsLayout->addWidget(label);
    m_comments = new QPlainTextEdit(commentsCard);
    m_comments->setObjectName(QStringLiteral("commentsField"));
    m_comments->setPlaceholderText(commentsHint);
    m_comments->setAccessibleName(label->text());
    // Tab moves on to the next field instead of being typed, so the keyboard does not get stuck in
    // the text box.
    m_comments->setTabChangesFocus(true);
    // Room for about three lines plus 16 pixels: a line spacing of 17 gives a height of 67.
    m_comments->setFixedHeight(m_comments->fontMetrics().lineSpacing() * 3 + 16);
    label->setBuddy(m_comments);
    commentsLayout->addWidget(m_comments);
    layout->addWidget(commentsCard);
}

// Shows the amounts in the given currency and warns about the lines listed in totals.flaggedLines.
// The total is asked from the Totals object rather than added up here.
void InvoiceTotalsSection::fill(const invoicing::Totals &totals, const QString &currency)
{
    m_subtotal->setText(invoicing::moneyText(totals.subtotal, currency));
    m_tax->setText(invoicing::moneyText(totals.tax, currency));
    m_total->setText(invoicing::moneyText(totals.total(), currency));
    QStringList positions;
    for (int i : totals.flaggedLines)
        positions << QString::number(i + 1);
    m_flagged->setText(tr("Not counted in full, check line %1: its quantity or tax cannot be read.")
                           .arg(positions.join(QStringLiteral(", "))));
    m_flagged->setVisible(!positions.isEmpty());
}

// Builds a toggle and three choice boxes that start folded away. fill has to supply the items;
// until then the boxes are empty.
InvoiceAdvancedSection::InvoiceAdvancedSection(const Translations &texts, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("advancedSection"));
    styleCard(this);
    auto *layout = new QVBoxLayout(this);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("advancedToggle"));
    m_toggle->setText(texts.translateValue(QStringLiteral("invoices.advanced_settings")));
    m_toggle->setAccessibleName(m_toggle->text());
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    layout->addWidget(m_toggle);
    m_fields = new QWidget(this);
    auto *form = new QVBoxLayout(m_fields);
    form->setContentsMargins(0, 0, 0, 0);
    auto field = [this, form](const QString &label, const QString &help, const char *name) {
        auto *title = plainLabel(label, m_fields);
        auto *box = new QComboBox(m_fields);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(label);
        title->setBuddy(box);
        auto *note = plainLabel(help, m_fields);
        note->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        form->addWidget(title);
        form->addWidget(box);
        form->addWidget(note);
        // Whichever box was used, the signal carries all three choices, so a receiver can take
        // them as one set. The m_filling flag keeps changes from being reported while fill is
        // replacing the items.
        connect(box, &QComboBox::activated, this, [this] {
            if (!m_filling)
                emit choicesChanged(current());
        });
        return box;
    };
    m_account = field(tr("Account"), tr("Select posting account"), "accountChoice");
    m_journal = field(tr("Journal"), tr("Select posting journal"), "journalChoice");
    m_trade = field(tr("Trade Account"), tr("Select trade account"), "tradeAccountChoice");
    // Matches the unchecked toggle and its right arrow; toggled fires only on a change, so the
    // folded state has to be set by hand here.
    m_fields->hide();
    layout->addWidget(m_fields);
    connect(m_toggle, &QToolButton::toggled, this, [this](bool open) {
        m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_fields->setVisible(open);
    });
}

// m_choices holds what fill was given and is not updated by the user's choices; those are read
// from the boxes. With a stored account "7" that is not listed the box has index -1 and "7" is
// returned, but once the user picks the entry with value "3" the result is "3".
invoicing::AdvancedChoices InvoiceAdvancedSection::current() const
{
    // A field whose stored id is not among the items keeps that id for the save.
    auto valueOf = [](QComboBox *box, const QString &kept) {
        return box->currentIndex() < 0 ? kept : box->currentData().toString();
    };
    return {valueOf(m_account, m_choices.account), valueOf(m_journal, m_choices.journal),
            valueOf(m_trade, m_choices.tradeAccount)};
}

void InvoiceAdvancedSection::fill(const invoicing::AdvancedLists &lists, const invoicing::AdvancedChoices &choices,
                                  bool enabled)
{
    m_filling = true;
    // Stored so that current() can fall back on these ids when a box cannot show them.
    m_choices = choices;
    auto put = [enabled](QComboBox *box, const QList<DropdownEntry> &entries, const QString &value) {
        box->clear();
        for (const DropdownEntry &e : entries)
            box->addItem(e.text, e.value);
        // Adding the first item to an empty box selects it, so this call is needed even when
        // nothing matches: findData then gives -1, which clears the selection. Without it an
        // unlisted id would silently become the first entry, and current() would return that
        // instead of the kept id.
        box->setCurrentIndex(box->findData(value));
        box->setEnabled(enabled);
    };
    put(m_account, lists.accounts, choices.account);
    put(m_journal, lists.journals, choices.journal);
    put(m_trade, lists.tradeAccounts, choices.tradeAccount);
    m_filling = false;
}

PartnerSheet::PartnerSheet(const Translations &texts, const QString &type, std::function<void(const Json &)> picked,
                           QWidget *page)
    : PartnerSheet(CustomerCardWords::invoice(texts), type, std::move(picked), page)
{
}

// The sheet's title is the "select" wording of the given words. The picked callback is moved into
// the selector, which is its sole holder from then on, while the button for a new partner only
// raises newPartnerRequested and leaves the rest to the receiver.
PartnerSheet::PartnerSheet(const CustomerCardWords &words, const QString &type, std::function<void(const Json &)> picked,
                           QWidget *page)
    : BottomSheet(QStringLiteral("partnerSheet"), words.select, page)
{
    m_newPartner = new QPushButton(Icons::icon(Icons::UserPlus), words.newPartner, panel());
    m_newPartner->setObjectName(QStringLiteral("newPartnerButton"));
    m_newPartner->setFlat(true);
    connect(m_newPartner, &QPushButton::clicked, this, &PartnerSheet::newPartnerRequested);
    titleBar()->addWidget(m_newPartner);
    m_selector = new PartnerSelector(std::move(picked), type, panel());
    body()->addWidget(m_selector, 1);
    // Comes last, once the title bar button and the selector are in place, because the sheet is
    // presented from within its constructor.
    present(m_selector);
}
