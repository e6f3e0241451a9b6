// The partner card of the payment screen, shown when no invoice is given: the kind of partner,
// the partner picked for the payment, and the payment's direction.
#include "screens/accounting/RegisterPaymentScreen.h"

#include "core/accounting/PaymentRules.h"
#include "screens/invoicing/PartnerSelector.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/BottomSheet.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Named rather than anonymous: the folder is compiled as one unit.
namespace registerpartner {
// The id given here is the one onChosen reports and the one showPartner looks the button up by, so
// 0 and 1 must keep the same meaning in all three places.
QRadioButton *choice(QButtonGroup *group, const QString &text, int id, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setAccessibleName(text);
    group->addButton(button, id);
    return button;
}

// Runs `chosen` with the id of the group's button the user checks, by a click or a screen reader's toggle.
void onChosen(QButtonGroup *group, QObject *context, const std::function<void(int id)> &chosen)
{
    // The loop connects the buttons the group holds at this moment, so it has to run after both
    // choices were added. One added later would be drawn but would never reach `chosen`.
    for (QAbstractButton *button : group->buttons())
        onToggled(button, context, [group, button, chosen](bool on) {
            // Switching an exclusive pair toggles two buttons, the old one off and the new one on.
            // Acting on the "on" half alone runs `chosen` once per switch.
            if (on)
                chosen(group->id(button));
        });
}
} // namespace registerpartner
using namespace registerpartner;

// Builds the widgets for both states of the card at once, the select button with the kind choice
// and the tile of a picked partner. Nothing is hidden here: showPartner decides which of them are
// seen, so it has to run before the card is first used.
QWidget *RegisterPaymentScreen::buildPartnerCard()
{
    _partnerCard = cardFrame(this, QStringLiteral("partnerCard"));
    auto *column = new QVBoxLayout(_partnerCard);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(_partnerCard);
    icon->setPixmap(Icons::pixmap(Icons::User, Icons::Style::Solid, 16, Theme::color(Theme::Role::PrimaryText)));
    header->addWidget(icon);
    header->addWidget(plainLabel(QStringLiteral("Partner"), _partnerCard), 1);
    _kindChoice = new QWidget(_partnerCard);
    auto *kinds = new QHBoxLayout(_kindChoice);
    kinds->setContentsMargins(0, 0, 0, 0);
    _kinds = new QButtonGroup(this);
    kinds->addWidget(choice(_kinds, QStringLiteral("Customer"), 0, _kindChoice));
    kinds->addWidget(choice(_kinds, QStringLiteral("Supplier"), 1, _kindChoice));
    // A toggle that arrives here drops the picked partner and opens the picker through chooseKind.
    // That is why showPartner ticks these buttons with setCheckedQuietly instead of a plain
    // setChecked.
    onChosen(_kinds, this, [this](int id) { chooseKind(id == 1 ? QStringLiteral("supplier") : QStringLiteral("customer")); });
    header->addWidget(_kindChoice);
    column->addLayout(header);

    _selectButton = new QPushButton(Icons::icon(Icons::UserPlus), QStringLiteral("Select Partner"), _partnerCard);
    _selectButton->setObjectName(QStringLiteral("selectPartnerButton"));
    _selectButton->setAccessibleName(QStringLiteral("Select Partner"));
    connect(_selectButton, &QPushButton::clicked, this, &RegisterPaymentScreen::_selectPartner);
    column->addWidget(_selectButton);

    _partnerTile = new QWidget(_partnerCard);
    auto *tile = new QHBoxLayout(_partnerTile);
    tile->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    _partnerName = plainLabel(QString(), _partnerTile);
    _partnerName->setObjectName(QStringLiteral("partnerName"));
    _partnerDetails = plainLabel(QString(), _partnerTile);
    _partnerDetails->setObjectName(QStringLiteral("partnerDetails"));
    texts->addWidget(_partnerName);
    texts->addWidget(_partnerDetails);
    tile->addLayout(texts, 1);
    // Both buttons show an icon without text, so the name is set twice: for screen readers and as
    // the tooltip.
    const auto tool = [this](char32_t glyph, const QString &name) {
        auto *button = new QToolButton(_partnerTile);
        button->setIcon(Icons::icon(glyph));
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setAutoRaise(true);
        return button;
    };
    QToolButton *edit = tool(Icons::Pen, QStringLiteral("Change Partner"));
    QToolButton *clear = tool(Icons::Xmark, QStringLiteral("Clear Partner"));
    clear->setObjectName(QStringLiteral("clearPartnerButton"));
    connect(edit, &QToolButton::clicked, this, &RegisterPaymentScreen::_selectPartner);
    connect(clear, &QToolButton::clicked, this, &RegisterPaymentScreen::clearPartner);
    tile->addWidget(edit);
    tile->addWidget(clear);
    column->addWidget(_partnerTile);

    auto *directions = new QHBoxLayout;
    // A second group keeps the direction independent of the kind. In one shared group, ticking
    // Outbound would untick Supplier.
    _directions = new QButtonGroup(this);
    directions->addWidget(choice(_directions, QStringLiteral("Inbound"), 0, _partnerCard));
    directions->addWidget(choice(_directions, QStringLiteral("Outbound"), 1, _partnerCard));
    directions->addStretch(1);
    // A direction picked by hand is written straight to the field, as the button already shows it.
    // It lasts until a kind or partner is chosen or the partner is cleared, since those set the
    // direction again.
    onChosen(_directions, this, [this](int id) { paymentDirection_ = id == 1 ? QStringLiteral("outbound") : QStringLiteral("inbound"); });
    column->addLayout(directions);
    return _partnerCard;
}

// Copies partnerType_, paymentDirection_ and _selectedPartner into the widgets and changes none of
// them, so it can be called after any change of state.
void RegisterPaymentScreen::showPartner()
{
    // With an invoice the constructor builds the invoice card instead, yet _initializeData calls
    // this in both cases.
    if (!_partnerCard)
        return;
    const bool chosen = _selectedPartner.has_value();
    _kindChoice->setVisible(!chosen);
    // Any value other than "supplier" ticks Customer, and below any value other than "outbound"
    // ticks Inbound, so one button of each pair is ticked whatever the fields hold.
    setCheckedQuietly(_kinds->button(partnerType_ == u"supplier" ? 1 : 0), true);
    _selectButton->setVisible(!chosen);
    _partnerTile->setVisible(chosen);
    setCheckedQuietly(_directions->button(paymentDirection_ == u"outbound" ? 1 : 0), true);
    if (!chosen)
        return;
    QString name = json::str(*_selectedPartner, "partnername");
    if (name.isEmpty())
        name = json::str(*_selectedPartner, "display_name");
    _partnerName->setText(name);
    // The type comes first, then email and phone where they are filled. A customer with a phone
    // and no email gets two lines, CUSTOMER and the phone, with no blank line between them.
    QStringList lines{json::str(*_selectedPartner, "partner_type").toUpper()};
    for (const char *key : {"email", "phone"})
        if (const QString value = json::str(*_selectedPartner, key); !value.isEmpty())
            lines << value;
    _partnerDetails->setText(lines.join(u'\n'));
}

// Redraws the whole card, not just the direction. Callers therefore change _selectedPartner and
// partnerType_ first and call this afterwards, so that one redraw shows everything.
void RegisterPaymentScreen::setDirection(const QString &direction)
{
    paymentDirection_ = direction;
    showPartner();
}

// The kind has to be stored before the picker opens, because _selectPartner reads it to choose
// what to list: "supplier" gives an outbound payment and the "invoicein" list. The former partner
// is dropped first, so closing the picker without a choice leaves none selected.
void RegisterPaymentScreen::chooseKind(const QString &kind)
{
    partnerType_ = kind;
    _selectedPartner.reset();
    setDirection(kind == u"supplier" ? QStringLiteral("outbound") : QStringLiteral("inbound"));
    _selectPartner();
}

void RegisterPaymentScreen::clearPartner()
{
    _selectedPartner.reset();
    // The memo was derived from the partner's id by choosePartner, so it goes together with the
    // partner.
    _memo->clear();
    setDirection(QStringLiteral("inbound"));
}

// Takes its own copy of the row because partner_type is written into it. The type worked out by
// partnerTypeOf then drives the tile, the memo and the direction alike.
void RegisterPaymentScreen::choosePartner(Json partner)
{
    partnerType_ = accounting::partnerTypeOf(partner);
    partner["partner_type"] = partnerType_.toStdString();
    _memo->setText(accounting::partnerMemo(partnerType_, json::at(partner, "id")));
    // The move comes after the memo, which still reads the id from `partner`.
    _selectedPartner = std::move(partner);
    setDirection(partnerType_ == u"supplier" ? QStringLiteral("outbound") : QStringLiteral("inbound"));
}

void RegisterPaymentScreen::_selectPartner()
{
    auto *sheet = new BottomSheet(QStringLiteral("partnerPickerSheet"), QStringLiteral("Select Partner"), this);
    QPointer<BottomSheet> guard(sheet);
    // The sheet is held through a QPointer, which turns null if the sheet is deleted before a row
    // is picked. The partner is stored before the sheet is dismissed, while the row the selector
    // passed by reference is still valid.
    auto *selector = new PartnerSelector(
        [this, guard](const Json &row) {
            choosePartner(row);
            if (guard)
                guard->dismiss();
        },
        partnerType_ == u"supplier" ? QStringLiteral("invoicein") : QStringLiteral("invoiceout"), sheet->panel());
    sheet->body()->addWidget(selector, 1);
    // Deletion waits for the event loop, so the sheet outlives the signal it is sending.
    connect(sheet, &BottomSheet::closed, sheet, &QObject::deleteLater);
    sheet->present(selector->searchBox());
}
