/*
 * Offers a voucher and a loyalty member at the checkout, each on a card whose buttons change with
 * what is already applied. A button opens a dialog, the accepted text goes to a service through
 * the page's tasks, and the answer is handed to pos::Payments, which may refuse it. No discount is
 * stored here: the payments' changed signal calls refresh, which redraws both cards from them.
 * Refusals, failures and confirmations appear in the page's message bar.
 */
#include "screens/pos/checkout/CheckoutRewards.h"

#include "core/AppError.h"
#include "core/Preferences.h"
#include "core/pos/Discounts.h"
#include "core/pos/Payments.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "services/RewardServices.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kErrorMs = 2000;
constexpr char32_t kGiftGlyph = 0xF06B;
// Keys for the page's exclusive tasks. They differ so that a voucher lookup and a member lookup do
// not count as the same request.
enum Request { VoucherLookup = 100, MemberLookup };

// Empty when the preference is not set. It is read when a lookup runs, so a lookup uses the
// setting as it stands then.
QString orgId() { return Preferences::instance().getString(QStringLiteral("org_id")).value_or(QString()); }

QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

// Plain text matters because these labels show voucher codes and member names from the host: by
// default QLabel guesses the format and would render markup found in them.
QLabel *plainLabel(QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// A card: an icon, a title and a detail line, then its buttons.
QFrame *card(char32_t glyph, QLabel *&title, QLabel *&detail, QWidget *parent)
{
    // The title and detail labels are created here and written into the caller's pointers, while
    // the frame owns them. They take rows 0 and 1 of column 1, so callers add their own content
    // from row 2 down.
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    auto *icon = new QLabel(frame);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 24, Theme::color(Theme::Role::PrimaryText)));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    title = plainLabel(frame, true);
    detail = plainLabel(frame);
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    grid->addWidget(title, 0, 1);
    grid->addWidget(detail, 1, 1);
    grid->setColumnStretch(1, 1);
    return frame;
}
} // namespace

// Asks for one line of text. It accepts whatever was typed, even nothing, so the caller must check
// text() for empty.
CheckoutFieldDialog::CheckoutFieldDialog(const QString &title, const QString &label, const QString &hint,
                                         const QString &confirm, bool capitals, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    auto *layout = new QFormLayout(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setPlaceholderText(hint);
    m_field->setAccessibleName(label);
    if (capitals)
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
            // setText moves the cursor to the end, so its place is kept and put back. Typing "b"
            // inside "AC" gives "AbC" with the cursor at 2, then "ABC" with the cursor still at 2.
            // setText does not emit textEdited, so this handler does not call itself.
            const int at = m_field->cursorPosition();
            m_field->setText(text.toUpper());
            m_field->setCursorPosition(at);
        });
    layout->addRow(label, m_field);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    m_confirm = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    m_confirm->setAccessibleName(confirm);
    // Lets Enter in the field confirm the dialog.
    m_confirm->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// Trimmed, so a field holding just spaces counts as empty for the callers.
QString CheckoutFieldDialog::text() const { return m_field->text().trimmed(); }

// The two figures are read once, when the dialog is built, and do not follow later changes. The
// click handler keeps the payments and page pointers, so both must outlive the dialog.
RedeemPointsDialog::RedeemPointsDialog(pos::Payments *payments, QWidget *page, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Redeem Points"));
    setAccessibleName(windowTitle());
    auto *layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("Available Points: %1").arg(payments->memberPoints()), this));
    layout->addRow(new QLabel(QStringLiteral("Maximum Redeemable: %1").arg(payments->maximumRedeemable()), this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setPlaceholderText(QStringLiteral("Enter points (min 10)"));
    m_field->setAccessibleName(QStringLiteral("Points to Redeem"));
    // A hint for on-screen keyboards; other text can still be typed, which is why the click
    // handler checks the conversion.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addRow(QStringLiteral("Points to Redeem"), m_field);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    // An ActionRole button makes the box emit neither accepted nor rejected, so the click handler
    // alone decides whether a press on it closes the dialog.
    m_redeem = buttons->addButton(QStringLiteral("Redeem"), QDialogButtonBox::ActionRole);
    m_redeem->setAccessibleName(m_redeem->text());
    m_redeem->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_redeem, &QPushButton::clicked, this, [this, payments, page] {
        bool whole = false;
        // Text that is no whole number, such as "12.5" or an empty field, leaves whole false and
        // is passed on as 0, so the payments judge it like any other number.
        const qint64 points = m_field->text().trimmed().toLongLong(&whole);
        if (auto refused = payments->redeemPoints(whole ? points : 0)) {
            // The points that do not fit keep the dialog open for another number.
            MessageBar::show(page, refused->text);
            return;
        }
        // Read after the points were taken, so the discount shown includes them.
        MessageBar::show(page, QStringLiteral("%1 points redeemed for %2 discount")
                                   .arg(points)
                                   .arg(money::formatRand(payments->loyaltyDiscount())));
        accept();
    });
}

// The payments, tasks and page are borrowed. Both cards are built with all their buttons, and
// refresh then picks the ones to show.
CheckoutRewards::CheckoutRewards(pos::Payments *payments, PageTasks *tasks, QWidget *page, QWidget *parent)
    : QWidget(parent), m_payments(payments), m_tasks(tasks), m_page(page)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Discounts & Loyalty"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    QFrame *voucher = card(kGiftGlyph, m_voucherTitle, m_voucherDetail, this);
    auto *voucherRow = new QHBoxLayout;
    m_voucherButton = namedButton(QStringLiteral("Apply Voucher"), QStringLiteral("applyVoucher"), voucher);
    m_removeVoucher = namedButton(QStringLiteral("Remove Voucher"), QStringLiteral("removeVoucher"), voucher);
    voucherRow->addWidget(m_voucherButton);
    voucherRow->addWidget(m_removeVoucher);
    voucherRow->addStretch(1);
    // The cast relies on card() giving its frame a QGridLayout. Row 2 is the first free one, below
    // the title and the detail.
    static_cast<QGridLayout *>(voucher->layout())->addLayout(voucherRow, 2, 1);
    layout->addWidget(voucher);
    connect(m_voucherButton, &QPushButton::clicked, this, &CheckoutRewards::applyVoucher);
    // The handler does not touch the card itself; the redraw comes through refresh when the
    // payments report a change.
    connect(m_removeVoucher, &QPushButton::clicked, this, [this] {
        if (auto refused = m_payments->removeVoucher())
            MessageBar::showError(m_page, refused->text, kErrorMs);
        else
            MessageBar::show(m_page, QStringLiteral("Voucher removed"));
    });

    QFrame *member = card(Icons::UserPlus, m_memberTitle, m_memberDetail, this);
    // Has a row of its own between the detail and the buttons, so hiding it when no points are
    // redeemed leaves the others in place.
    m_redeeming = plainLabel(member);
    m_redeeming->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Success)));
    static_cast<QGridLayout *>(member->layout())->addWidget(m_redeeming, 2, 1);
    auto *memberRow = new QHBoxLayout;
    m_memberButton = namedButton(QStringLiteral("Add Loyalty Member"), QStringLiteral("findMember"), member);
    m_redeemButton = namedButton(QStringLiteral("Redeem Points"), QStringLiteral("redeemPoints"), member);
    m_removeMember = namedButton(QStringLiteral("Remove Member"), QStringLiteral("removeMember"), member);
    memberRow->addWidget(m_memberButton);
    memberRow->addWidget(m_redeemButton);
    memberRow->addWidget(m_removeMember);
    memberRow->addStretch(1);
    static_cast<QGridLayout *>(member->layout())->addLayout(memberRow, 3, 1);
    layout->addWidget(member);
    connect(m_memberButton, &QPushButton::clicked, this, &CheckoutRewards::findMember);
    connect(m_redeemButton, &QPushButton::clicked, this, &CheckoutRewards::redeemPoints);
    connect(m_removeMember, &QPushButton::clicked, this, [this] {
        if (auto refused = m_payments->removeMember())
            MessageBar::showError(m_page, refused->text, kErrorMs);
        else
            MessageBar::show(m_page, QStringLiteral("Loyalty member removed"));
    });

    connect(m_payments, &pos::Payments::changed, this, &CheckoutRewards::refresh);
    // The signal covers later changes only. Without this first call the labels would be empty and
    // the buttons of both states would show together.
    refresh();
}

// Works everything out again from the payments and keeps nothing between calls, so it may run at
// any time and any number of times.
void CheckoutRewards::refresh()
{
    const bool hasVoucher = m_payments->voucher().has_value();
    m_voucherTitle->setText(hasVoucher ? QStringLiteral("Voucher: ") + json::str(*m_payments->voucher(), "code")
                                       : QStringLiteral("Apply Voucher"));
    m_voucherDetail->setText(hasVoucher ? QStringLiteral("Discount: ") + money::formatRand(m_payments->voucherDiscount())
                                        : QStringLiteral("Enter voucher code for discount"));
    // Apply and Remove exclude each other, so a voucher has to be removed before the card offers
    // to apply another.
    m_voucherButton->setVisible(!hasVoucher);
    m_removeVoucher->setVisible(hasVoucher);

    const bool hasMember = m_payments->member().has_value();
    m_memberTitle->setText(hasMember ? json::str(*m_payments->member(), "name") : QStringLiteral("Add Loyalty Member"));
    m_memberDetail->setText(hasMember ? QStringLiteral("%1 points available").arg(m_payments->memberPoints())
                                      : QStringLiteral("Find member to earn/redeem points"));
    // The text is set even while the line is hidden, so it is current whenever the line appears.
    m_redeeming->setVisible(m_payments->pointsRedeemed() > 0);
    m_redeeming->setText(QStringLiteral("Redeeming: %1 pts (%2)")
                             .arg(m_payments->pointsRedeemed())
                             .arg(money::formatRand(m_payments->loyaltyDiscount())));
    // Without a member there is just the button to add one; with a member, redeeming and removing
    // take its place.
    m_memberButton->setVisible(!hasMember);
    m_redeemButton->setVisible(hasMember);
    m_removeMember->setVisible(hasMember);
}

// open() returns at once, so the work continues in the accepted handler and then in voucherFound
// once the lookup has answered.
void CheckoutRewards::applyVoucher()
{
    auto *dialog = new CheckoutFieldDialog(QStringLiteral("Apply Voucher"), QStringLiteral("Voucher Code"),
                                           QStringLiteral("Enter voucher code"), QStringLiteral("Apply"), true, this);
    // The dialog deletes itself after closing. The accepted handler therefore copies the text out,
    // and the lookup holds that copy, not the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString code = dialog->text();
        if (code.isEmpty())
            return;
        // The voucher is checked against the cart total: the discounts come off that.
        m_tasks->exclusive<api::pos::VoucherCheck>(
            VoucherLookup,
            [code, total = m_payments->cartTotal()] { return VoucherService::instance().validateVoucher(code, orgId(), total); },
            [this](api::pos::VoucherCheck check) { voucherFound(check); },
            [this](const std::exception &e) {
                MessageBar::showError(m_page, QStringLiteral("Error applying voucher: ") + errorText(e), kErrorMs);
            });
    });
    dialog->open();
}

// Ends in one message whichever way it goes: no usable voucher, a refusal by the payments, an
// exception while applying it, or success.
void CheckoutRewards::voucherFound(const api::pos::VoucherCheck &check)
{
    const std::optional<Json> &voucher = check.voucher;
    // A JSON null or any other value that is not an object counts as no voucher, so applyVoucher
    // is handed objects only.
    if (!voucher || !voucher->is_object()) {
        // The host's own reason when it gave one ("Voucher expired"), else the till's.
        MessageBar::showError(m_page, !check.message.isEmpty() ? check.message
                                                               : QStringLiteral("Invalid voucher code or voucher cannot be applied"),
                              kErrorMs);
        return;
    }
    // This runs after the lookup has succeeded, so an exception here is caught on the spot and
    // shown with the same wording as a failed lookup.
    try {
        if (auto refused = m_payments->applyVoucher(*voucher)) {
            MessageBar::showError(m_page, refused->text, kErrorMs);
            return;
        }
    } catch (const std::exception &e) {
        MessageBar::showError(m_page, QStringLiteral("Error applying voucher: ") + errorText(e), kErrorMs);
        return;
    }
    // The discount comes from the payments after applying, not from the host's reply.
    MessageBar::show(m_page, QStringLiteral("Voucher applied: %1 discount").arg(money::formatRand(m_payments->voucherDiscount())));
}

// Follows the same path as applyVoucher, but leaves the letters as typed, since the text may be an
// email address.
void CheckoutRewards::findMember()
{
    auto *dialog = new CheckoutFieldDialog(QStringLiteral("Loyalty Member"), QStringLiteral("Email or Phone"),
                                           QStringLiteral("Enter member email or phone"), QStringLiteral("Find Member"),
                                           false, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString identifier = dialog->text();
        if (identifier.isEmpty())
            return;
        m_tasks->exclusive<std::optional<Json>>(
            MemberLookup, [identifier] { return LoyaltyService::instance().getLoyaltyMember(identifier, orgId()); },
            [this](std::optional<Json> member) { memberFound(member); },
            [this](const std::exception &e) {
                MessageBar::showError(m_page, QStringLiteral("Error finding loyalty member: ") + errorText(e), kErrorMs);
            });
    });
    dialog->open();
}

// The order matters: the member is set first, because memberPoints() is then read for both the
// message and the choice to offer redeeming.
void CheckoutRewards::memberFound(const std::optional<Json> &member)
{
    if (!member || !member->is_object()) {
        MessageBar::showError(m_page, QStringLiteral("Loyalty member not found"), kErrorMs);
        return;
    }
    if (auto refused = m_payments->setMember(*member)) {
        MessageBar::showError(m_page, refused->text, kErrorMs);
        return;
    }
    MessageBar::show(m_page, QStringLiteral("Loyalty member found: %1 (%2 points)")
                                 .arg(json::str(*member, "name"))
                                 .arg(m_payments->memberPoints()));
    // More than the minimum opens the redeem dialog unasked; with exactly the minimum the cashier
    // presses the button. redeemPoints still makes its own check, so this call can also end in its
    // error message.
    if (m_payments->memberPoints() > pos::minimumPointsPerRedemption)
        redeemPoints();
}

// Reached from the button and straight from memberFound, so it checks its own conditions and does
// not count on the button being hidden.
void CheckoutRewards::redeemPoints()
{
    if (!m_payments->member())
        return;
    // Compares what can be redeemed on this sale, not the member's balance: a large balance with a
    // maximum below the minimum stops here, before a dialog in which no number would fit.
    if (m_payments->maximumRedeemable() < pos::minimumPointsPerRedemption) {
        // The 10 is written into the text, as in the dialog's placeholder, so both need changing
        // along with the constant.
        MessageBar::showError(m_page, QStringLiteral("Minimum 10 points required to redeem"), kErrorMs);
        return;
    }
    // The dialog redeems the points on the payments itself, so nothing has to be read back from it
    // here.
    auto *dialog = new RedeemPointsDialog(m_payments, m_page, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
