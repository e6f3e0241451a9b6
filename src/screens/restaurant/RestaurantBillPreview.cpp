/*
 * Paints a bill as one tall widget and shows it in a scrolling dialog. setPreview() stores the
 * bill, and metrics() derives the heights of header, row and footer from the fonts. sizeHint() and
 * paintEvent() both build on those heights, so a change to the painted layout must be made in
 * metrics() as well. The same content is given as plain text for accessibility.
 */
#include "screens/restaurant/RestaurantBillPreview.h"

#include "screens/partials/Theme.h"

#include <QDialog>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 12;
constexpr int kGap = 8;  // around a divider

QFont sized(const QFont &base, double points, bool bold)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
} // namespace

BillPreviewView::BillPreviewView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("billPreview"));
    setAccessibleName(QStringLiteral("Bill Preview"));
    // The height is fixed to sizeHint(), so the bill keeps its full length and the scroll area
    // scrolls it rather than squeezing it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BillPreviewView::setPreview(pos::BillPreview preview)
{
    m_preview = std::move(preview);
    setAccessibleDescription(text());
    // The number of lines decides the height, so the layout has to ask for the size again;
    // update() alone would repaint at the old size.
    updateGeometry();
    update();
}

// One line per entry with a tab between label and amount. An empty table name or date is left out.
QString BillPreviewView::text() const
{
    QStringList lines{m_preview.organisation};
    for (const QString &line : {m_preview.table, m_preview.date})
        if (!line.isEmpty())
            lines << line;
    for (const pos::DocumentRow &row : m_preview.lines)
        lines << row.label + QLatin1Char('\t') + row.value;
    lines << QStringLiteral("Total:\t") + m_preview.total;
    return lines.join(QLatin1Char('\n'));
}

BillPreviewView::Metrics BillPreviewView::metrics() const
{
    const int title = QFontMetrics(sized(font(), 16, true)).height();
    const int line = QFontMetrics(sized(font(), 12, false)).height();
    const int tableLines = m_preview.table.isEmpty() ? 0 : 2;
    return {kPadding + title + 2 * kGap + tableLines * line + (tableLines ? kGap : 0), line + 4,
            2 * kGap + QFontMetrics(sized(font(), 12, true)).height() + kPadding};
}

QSize BillPreviewView::sizeHint() const
{
    const Metrics m = metrics();
    return {300, m.header + int(m_preview.lines.size()) * m.row + m.footer};
}

void BillPreviewView::changeEvent(QEvent *event)
{
    // The fonts used here are derived from the widget's own, so a new font changes the heights.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void BillPreviewView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const Metrics m = metrics();
    const QRect inside = rect().adjusted(kPadding, 0, -kPadding, 0);
    const QColor ink = Theme::color(Theme::Role::Text);
    const QPen rule(Theme::color(Theme::Role::Border));
    p.setPen(ink);

    int y = kPadding;
    const QFont title = sized(font(), 16, true);
    const int titleHeight = QFontMetrics(title).height();
    p.setFont(title);
    p.drawText(QRect(inside.left(), y, inside.width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(m_preview.organisation, Qt::ElideRight, inside.width()));
    y += titleHeight + kGap;
    p.setPen(rule);
    p.drawLine(inside.left(), y, inside.right(), y);
    p.setPen(ink);
    y += kGap;

    const QFont plain = sized(font(), 12, false);
    const int line = QFontMetrics(plain).height();
    p.setFont(plain);
    // Table and date are painted as a pair, matching the two lines metrics() reserves when there
    // is a table name.
    if (!m_preview.table.isEmpty()) {
        for (const QString &text : {m_preview.table, m_preview.date}) {
            p.drawText(QRect(inside.left(), y, inside.width(), line), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += line;
        }
        y += kGap;
    }

    // Only the rows the exposed area crosses.
    const int first = std::max(0, (event->rect().top() - m.header) / m.row);
    const int last = std::min(int(m_preview.lines.size()) - 1, (event->rect().bottom() - m.header) / m.row);
    const QFontMetrics fm(plain);
    for (int i = first; i <= last; ++i) {
        const pos::DocumentRow &row = m_preview.lines.at(i);
        const QRect box(inside.left(), m.header + i * m.row, inside.width(), m.row);
        const int amountWidth = fm.horizontalAdvance(row.value);
        // The amount is drawn in full and the label gives way. In a 276 wide box with an amount of
        // 40, the label is cut to 228.
        p.drawText(box.adjusted(0, 0, -(amountWidth + kGap), 0), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(row.label, Qt::ElideRight, box.width() - amountWidth - kGap));
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, row.value);
    }

    // Computed from the row count rather than carried on from the loop, which may have painted
    // just some of the rows.
    y = m.header + int(m_preview.lines.size()) * m.row + kGap;
    p.setPen(rule);
    p.drawLine(inside.left(), y, inside.right(), y);
    p.setPen(ink);
    y += kGap;
    const QFont bold = sized(font(), 12, true);
    p.setFont(bold);
    const QRect totalBox(inside.left(), y, inside.width(), QFontMetrics(bold).height());
    p.drawText(totalBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Total:"));
    p.drawText(totalBox, Qt::AlignRight | Qt::AlignVCenter, m_preview.total);
}

void openBillPreviewDialog(QWidget *parent, const pos::BillPreview &preview)
{
    // Opens the dialog over the parent's window and returns at once. The view holds its own copy
    // of the bill, so the caller's need not outlive the call.
    auto *dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("billPreviewDialog"));
    dialog->setWindowTitle(QStringLiteral("Bill Preview"));
    // No caller gets a pointer to the dialog, so it deletes itself when closed, along with its
    // children.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *scroll = new QScrollArea(dialog);
    scroll->setFixedSize(350, 500);
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(QStringLiteral("Bill Preview"));
    auto *view = new BillPreviewView(scroll);
    view->setPreview(preview);
    scroll->setWidget(view);
    layout->addWidget(scroll);
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("close"));
    close->setAccessibleName(close->text());
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
}
