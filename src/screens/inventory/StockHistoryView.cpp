/*
 * Shows stock moves as a scrolling list of cards under four summary figures, and one move in full
 * in a dialog. Rows and summary come in through showMoves, the search, status and sort through
 * setQuery; both end by choosing between the list and a message for an empty result. Filtering and
 * sorting happen inside the model, through a function that arrangeBy installs, so the rows need
 * not be handed over again when the query changes. Activating a card emits the row's JSON, and
 * activating a product in the dialog emits a map for the product editor. Cards and dialog take
 * status colours from the same function.
 */
#include "screens/inventory/StockHistoryView.h"
#include "core/inventory/StockCounts.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/list/RowPainting.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The switch has no default label, so a compiler that checks enum switches can point out a tone
// added later; Other, or a value outside the enum, falls through to blue-grey.
QColor moveToneColor(inventory::StatusTone tone)
{
    using T = inventory::StatusTone;
    using R = Theme::Role;
    switch (tone) {
    case T::Draft: return Theme::color(R::StatusGrey);
    case T::Pending: return Theme::color(R::StatusOrange);
    case T::Completed: return Theme::color(R::StatusGreen);
    case T::Cancelled: return Theme::color(R::StatusRed);
    case T::Partial: return Theme::color(R::StatusPurple);
    case T::Other: break;
    }
    return Theme::color(R::StatusBlueGrey);
}

// Paints from the top down, one text line at a time. The vertical steps here must add up to what
// moveCardHeight returns for the same row, or the last lines are cut off or leave a gap.
void paintMoveCard(const CardDelegate::Card &c)
{
    QPainter *p = c.painter;
    const QFontMetrics fm(c.font);
    const int line = fm.height() + 6;
    const QRect r = c.content;
    const QString status = json::str(c.row, "status");
    const QColor tone = moveToneColor(inventory::statusTone(status));
    // The header row is laid out from the right: each chip call returns the edge where the next
    // one goes, 6 pixels further on, and the title gets what is left, less 8 pixels. The chips
    // must therefore be drawn before the title.
    int chips = rowpaint::toneChip(p, c.place, r.right(), r.top(), inventory::statusChipText(json::at(c.row, "status")), tone);
    chips = rowpaint::toneChip(p, c.place, chips - 6, r.top(), inventory::linesChipText(c.row), Theme::color(Theme::Role::StatusBlue));
    QFont bold = c.font;
    bold.setBold(true);
    rowpaint::text(p, c.place(QRect(r.left(), r.top(), chips - r.left() - 8, line)), inventory::moveTitle(c.row), bold, c.text);
    int y = r.top() + line;
    rowpaint::text(p, QRect(r.left(), y, r.width(), line), inventory::moveDateText(c.row), c.font, c.secondaryText);
    y += line;
    // A move without lines ends after title and date, with no divider, which is why moveCardHeight
    // adds its 6 pixels for a non-empty preview alone.
    const QStringList preview = inventory::linePreview(c.row);
    if (preview.isEmpty())
        return;
    p->setPen(Theme::color(Theme::Role::Border));
    p->drawLine(r.left(), y + 2, r.right(), y + 2);
    y += 6;
    for (const QString &text : preview) {
        rowpaint::text(p, QRect(r.left(), y, r.width(), line), text, c.font, c.text);
        y += line;
    }
    const QString more = inventory::moreItemsText(c.row);
    if (!more.isEmpty()) {
        QFont italic = c.font;
        italic.setItalic(true);
        rowpaint::text(p, QRect(r.left(), y, r.width(), line), more, italic, c.secondaryText);
    }
}

// Every row is sized when the list is laid out: from the number of the move's lines alone (the
// card previews two and says how many more), without making their texts.
int moveCardHeight(const Json &row, int lineHeight)
{
    const qsizetype count = inventory::moveLineCount(row);
    const qsizetype preview = std::min<qsizetype>(2, count);
    const int lines = 2 + int(preview) + (count > 2 ? 1 : 0);
    return lines * lineHeight + (preview ? 6 : 0);
}
} // namespace

// Builds the figures, then a stack whose page 0 is the empty message and page 1 the list;
// showState relies on that order. Until showMoves or setQuery is called, page 0 shows with no
// text.
StockHistoryView::StockHistoryView(QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    QFrame *summary = card(this);
    auto *figures = new QHBoxLayout(summary);
    // The order of these boxes must match the keys in showMoves, since both index m_figures by
    // position.
    const struct {
        const char *name;
        QString caption;
        Theme::Role role;
    } boxes[] = {{"totalMoves", tr("Total"), Theme::Role::StatusBlue},
                 {"pendingMoves", tr("Pending"), Theme::Role::StatusOrange},
                 {"completedMoves", tr("Completed"), Theme::Role::StatusGreen},
                 {"partialMoves", tr("Partial"), Theme::Role::StatusPurple}};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QVBoxLayout;
        m_figures[i] = plainLabel(QStringLiteral("0"), summary);
        m_figures[i]->setObjectName(QLatin1String(boxes[i].name));
        QFont f = m_figures[i]->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        m_figures[i]->setFont(f);
        m_figures[i]->setAlignment(Qt::AlignCenter);
        // The figure in its colour, as dark (or light) as text on the card needs.
        m_figures[i]->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::legible(Theme::color(boxes[i].role), Theme::color(Theme::Role::Card)))));
        QLabel *caption = plainLabel(boxes[i].caption, summary);
        caption->setAlignment(Qt::AlignCenter);
        box->addWidget(m_figures[i]);
        box->addWidget(caption);
        figures->addLayout(box);
    }
    l->addWidget(summary);

    m_state = new QStackedWidget(this);
    auto *empty = new QWidget(m_state);
    auto *emptyLayout = new QVBoxLayout(empty);
    QLabel *icon = plainLabel(QString(), empty);
    icon->setPixmap(Icons::pixmap(Icons::BoxesStacked, Icons::Style::Solid, 48, Theme::color(Theme::Role::MutedText)));
    m_empty = plainLabel(QString(), empty);
    m_empty->setObjectName(QStringLiteral("noMoves"));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(icon, 0, Qt::AlignCenter);
    emptyLayout->addWidget(m_empty, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_state->addWidget(empty);

    list::Column title = list::Column::text(tr("Move"), "id");
    title.display = [](const Json &row) { return inventory::moveTitle(row); };
    m_model = new RecordTableModel({title}, this);
    m_model->setPageSize(0);
    // Needs the model to exist already; it installs the default arrangement and sets m_filtered
    // before anything reads it.
    arrangeBy(inventory::MoveQuery{});
    m_list = new QListView(m_state);
    m_list->setObjectName(QStringLiteral("movesList"));
    m_list->setAccessibleName(tr("Stock moves"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    // Card heights depend on the number of lines in a move; with uniform sizes the view would give
    // every card the height of the first.
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Must stay the same formula as the line height in paintMoveCard. It is worked out once here,
    // and the height function keeps that value.
    const int lineHeight = QFontMetrics(font()).height() + 6;
    auto *delegate = new CardDelegate(paintMoveCard, 2 * lineHeight, m_list);
    delegate->setHeightFunction([lineHeight](const Json &row, int) { return moveCardHeight(row, lineHeight); });
    m_list->setItemDelegate(delegate);
    onRowActivated(m_list, [this](const QModelIndex &index) { emit moveActivated(m_model->rowAt(index.row())); });
    m_state->addWidget(m_list);
    l->addWidget(m_state, 1);
}

// The figures come from the summary and not from the rows, so searching or filtering leaves them
// unchanged. The rows go in before showState, which counts what the model then shows.
void StockHistoryView::showMoves(list::Rows moves, const Json &summary)
{
    const char *keys[] = {"total_moves", "pending", "completed", "partial"};
    for (int i = 0; i < 4; ++i)
        m_figures[i]->setText(inventory::summaryFigure(summary, keys[i]));
    m_model->setRows(std::move(moves));
    showState();
}

void StockHistoryView::setQuery(const inventory::MoveQuery &query)
{
    arrangeBy(query);
    showState();
}

// Records whether a search or status narrows the list, which decides the wording of the empty
// message; a sort alone does not count.
void StockHistoryView::arrangeBy(const inventory::MoveQuery &query)
{
    m_filtered = !query.search.isEmpty() || query.status.has_value();
    // Starts from the model's present query so that its other settings survive. The lambda holds
    // its own copy of the query because the model runs it after this call has returned.
    list::ListQuery arranged = m_model->query();
    arranged.arrange = [query](const list::RecordSet &records, std::vector<int> &rows) {
        inventory::arrangeMoves(records.rows(), query, rows);
    };
    m_model->setQuery(std::move(arranged));
}

// Has to run after each change of rows or query, as it looks at the row count left after
// filtering.
void StockHistoryView::showState()
{
    m_empty->setText(m_filtered ? tr("No matching stock moves found") : tr("No stock moves found"));
    m_state->setCurrentIndex(m_model->rowCount() == 0 ? 0 : 1);
}

// Goes by the current page, so a message left over from an earlier empty result is not returned
// while the list is showing.
QString StockHistoryView::emptyText() const { return m_state->currentIndex() == 0 ? m_empty->text() : QString(); }

// Builds everything once from the given move: heading, detail rows, then a table of lines, or a
// short text in its place when there are none, in which case no table is created.
MoveDetailsDialog::MoveDetailsDialog(const Json &move, QWidget *parent) : QDialog(parent)
{
    const QString title = tr("Move Details #") + json::str(move, "id");
    setWindowTitle(title);
    resize(720, 520);
    auto *l = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *c = new QVBoxLayout(content);
    QLabel *heading = plainLabel(title, content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    c->addWidget(heading);
    auto *form = new QFormLayout;
    for (const inventory::DetailRow &row : inventory::moveDetailRows(move)) {
        QLabel *label = plainLabel(row.label + QStringLiteral(": "), content);
        label->setFont(bold);
        QLabel *value = plainLabel(row.value, content);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
    }
    c->addLayout(form);
    QLabel *linesHeading = plainLabel(tr("Move Lines"), content);
    linesHeading->setFont(bold);
    c->addWidget(linesHeading);
    const QList<inventory::MoveLineCells> cells = inventory::moveLineCells(move);
    if (cells.isEmpty()) {
        c->addWidget(plainLabel(tr("No lines found"), content));
    } else {
        // Row i of the table is filled from cells and looked up again in lines, so the two lists
        // must keep the same order.
        const QList<Json> lines = inventory::moveLines(move);
        m_lines = new QTableWidget(int(cells.size()), 7, content);
        m_lines->setObjectName(QStringLiteral("moveLines"));
        m_lines->setAccessibleName(tr("Move Lines"));
        m_lines->setHorizontalHeaderLabels({tr("Product"), tr("SKU/UOM"), tr("Quantity"), tr("Origin"), tr("Destination"),
                                            tr("Status"), tr("Created")});
        m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_lines->verticalHeader()->hide();
        for (int i = 0; i < cells.size(); ++i) {
            const inventory::MoveLineCells &cell = cells.at(i);
            // Texts follow the order of the header labels. SKU with unit, and initial with moved
            // quantity, share a cell on two text lines, so the rows are resized to their contents
            // below.
            const QString texts[] = {cell.product, cell.sku + QLatin1Char('\n') + cell.uom, cell.initial + QLatin1Char('\n') + cell.moved,
                                     cell.origin, cell.destination, cell.status, cell.created};
            for (int col = 0; col < 7; ++col)
                m_lines->setItem(i, col, new QTableWidgetItem(texts[col]));
            // An item exists from setItem onwards, so colours and tooltip can be set at this point
            // and not before the column loop.
            m_lines->item(i, 0)->setForeground(Theme::color(Theme::Role::Link));
            m_lines->item(i, 0)->setToolTip(tr("Open the product"));
            const QString status = json::str(lines.at(i), "status");
            // The status in its colour, made dark (or light) enough to read on the table.
            m_lines->item(i, 5)->setForeground(
                Theme::legible(moveToneColor(inventory::statusTone(status)), m_lines->palette().color(QPalette::Base)));
        }
        m_lines->resizeColumnsToContents();
        m_lines->resizeRowsToContents();
        // Captures the lines by value because activation comes long after the constructor has
        // ended. Activating a column other than the product does nothing.
        auto openProduct = [this, lines](int row, int column) {
            if (column == 0 && row >= 0 && row < lines.size())
                emit productChosen(inventory::editorProductMap(json::at(lines.at(row), "product")));
        };
        onRowActivated(m_lines, [openProduct](const QModelIndex &index) { openProduct(index.row(), index.column()); });
        c->addWidget(m_lines);
    }
    c->addStretch(1);
    scroll->setWidget(content);
    l->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox(this);
    // The reject role makes the button box emit rejected, which the connection below turns into
    // closing the dialog.
    QPushButton *close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
}
