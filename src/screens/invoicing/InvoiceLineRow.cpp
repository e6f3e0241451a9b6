/*
 * Shows one invoice line as read-only labels or editable fields, arranged as a wide row or a
 * narrow column. The constructor creates the widgets once and places none of them; fill() writes
 * the line's values and relayout() arranges them. A width change or a switch of editability builds
 * a new layout around the same widgets, so typed text survives. What relayout() needs from the
 * line is kept on the row itself, in m_unit and in properties of the discount and tax labels,
 * because it also runs without a line at hand. User actions leave only as signals.
 */
#include "screens/invoicing/InvoiceLineRow.h"

#include "core/invoicing/InvoiceTotals.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Fixed column widths, so that quantities, prices and discounts stand under each other from row to
// row. Only the discount width is used in the narrow layout too.
constexpr int kQuantityWidth = 100;
constexpr int kPriceWidth = 120;
constexpr int kDiscountWidth = 90;
constexpr char32_t kChevronUpGlyph = 0xF077;

// The button shows only an icon, so its name serves both as tooltip and as the text a screen
// reader speaks.
QToolButton *lineButton(char32_t glyph, Icons::Style style, const QString &name, const char *objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(Icons::icon(glyph, style));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

// The fallback is the caller's choice because the wording differs by place: the summary falls back
// to "units", the quantity label and caption to "unit".
QString unitOf(const invoicing::InvoiceLine &line, const QString &fallback)
{
    const QString uom = line.uom();
    return uom.isEmpty() ? fallback : uom;
}
} // namespace

// The widgets start as direct children of the row, without a layout. The row is arranged by the
// first fill(), or by a resize that crosses the wide limit.
InvoiceLineRow::InvoiceLineRow(quint64 key, QWidget *parent, inventory::DecimalRule priceRule)
    : QFrame(parent), m_key(key)
{
    setObjectName(QStringLiteral("lineRow"));
    m_divider = divider(this);
    m_name = plainLabel(QString(), this);
    m_name->setObjectName(QStringLiteral("lineName"));
    QFont title = m_name->font();
    title.setBold(true);
    m_name->setFont(title);
    m_name->setWordWrap(true);
    m_summary = plainLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("lineSummary"));
    m_description = plainLabel(QString(), this);
    m_description->setObjectName(QStringLiteral("lineDescription"));
    m_description->setWordWrap(true);
    m_quantityText = plainLabel(QString(), this);
    m_quantityText->setObjectName(QStringLiteral("lineQuantity"));
    m_priceText = plainLabel(QString(), this);
    m_priceText->setObjectName(QStringLiteral("linePrice"));
    for (QLabel *l : {m_summary, m_description})
        l->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    m_subtotal = plainLabel(QString(), this);
    m_subtotal->setObjectName(QStringLiteral("lineSubtotal"));
    m_discount = plainLabel(QString(), this);
    m_discount->setObjectName(QStringLiteral("lineDiscount"));
    m_discount->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    m_tax = plainLabel(QString(), this);
    m_tax->setObjectName(QStringLiteral("lineTax"));

    // The order must match the enumerators of Field, because the loop turns the index straight
    // into a Field and the other methods index the arrays the same way.
    const char *names[4] = {"lineDescriptionField", "lineQuantityField", "linePriceField", "lineDiscountField"};
    for (int i = 0; i < 4; ++i) {
        m_captions[i] = plainLabel(QString(), this);
        QFont small = m_captions[i]->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_captions[i]->setFont(small);
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QLatin1String(names[i]));
        m_captions[i]->setBuddy(m_fields[i]);
        const Field field = Field(i);
        // The rule's own handler runs first: the edit reported is the text it left.
        if (field == Field::Price && priceRule)
            inventory::attachDecimalFormatter(m_fields[i], priceRule);
        // textEdited fires for the user's typing but not for setText(), so fill() can write to a
        // field without marking it as touched. The text is read from the field rather than from
        // the signal's argument, since a price rule may have rewritten it by then.
        connect(m_fields[i], &QLineEdit::textEdited, this, [this, field] {
            m_touched[int(field)] = true;
            emit edited(this, field, m_fields[int(field)]->text());
        });
    }
    m_fields[int(Field::Description)]->setPlaceholderText(tr("Add item details..."));
    // The hint only picks a suitable on-screen keyboard; it does not restrict what can be typed.
    m_fields[int(Field::Quantity)]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Prices take digits and both decimal marks; anything else typed is dropped.
    m_fields[int(Field::Price)]->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_fields[int(Field::Price)]));
    m_fields[int(Field::Price)]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_fields[int(Field::Discount)]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    m_expand = lineButton(Icons::ChevronDown, Icons::Style::Solid, tr("Show details"), "expandLineButton", this);
    connect(m_expand, &QToolButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        relayout();
    });
    // The resend and remove buttons only report the wish together with the row; whoever listens
    // finds the line by key().
    m_resend = lineButton(Icons::Check, Icons::Style::Solid, tr("Update item"), "resendLineButton", this);
    connect(m_resend, &QToolButton::clicked, this, [this] { emit resendRequested(this); });
    m_remove = lineButton(Icons::TrashCan, Icons::Style::Regular, tr("Remove item"), "removeLineButton", this);
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(this); });
}

QLineEdit *InvoiceLineRow::field(Field which) const { return m_fields[int(which)]; }

// Can be called again at any time with newer values. The labels are rewritten on each call, the
// fields only as long as the user has not typed in them.
void InvoiceLineRow::fill(const invoicing::InvoiceLine &line, bool editable, const QString &currency, bool first)
{
    m_divider->setVisible(!first);
    m_name->setText(line.name());
    const QString description = line.description();
    m_description->setText(description);
    const QString quantity = line.quantityText();
    const QString price = line.priceText();
    m_quantityText->setText(quantity + u' ' + unitOf(line, QStringLiteral("unit")));
    m_priceText->setText(currency + u' ' + price);
    // With quantity 2, price 10.0, currency ZAR and no unit of its own, the line reads "2 units @
    // ZAR 10.0".
    m_summary->setText(quantity + u' ' + unitOf(line, QStringLiteral("units")) + QStringLiteral(" @ ") + currency + u' '
                       + price);
    // A subtotal that cannot be worked out is shown as a default Money instead of leaving the
    // label blank.
    m_subtotal->setText(tr("Subtotal: ") + invoicing::moneyText(line.subtotal().value_or(Money()), currency));
    const Money discount = line.discountAmount().value_or(Money());
    const bool showDiscount = discount.isPositive();
    // relayout() has no line to ask, so the visibility and the formatted amount are left on the
    // label for it to read back. It needs the bare amount because the prefix changes with the
    // width.
    m_discount->setProperty("shown", showDiscount);
    m_discount->setProperty("amount", invoicing::moneyText(discount, currency));
    m_discount->setText((m_wide ? tr("Discount: ") : QStringLiteral("-")) + invoicing::moneyText(discount, currency));
    // A tax of zero is still shown as long as there is one, whereas a discount has to be positive
    // to appear.
    m_tax->setProperty("shown", line.taxAmount().has_value());
    m_tax->setText(tr("Tax: ") + invoicing::moneyText(line.taxAmount().value_or(Money()), currency));

    // Same order as Field. A field is written only if its text differs, because setText() moves
    // the cursor to the end even when the text is the same.
    const QString texts[4] = {description, quantity, price, line.discountText()};
    for (int i = 0; i < 4; ++i)
        if (!m_touched[i] && m_fields[i]->text() != texts[i])
            m_fields[i]->setText(texts[i]);
    m_captions[int(Field::Description)]->setText(tr("Description"));
    // Stored because captionQuantity() is also called from relayout(), where the line is not
    // available.
    m_unit = unitOf(line, QStringLiteral("unit"));
    captionQuantity();
    m_captions[int(Field::Price)]->setText(currency.isEmpty() ? tr("Price") : tr("Price") + QStringLiteral(" (") + currency + u')');
    m_captions[int(Field::Discount)]->setText(tr("Disc %"));
    // The quantity is left out because captionQuantity() has already given it a name of its own,
    // which may include the unit.
    for (int i = 0; i < 4; ++i)
        if (i != int(Field::Quantity))
            m_fields[i]->setAccessibleName(m_captions[i]->text());

    // Changing between editable and read-only swaps labels for fields, which takes a new layout.
    // The first fill lays out in any case, unless a resize has done so already.
    const bool changed = editable != m_editable;
    m_editable = editable;
    if (changed || !m_laidOut)
        relayout();
    else {
        m_discount->setVisible(showDiscount);
        m_tax->setVisible(m_tax->property("shown").toBool());
    }
}

// Runs on each fill and each relayout, since the texts depend on the line's unit as well as on the
// width.
void InvoiceLineRow::captionQuantity()
{
    QLineEdit *quantity = m_fields[int(Field::Quantity)];
    if (!m_quotationWords) {
        m_captions[int(Field::Quantity)]->setText(tr("Qty") + QStringLiteral(" (") + m_unit + u')');
        quantity->setAccessibleName(m_captions[int(Field::Quantity)]->text());
        return;
    }
    m_captions[int(Field::Quantity)]->setText(m_wide ? tr("Qty") : tr("Quantity"));
    // The unit is drawn as a picture below, which a screen reader cannot read, so the accessible
    // name carries it as text.
    quantity->setAccessibleName(m_captions[int(Field::Quantity)]->text() + u' ' + m_unit);
    // The unit stands after the value, inside the field.
    const QFontMetrics metrics(quantity->font());
    // The pixmap is sized in physical pixels and then told its ratio, so drawing goes on in
    // logical units and stays sharp. A unit 20 wide and 16 high at ratio 2 gives 24 by 16 logical,
    // 48 by 32 physical.
    QPixmap suffix(QSize(metrics.horizontalAdvance(m_unit) + 4, metrics.height()) * devicePixelRatioF());
    suffix.setDevicePixelRatio(devicePixelRatioF());
    suffix.fill(Qt::transparent);
    QPainter painter(&suffix);
    painter.setFont(quantity->font());
    painter.setPen(Theme::color(Theme::Role::MutedText));
    painter.drawText(QRect(QPoint(0, 0), suffix.deviceIndependentSize().toSize()), Qt::AlignCenter, m_unit);
    // Drawing has to be finished before the pixmap is copied into the icon.
    painter.end();
    decorateField(quantity, QIcon(suffix), QLineEdit::TrailingPosition);
}

void InvoiceLineRow::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Only crossing the limit matters: going from 900 to 750 changes nothing, going from 701 to
    // 700 turns the row narrow. If the limit is crossed repeatedly before the queued calls run,
    // each of them lays out for the latest m_wide.
    const bool wide = event->size().width() >= wideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        // Laying out again from inside a resize is safe only once the event is over.
        QMetaObject::invokeMethod(this, &InvoiceLineRow::relayout, Qt::QueuedConnection);
    }
}

QWidget *InvoiceLineRow::captioned(QLabel *caption, QWidget *field)
{
    // The caption and its field travel together between the two layouts.
    QWidget *box = field->parentWidget() != this ? field->parentWidget() : nullptr;
    // A field whose parent is still the row has no box yet. After the first call the box is the
    // field's parent, so later calls find it there and create nothing.
    if (!box) {
        box = new QWidget(this);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        caption->setParent(box);
        field->setParent(box);
        column->addWidget(caption);
        column->addWidget(field);
    }
    return box;
}

// Rebuilds the arrangement from m_wide, m_editable, m_expanded and the label properties. The
// widgets themselves are kept, and with them their text.
void InvoiceLineRow::relayout()
{
    m_laidOut = true;
    captionQuantity();
    QWidget *boxes[4];
    for (int i = 0; i < 4; ++i)
        boxes[i] = captioned(m_captions[i], m_fields[i]);
    // Every part starts hidden; the layout below shows what it places.
    const QList<QWidget *> parts = {m_name, m_summary, m_description, m_quantityText, m_priceText, m_subtotal, m_discount,
                                    m_tax, boxes[0], boxes[1], boxes[2], boxes[3], m_expand, m_resend, m_remove};
    // A widget can have only one layout, so the old one must go before the new one is installed.
    // Deleting it takes the nested layouts along but leaves the widgets, which belong to the row
    // or to their boxes.
    delete layout();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    outer->addWidget(m_divider);
    QList<QWidget *> placed;
    // Parts must be added through this helper: one added directly would be missing from the placed
    // list and be hidden at the end.
    auto put = [&placed](QBoxLayout *into, QWidget *w, int stretch = 0, Qt::Alignment align = {}) {
        into->addWidget(w, stretch, align);
        placed << w;
    };
    const bool showDiscount = m_discount->property("shown").toBool();
    // The wide row names the discount; the narrow one shows it as an amount taken off.
    m_discount->setText((m_wide ? tr("Discount: ") : QStringLiteral("-")) + m_discount->property("amount").toString());
    const bool showTax = m_tax->property("shown").toBool();
    if (m_wide) {
        auto *row = new QHBoxLayout;
        put(row, m_name, 2);
        put(row, m_editable ? boxes[0] : m_description, 3);
        put(row, m_editable ? boxes[1] : m_quantityText);
        (m_editable ? boxes[1] : m_quantityText)->setFixedWidth(kQuantityWidth);
        put(row, m_editable ? boxes[2] : m_priceText);
        (m_editable ? boxes[2] : m_priceText)->setFixedWidth(kPriceWidth);
        if (m_editable) {
            put(row, boxes[3]);
            boxes[3]->setFixedWidth(kDiscountWidth);
        }
        auto *figures = new QVBoxLayout;
        for (QLabel *l : {m_subtotal, m_discount, m_tax})
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        put(figures, m_subtotal);
        if (showDiscount)
            put(figures, m_discount);
        if (showTax)
            put(figures, m_tax);
        row->addLayout(figures, 1);
        if (m_editable) {
            put(row, m_resend);
            put(row, m_remove);
        }
        outer->addLayout(row);
    } else {
        // setFixedWidth() in the wide branch set both the minimum and the maximum. Without this
        // reset the quantity would stay 100 pixels wide in the narrow column.
        for (QWidget *w : {static_cast<QWidget *>(m_quantityText), static_cast<QWidget *>(m_priceText), boxes[1], boxes[2], boxes[3]})
            w->setMinimumWidth(0), w->setMaximumWidth(QWIDGETSIZE_MAX);
        auto *top = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        put(texts, m_name);
        put(texts, m_summary);
        // An editable row shows its description in the field of the expanded part instead.
        if (!m_editable && !m_description->text().isEmpty())
            put(texts, m_description);
        top->addLayout(texts, 1);
        if (m_editable) {
            // The arrow points up while the details are open and down while they are closed.
            m_expand->setIcon(Icons::icon(m_expanded ? kChevronUpGlyph : Icons::ChevronDown));
            put(top, m_expand, 0, Qt::AlignTop);
            put(top, m_resend, 0, Qt::AlignTop);
            put(top, m_remove, 0, Qt::AlignTop);
        }
        outer->addLayout(top);
        auto *figures = new QHBoxLayout;
        // Undoes the right alignment that the wide layout gave the label.
        m_subtotal->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        put(figures, m_subtotal, 1);
        if (showDiscount)
            put(figures, m_discount, 1);
        if (showTax)
            put(figures, m_tax, 1);
        outer->addLayout(figures);
        // While collapsed, the boxes are not placed and end up hidden, but their fields keep what
        // was typed.
        if (m_editable && m_expanded) {
            put(outer, boxes[0]);
            auto *fields = new QHBoxLayout;
            put(fields, boxes[1], 1);
            put(fields, boxes[2], 1);
            put(fields, boxes[3]);
            boxes[3]->setFixedWidth(kDiscountWidth);
            outer->addLayout(fields);
        }
    }
    // The divider is not among the parts, because fill() decides its visibility by whether the
    // line is the first.
    for (QWidget *w : parts)
        w->setVisible(placed.contains(w));
}
