/*
 * Sends a restaurant document along up to three roads, each tried only when the one before did not
 * print, and builds the two tabs that start this. `printRestaurantDocument` is a coroutine: it
 * awaits the receipt printers first and falls back to a PDF made by `restaurantPdf`. The page may
 * be destroyed during any wait, so it is held weakly and checked before it is used again. Both
 * tabs keep a ticket source rather than a ticket, calling it for each refresh and each print, and
 * start their printing through `PageTasks`.
 */
#include "screens/restaurant/RestaurantPrinting.h"

#include "core/AppError.h"
#include "core/list/RecordTableModel.h"
#include "core/pos/Notice.h"
#include "core/pos/PosPreferences.h"
#include "platform/DocumentPrinter.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PdfDocumentBuilder.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/restaurant/RestaurantBillPreview.h"
#include "services/NativePrinterService.h"
#include "services/PrinterService.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Which receipt printer took the document. None is what sends `printRestaurantDocument` on to the
// PDF.
enum class Road { None, NetworkPrinter, ChannelPrinter };

// Milliseconds since the Unix epoch, handed over with the ticket when either printer road asks for
// its receipt number.
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

void logLine(const char *what, const std::exception &e)
{
    // Goes to the debug log only; the cashier is not told, because another road may still print
    // the document. `noquote` keeps Qt from wrapping the text in quotation marks.
    qDebug().noquote() << QLatin1String(what) + errorText(e);
}

// The selected network printer. Nothing of the page is touched.
QCoro::Task<bool> printOnNetworkPrinter(pos::RestaurantDocument type, pos::RestaurantTicket ticket)
{
    NativePrinterService &printers = NativePrinterService::instance();
    printers.initialize();
    // With no printer selected the answer is a plain false, not an error, and the channel is tried
    // next.
    if (!printers.selectedPrinter())
        co_return false;
    try {
        const Json record = pos::networkPrintRecord(type, ticket, pos::restaurantReceiptNumber(ticket, nowMs()));
        if (type == pos::RestaurantDocument::Kitchen)
            co_return co_await printers.printKitchenTicket(record);
        co_return co_await printers.printReceipt(record);
    } catch (const std::exception &e) {
        // Caught here rather than in `printOnReceiptPrinters`, whose handler stands around both
        // roads: an exception that reached it from this point would skip the channel printer.
        logLine("Native printing failed: ", e);
    }
    co_return false;
}

// The host's printer channel, when a printer of it has been chosen.
QCoro::Task<bool> printOnChannelPrinter(pos::RestaurantDocument type, pos::RestaurantTicket ticket)
{
    const QString printerId = prefs::selectedPrinterId.get();
    // An empty id means that no channel printer has been chosen, so no job is built and the caller
    // falls through to the PDF.
    if (printerId.isEmpty())
        co_return false;
    const pos::ChannelPrintJob job = pos::channelPrintJob(type, ticket, pos::restaurantReceiptNumber(ticket, nowMs()));
    PrinterService &channel = PrinterService::instance();
    // Both calls take the same parts of the job; only the kind of ticket differs. There is no
    // handler here, so a failure travels to `printOnReceiptPrinters`, which logs it and answers
    // None.
    if (type == pos::RestaurantDocument::Kitchen)
        co_return co_await channel.printKitchenTicket(job.config, job.footer, job.header, job.items, printerId, job.data);
    co_return co_await channel.printReceipt(job.config, job.footer, job.header, job.items, printerId, job.data);
}

// The two receipt-printer roads in turn; the road that printed, or none.
QCoro::Task<Road> printOnReceiptPrinters(pos::RestaurantDocument type, pos::RestaurantTicket ticket)
{
    try {
        // The order is the preference: the channel is asked only after the network printer has
        // answered false, so a document that printed there is not printed twice.
        if (co_await printOnNetworkPrinter(type, ticket))
            co_return Road::NetworkPrinter;
        if (co_await printOnChannelPrinter(type, ticket))
            co_return Road::ChannelPrinter;
    } catch (const std::exception &e) {
        logLine("ESC/POS printing failed: ", e);
    }
    co_return Road::None;
}

// Call this only for a road that printed: every value but NetworkPrinter, None included, gets the
// second wording. The leading space joins the text to the document's name in the notice.
QString printedOn(Road road)
{
    return road == Road::NetworkPrinter ? QStringLiteral(" sent to native printer") : QStringLiteral(" sent to ESC/POS printer");
}

// A row of a card that acts like a button: an icon, a title with a subtitle, and a trailing icon.
ClickableFrame *actionTile(char32_t glyph, Theme::Role colour, const QString &title, const QString &subtitle,
                           char32_t trailing, QWidget *parent)
{
    auto *tile = new ClickableFrame(parent);
    tile->setAccessibleName(title);
    tile->setAccessibleDescription(subtitle);
    tile->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(tile);
    auto *icon = new QLabel(tile);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 22, Theme::color(colour)));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = plainLabel(title, tile);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    texts->addWidget(name);
    QLabel *sub = plainLabel(subtitle, tile);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    texts->addWidget(sub);
    // The texts take all the spare width, which pushes the trailing icon to the far edge and gives
    // the wrapping subtitle its room.
    row->addLayout(texts, 1);
    auto *end = new QLabel(tile);
    end->setPixmap(Icons::pixmap(trailing, Icons::Style::Solid, 16, Theme::color(Theme::Role::MutedText)));
    row->addWidget(end);
    return tile;
}

// Returns the scroll area and hands the layout to fill back through `column`. The layout is
// installed before `setWidget`, because Qt does not show the content if its layout comes later;
// rows may still be added to it afterwards.
QScrollArea *scrollingColumn(QWidget *owner, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    *column = new QVBoxLayout(content);
    scroll->setWidget(content);
    return scroll;
}

// The key both tabs pass to `PageTasks::exclusive` for their print task, each on a `PageTasks` of
// its own.
constexpr int kPrint = 1;

// The kitchen list's rows: the name, "Qty: n" under it, and the "Pending" badge at the right.
void paintKitchenItem(const CardDelegate::Card &c)
{
    QPainter *p = c.painter;
    const QFontMetrics fm(c.font);
    QFont small = c.font;
    // Nine tenths of the row's font, but at least 8 points: 12 becomes 10.8, while 8.5 would give
    // 7.65 and is raised to 8. A font sized in pixels reports -1 here and so also ends at 8.
    small.setPointSizeF(std::max(8.0, c.font.pointSizeF() * 0.9));
    const QFontMetrics sm(small);
    const QString badge = QStringLiteral("Pending");
    // The badge is its text plus 8 pixels at each side and 3 above and below, set against the
    // right edge and centred in height. With the right edge at 300 and a text 50 wide, it starts
    // at 300 - 50 - 16 = 234 and is 66 wide.
    const QRect pill(c.content.right() - sm.horizontalAdvance(badge) - 16, c.content.center().y() - sm.height() / 2 - 3,
                     sm.horizontalAdvance(badge) + 16, sm.height() + 6);
    // The pen, brush, font and antialiasing set for the badge are undone by `restore`, so they do
    // not leak into the text drawn below or into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::color(Theme::Role::WarningSurface));
    // A radius of half the height makes both ends full half circles.
    p->drawRoundedRect(c.place(pill), pill.height() / 2.0, pill.height() / 2.0);
    p->setFont(small);
    // The orange as dark as text on the badge needs.
    p->setPen(Theme::legible(Theme::color(Theme::Role::StatusOrange), Theme::color(Theme::Role::WarningSurface)));
    p->drawText(c.place(pill), Qt::AlignCenter, badge);
    p->restore();

    // Laid out from the left; `c.place` draws each part where the list's direction puts it.
    const QRect text(c.content.left(), c.content.top(), pill.left() - c.content.left() - 8, c.content.height());
    // The name takes the first line and the quantity starts one name line lower. Both use a width
    // that ends 8 pixels before the badge, so a long name cannot run under it.
    QFont medium = c.font;
    medium.setWeight(QFont::Medium);
    rowpaint::text(p, c.place(QRect(text.left(), text.top(), text.width(), fm.height())), json::str(c.row, "name"), medium, c.text);
    rowpaint::text(p, c.place(QRect(text.left(), text.top() + fm.height(), text.width(), sm.height())),
                   QStringLiteral("Qty: ") + rowpaint::isolated(json::str(c.row, "quantity")), small, c.secondaryText);
}

} // namespace

// Lays the document out strictly in call order, top to bottom, as each builder call appends to the
// page. A kitchen ticket is an A4 page of boxed names and amounts; the others use the receipt roll
// and add line details, totals, tip and payments. The content arrives already worded, so nothing
// is calculated here.
QByteArray restaurantPdf(const pos::RestaurantPdfContent &content, const QImage &logo)
{
    using Format = PdfDocumentBuilder::PageFormat;
    const PdfTextStyle centred10{.size = 10, .align = PdfAlign::Centre};
    PdfDocumentBuilder pdf(content.kitchen ? Format::a4(20) : Format::receiptRoll());
    // A null image, which is also the default argument, leaves out both the picture and the gap
    // under it, so the page starts with the organisation.
    if (!logo.isNull())
        pdf.image(logo, 60).gap(6);
    pdf.title(content.organisation, 16);
    for (const QString &line : content.contact)
        pdf.text(line, centred10);
    pdf.gap(8).title(content.title, 14);
    if (!content.table.isEmpty())
        pdf.title(content.table, 12);
    pdf.text(content.printedAt, centred10).divider();
    for (const pos::DocumentLine &line : content.lines) {
        pdf.gap(4);
        if (content.kitchen)
            pdf.boxedItem(line.name, 12, line.amount, 14);
        else
            pdf.item(line.name, line.detail, line.amount, 10);
        pdf.gap(4);
    }
    // Everything to do with money stays off the kitchen ticket, which goes straight from its items
    // to the closing text.
    if (!content.kitchen) {
        pdf.divider();
        for (const pos::DocumentRow &row : content.totals)
            pdf.row(row.label, row.value);
        pdf.divider().row(content.total.label, content.total.value, {.size = 14, .bold = true});
        // An empty label marks a document without a tip, and the row is then left out altogether.
        if (!content.tip.label.isEmpty())
            pdf.row(content.tip.label, content.tip.value);
        // The divider belongs to the payments: drawn outside this check, it would leave a stray
        // rule above the closing text when there are none.
        if (!content.payments.isEmpty()) {
            pdf.divider();
            for (const pos::DocumentRow &row : content.payments)
                pdf.row(row.label, row.value);
        }
    }
    pdf.gap(16).text(content.closing, centred10);
    return pdf.toPdf(content.title);
}

// The ticket is taken by value because the coroutine keeps running after its caller has returned;
// a reference could dangle at the first wait. Exceptions derived from `std::exception` end here,
// as a log line or a failure notice, and do not reach the page.
QCoro::Task<void> printRestaurantDocument(QWidget *page, pos::RestaurantDocument type, pos::RestaurantTicket ticket)
{
    // Becomes null when the page is destroyed. Every use after a wait must go through it and not
    // through `page`, which may by then point at freed memory.
    QPointer<QWidget> origin(page);
    const QString word = pos::documentWord(type);
    Road road = Road::None;
    try {
        road = co_await printOnReceiptPrinters(type, ticket);
    } catch (const std::exception &e) {
        // The road is still None after a failure, so the document goes on to the PDF.
        logLine("Printing error: ", e);
    }
    if (road != Road::None) {
        // A document that has printed needs no page any more; if the page is gone, only the notice
        // is dropped.
        if (origin)
            showPosNotice(origin, pos::Notice::success(pos::documentCapitalised(type) + printedOn(road)));
        co_return;
    }

    // Neither receipt printer took it: the PDF through the print dialog.
    try {
        // Read once, so that the time printed in the document and the one used for the job name
        // are the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        const pos::RestaurantPdfContent content = pos::restaurantPdfContent(type, ticket, now);
        const QImage logo = co_await fetchImage(content.logoAddress);
        // The page may have closed while the logo was loading. It is to be the parent of the print
        // dialog, so the routine stops here without a message.
        if (!origin)
            co_return;
        const QByteArray pdf = restaurantPdf(content, logo);
        co_await DocumentPrinters::instance().printPdf(origin, pdf,
                                                       pos::restaurantPrintJobName(type, ticket, now.toMSecsSinceEpoch()));
        if (origin)
            showPosNotice(origin, pos::Notice::success(pos::documentCapitalised(type) + QStringLiteral(" print dialog opened")));
    } catch (const std::exception &e) {
        if (origin)
            showPosNotice(origin, pos::Notice::failure(QStringLiteral("Failed to generate ") + word + QStringLiteral(": ")
                                                       + errorText(e)));
    }
}

// Builds the tab top down and ends with a first `refresh`, which calls the ticket source at once.
// The source must therefore be callable, and whatever it reads must be ready, before the tab is
// created.
RestaurantBillTab::RestaurantBillTab(RestaurantTicketSource ticket, QWidget *parent)
    : QWidget(parent), m_ticket(std::move(ticket)), m_tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("restaurantBillTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(scrollingColumn(this, &column));

    const posadmin::Section options = posadmin::section(QStringLiteral("Print Options"), this);
    ClickableFrame *printBill = actionTile(Icons::Receipt, Theme::Role::Primary, QStringLiteral("Print Customer Bill"),
                                           QStringLiteral("Detailed bill for customer review"), Icons::Print, options.frame);
    printBill->setObjectName(QStringLiteral("printCustomerBill"));
    connect(printBill, &ClickableFrame::activated, this, &RestaurantBillTab::printBill);
    options.body->addWidget(printBill);
    column->addWidget(options.frame);

    QFrame *previewCard = card(this);
    auto *previewLayout = new QVBoxLayout(previewCard);
    auto *heading = new QHBoxLayout;
    heading->addWidget(posadmin::heading(QStringLiteral("Bill Preview"), previewCard), 1);
    auto *full = new QToolButton(previewCard);
    full->setObjectName(QStringLiteral("fullPreview"));
    full->setIcon(Icons::icon(Icons::Eye));
    full->setToolTip(QStringLiteral("Full Preview"));
    full->setAccessibleName(QStringLiteral("Full Preview"));
    // Hands over the preview the panel is showing, not a new ticket: the dialog has the same rows
    // and the same moment as the last `refresh`, whereas printing reads the ticket again.
    connect(full, &QToolButton::clicked, this, [this] { openBillPreviewDialog(this, m_preview->preview()); });
    heading->addWidget(full);
    previewLayout->addLayout(heading);
    previewLayout->addWidget(divider(previewCard));
    auto *panel = new QScrollArea(previewCard);
    panel->setObjectName(QStringLiteral("billPreviewPanel"));
    // The height is fixed, so a long bill scrolls inside this panel instead of pushing the card
    // longer.
    panel->setFixedHeight(300);
    panel->setWidgetResizable(true);
    panel->setStyleSheet(QStringLiteral("QScrollArea#billPreviewPanel { border: 1px solid %1; border-radius: 8px; }")
                             .arg(Theme::css(Theme::Role::Border)));
    m_preview = new BillPreviewView(panel);
    panel->setWidget(m_preview);
    previewLayout->addWidget(panel);
    column->addWidget(previewCard);
    column->addStretch(1);
    // Comes last because it writes to `m_preview`, which does not exist until the panel is built.
    refresh();
}

void RestaurantBillTab::refresh()
{
    // The preview is replaced whole and stamped with the current time. It does not follow the cart
    // by itself, so call this after the cart, totals or table change.
    m_preview->setPreview(pos::billPreview(m_ticket(), QDateTime::currentDateTime()));
}

void RestaurantBillTab::printBill()
{
    // The ticket is read when the task starts, not when the tab was last refreshed. The lambda is
    // no coroutine itself: it passes its arguments by value to one, so the running task does not
    // depend on the lambda's captures.
    m_tasks->exclusive(kPrint, [this] { return printRestaurantDocument(this, pos::RestaurantDocument::Bill, m_ticket()); },
                       [] {});
}

RestaurantKitchenTab::RestaurantKitchenTab(RestaurantTicketSource ticket, QWidget *parent)
    : QWidget(parent), m_ticket(std::move(ticket)), m_tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("restaurantKitchenTab"));
    auto *column = new QVBoxLayout(this);

    const posadmin::Section orders = posadmin::section(QStringLiteral("Kitchen Orders"), this);
    ClickableFrame *print = actionTile(Icons::List, Theme::Role::StatusOrange, QStringLiteral("Print Kitchen Order"),
                                       QStringLiteral("Send order to kitchen printer"), Icons::Print, orders.frame);
    print->setObjectName(QStringLiteral("printKitchenOrder"));
    connect(print, &ClickableFrame::activated, this, &RestaurantKitchenTab::printKitchenOrder);
    // Cart lines carry no station or category, so there is nothing yet to send per station.
    ClickableFrame *byCategory = actionTile(Icons::TableCells, Theme::Role::StatusPurple, QStringLiteral("Print by Category"),
                                            QStringLiteral("Separate orders for different stations"), Icons::Print,
                                            orders.frame);
    byCategory->setObjectName(QStringLiteral("printByCategory"));
    byCategory->setEnabled(false);
    ClickableFrame *status = actionTile(Icons::Clock, Theme::Role::StatusBlue, QStringLiteral("Order status"),
                                        QStringLiteral("Track kitchen preparation status"), Icons::ChevronRight, orders.frame);
    status->setObjectName(QStringLiteral("orderStatus"));
    connect(status, &ClickableFrame::activated, this, [this] {
        // `open` returns at once, so the box must outlive this handler: it lives on the heap and
        // deletes itself when closed.
        auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Kitchen status"),
                                    QStringLiteral("All items are being prepared in the kitchen."), QMessageBox::Ok, window());
        box->setObjectName(QStringLiteral("kitchenStatus"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    orders.body->addWidget(print);
    orders.body->addWidget(divider(orders.frame));
    orders.body->addWidget(byCategory);
    orders.body->addWidget(divider(orders.frame));
    orders.body->addWidget(status);
    column->addWidget(orders.frame);

    const posadmin::Section items = posadmin::section(QStringLiteral("Kitchen Items"), this);
    // The keys "name" and "quantity" are the ones `paintKitchenItem` and the accessible text read
    // from each row; rename them in all three places together.
    m_items = new RecordTableModel({list::Column::text(QStringLiteral("Item"), "name"),
                                    list::Column::text(QStringLiteral("Qty"), "quantity")},
                                   this);
    // The rows are painted, so a screen reader has no labels to find and gets the same facts as
    // one sentence, such as "Soup, Qty: 2, Pending". Keep it in step with `paintKitchenItem`.
    m_items->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &row = records.rows()[size_t(record)];
        return json::str(row, "name") + QStringLiteral(", Qty: ") + json::str(row, "quantity") + QStringLiteral(", Pending");
    });
    auto *view = new QListView(items.frame);
    view->setObjectName(QStringLiteral("kitchenItems"));
    view->setAccessibleName(QStringLiteral("Kitchen Items"));
    view->setModel(m_items);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view measure one row and use that size for all. This holds because each row has the
    // same two lines; rows of differing heights would be misplaced.
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    const int lineHeight = fontMetrics().height();
    // Two lines of the tab's font, for the name and the quantity that `paintKitchenItem` draws one
    // under the other.
    view->setItemDelegate(new CardDelegate(paintKitchenItem, 2 * lineHeight, view));
    m_list = view;
    items.body->addWidget(view, 1);
    column->addWidget(items.frame, 1);
    refresh();
}

void RestaurantKitchenTab::refresh()
{
    // Replaces the whole list from a fresh ticket; like the bill tab's preview, it shows cart
    // changes only after this call.
    m_items->setRows(pos::kitchenItems(m_ticket()));
}

void RestaurantKitchenTab::printKitchenOrder()
{
    m_tasks->exclusive(kPrint, [this] { return printRestaurantDocument(this, pos::RestaurantDocument::Kitchen, m_ticket()); },
                       [] {});
}
