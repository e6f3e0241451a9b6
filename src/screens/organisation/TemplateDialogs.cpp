/*
 * Shows the choice dialogs for document layouts and for formats, and hands the user's pick back
 * without storing it. The layouts sit as JSON rows in a table model inside a list view; a delegate
 * passes painting back to the view, and one function divides each cell into parts for painting,
 * clicks and tooltips alike. Clicks, keys, the context menu and accessible actions end in the same
 * two signals or in the picture viewer. Both dialog functions return a dialog that is not open yet
 * and deletes itself on closing, so a caller connects what it needs before opening it.
 */
#include "screens/organisation/TemplateDialogs.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/list/AccessibleRows.h"
#include "screens/partials/PictureViewer.h"

#include "core/list/RecordTableModel.h"
#include "screens/organisation/OrganisationChrome.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using api::organisation::DocumentTemplate;
using api::organisation::FormatChoice;

namespace {
// The grid step includes this gap and the card's size hint leaves it out again, so both sides must
// use the same constant.
constexpr int kCardSpacing = 8;

// The counterpart of templateAt(), which reads the same four keys back. A field added to one must
// be added to the other, or it is lost on the way through the model.
Json templateRow(const DocumentTemplate &t)
{
    Json row = Json::object();
    row["name"] = t.name.toStdString();
    row["url"] = t.url.toStdString();
    row["type"] = t.type.toStdString();
    row["pdf"] = t.pdf.toStdString();
    return row;
}

// A dialog as large as its content allows inside the window: 95 % of its width, 90 % of its height.
void fitToWindow(QDialog *dialog, QWidget *parent, QSize wanted)
{
    // Without a parent the wanted size stands in for the window, so the shares still apply: 1000
    // by 800 becomes 950 by 720.
    const QSize window = parent && parent->window() ? parent->window()->size() : wanted;
    // In a window of 1000 by 700, a wanted 1000 by 800 becomes 950 by 630; a wanted size below
    // both limits is kept.
    dialog->resize(qMin(wanted.width(), int(window.width() * 0.95)), qMin(wanted.height(), int(window.height() * 0.9)));
}
} // namespace

// Leaves the drawing to the view, which holds the pictures, the current name and the narrow or
// wide state that a card depends on. The view befriends this class because paintCard() is private.
class TemplateCardDelegate : public QStyledItemDelegate {
public:
    explicit TemplateCardDelegate(TemplateCards *view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_view->paintCard(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // With a grid step of 324 by 429 the card is 316 by 421, which leaves 8 pixels to the next
        // card each way.
        return m_view->gridSize() - QSize(kCardSpacing, kCardSpacing);
    }

private:
    TemplateCards *m_view;
};

TemplateCards::TemplateCards(const QString &currentName, QWidget *parent) : QListView(parent), m_currentName(currentName)
{
    m_model = new RecordTableModel({list::Column{QStringLiteral("Name"), "name"}}, this);
    m_model->setPageSize(0);
    setModel(m_model);
    m_pictures = new PictureCache(QSize(400, 400), this);
    // A card painted before its picture has arrived leaves the box empty, so the whole viewport is
    // painted again when one comes in.
    connect(m_pictures, &PictureCache::arrived, viewport(), qOverload<>(&QWidget::update));
    setViewMode(QListView::IconMode);
    // Icon mode lets the user drag items about by default; Static keeps the cards in the grid.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing stays selected: the keys work on the current index, which paintCard() marks with the
    // focus ring.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new TemplateCardDelegate(this));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // The same cell and narrow flag as in paintCard(), so the areas that react are the ones
        // drawn.
        const Parts parts = partsOf(visualRect(index), isNarrow());
        const DocumentTemplate t = templateAt(index.row());
        // m_pressedAt was stored by viewportEvent() just before this signal. A click on the name,
        // the type or the space between the parts matches none of the three areas and does
        // nothing.
        if (parts.select.contains(m_pressedAt))
            emit selectRequested(t.type.toLower(), t.name);
        else if (parts.pdf.contains(m_pressedAt))
            emit previewRequested(t.pdf);
        else if (parts.picture.contains(m_pressedAt))
            viewPicture(index.row());
    });
    // A screen reader's press selects the template, as Enter does; the card's other buttons are its further actions.
    RowActions actions;
    actions.press = [this](const QModelIndex &index) {
        const DocumentTemplate t = templateAt(index.row());
        emit selectRequested(t.type.toLower(), t.name);
    };
    actions.names = [](const QModelIndex &) { return QStringList{QStringLiteral("Preview PDF"), QStringLiteral("View Picture")}; };
    // Tells the actions apart by their text, and whatever is not "Preview PDF" opens the picture.
    // A new entry in the names above therefore needs its own branch here.
    actions.act = [this](const QModelIndex &index, const QString &name) {
        if (name == QLatin1String("Preview PDF"))
            emit previewRequested(templateAt(index.row()).pdf);
        else
            viewPicture(index.row());
    };
    pressableRows(this, std::move(actions));
}

PictureViewer *TemplateCards::viewPicture(int row)
{
    const DocumentTemplate t = templateAt(row);
    return PictureViewer::openOn(m_pictures->picture(t.url), t.name, this);
}

void TemplateCards::setTemplates(const QList<DocumentTemplate> &templates)
{
    std::vector<Json> rows;
    for (const DocumentTemplate &t : templates)
        rows.push_back(templateRow(t));
    // Replaces the rows as a whole, so a second call does not add to the first list.
    m_model->setRows(std::move(rows));
    updateGrid();
}

int TemplateCards::count() const { return m_model->rowCount(); }

DocumentTemplate TemplateCards::templateAt(int row) const
{
    const Json &r = m_model->rowAt(row);
    // The braces fill the struct by position, so this order has to follow the order in which
    // DocumentTemplate declares its fields.
    return {json::str(r, "name"), json::str(r, "url"), json::str(r, "type"), json::str(r, "pdf")};
}

bool TemplateCards::isNarrow() const
{
    // The width of the window the dialog opened over, not of the dialog itself.
    const QWidget *dialog = window();
    const QWidget *below = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    // Exactly 600 counts as wide. The dialog's own width would not do, since fitToWindow() makes
    // it smaller than the window below.
    return below->width() < narrowWidth;
}

// Works from the cell alone, without touching the view's state. For a wide cell of 501 by 401 the
// card is 500 by 400: the picture takes the top 240, and the details the 160 below it.
TemplateCards::Parts TemplateCards::partsOf(const QRect &cell, bool narrow)
{
    const QRect card = cell.adjusted(0, 0, -1, -1);
    Parts parts;
    QRect details;
    if (narrow) {
        // A card 500 wide gives 200 to the picture at the left and 300 to the details.
        const int pictureWidth = card.width() * 2 / 5;
        parts.picture = QRect(card.left(), card.top(), pictureWidth, card.height());
        details = QRect(card.left() + pictureWidth, card.top(), card.width() - pictureWidth, card.height());
    } else {
        const int pictureHeight = card.height() * 3 / 5;
        parts.picture = QRect(card.left(), card.top(), card.width(), pictureHeight);
        details = QRect(card.left(), card.top() + pictureHeight, card.width(), card.height() - pictureHeight);
    }
    details.adjust(12, 12, -12, -12);
    const int line = 22;
    parts.name = QRect(details.left(), details.top(), details.width(), 2 * line);
    parts.type = QRect(details.left(), parts.name.bottom() + 2, details.width(), line);
    // The buttons stand 6 pixels below the type line, but move up when the card is too short for
    // that. In the cell of 501 by 401 the type ends at 318 and the details at 387, so the smaller
    // of 387 and 356, less 32, puts them at 324.
    const int buttons = qMin(details.bottom(), parts.type.bottom() + 6 + 32) - 32;
    parts.pdf = QRect(details.right() - 32, buttons, 32, 32);
    // Select takes what the PDF mark leaves, less a gap of 6: with the details starting at 12 and
    // the mark at 455, it is 437 wide.
    parts.select = QRect(details.left(), buttons, parts.pdf.left() - details.left() - 6, 32);
    return parts;
}

// Paints in layers: frame, focus ring, picture, badge, texts, buttons. The badge comes after the
// picture because it lies on top of it. Save and restore keep the pen, brush and font from
// reaching the next card.
void TemplateCards::paintCard(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const DocumentTemplate t = templateAt(index.row());
    const Parts parts = partsOf(option.rect, isNarrow());
    const QPalette &pal = option.palette;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(Theme::color(Theme::Role::Border), 1));
    p->setBrush(pal.color(QPalette::Base));
    p->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(pal.color(QPalette::Highlight), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 8, 8);
    }

    const QRect pictureBox = parts.picture.adjusted(6, 6, -6, -6);
    const QPixmap picture = const_cast<PictureCache *>(m_pictures)->picture(t.url);
    if (!picture.isNull()) {
        // Keeps the proportions and scales up as well as down: a picture of 400 by 400 in a box of
        // 303 by 240 becomes 240 by 240, centred by the line below.
        const QPixmap fitted = picture.scaled(pictureBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p->drawPixmap(QPoint(pictureBox.center().x() - fitted.width() / 2, pictureBox.center().y() - fitted.height() / 2), fitted);
    } else if (m_pictures->hasFailed(t.url) || t.url.isEmpty()) {
        const QRect broken(pictureBox.center().x() - 24, pictureBox.center().y() - 24, 48, 48);
        p->drawPixmap(broken, Icons::pixmap(OrganisationGlyph::ImageBroken, Icons::Style::Regular, 48,
                                            Theme::color(Theme::Role::MutedText)));
    }
    // Layouts are matched by name alone, so two of the same name would both carry the badge.
    if (t.name == m_currentName) {
        const QRect badge(parts.picture.right() - 8 - 24, parts.picture.top() + 8, 24, 24);
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::color(Theme::Role::SuccessFill));
        // A radius of 12 on a square of 24 makes a circle; the inset of 4 on each side leaves 16
        // for the check mark.
        p->drawRoundedRect(badge, 12, 12);
        p->drawPixmap(badge.adjusted(4, 4, -4, -4), Icons::pixmap(OrganisationGlyph::Check, Icons::Style::Solid, 16,
                                                                  Theme::color(Theme::Role::OnPrimary)));
    }

    QFont bold = option.font;
    bold.setBold(true);
    bold.setPixelSize(16);
    p->setFont(bold);
    p->setPen(pal.color(QPalette::Text));
    const QFontMetrics boldMetrics(bold);
    // The name may wrap onto two lines, so it is cut at twice the width, less 16 for room lost at
    // the wrap. A width of 291 allows 566 pixels of text.
    const QString name = boldMetrics.elidedText(t.name, Qt::ElideRight, parts.name.width() * 2 - 16);
    p->drawText(parts.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
    p->setFont(option.font);
    p->setPen(Theme::color(Theme::Role::MutedText));
    p->drawText(parts.type, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(option.font).elidedText(t.type, Qt::ElideRight, parts.type.width()));

    p->setPen(Qt::NoPen);
    p->setBrush(Theme::color(Theme::Role::Primary));
    p->drawRoundedRect(parts.select, 6, 6);
    p->setPen(Theme::color(Theme::Role::OnPrimary));
    p->drawText(parts.select, Qt::AlignCenter, QStringLiteral("Select"));
    p->drawPixmap(parts.pdf.adjusted(6, 6, -6, -6),
                  Icons::pixmap(Icons::FilePdf, Icons::Style::Solid, 20, pal.color(QPalette::Text)));
    p->restore();
}

// Sets the grid step from the viewport's width and the column count. It runs after new templates
// and on each resize.
void TemplateCards::updateGrid()
{
    const bool narrow = isNarrow();
    const int columns = narrow ? 1 : 3;
    const int available = viewport()->width() - kCardSpacing;
    // A viewport of 980 has 972 available, so three columns get 324 each and a card is 316 wide.
    // Below 120 the cards stop shrinking.
    const int width = qMax(120, available / columns - kCardSpacing);
    // The divisor is width over height: a wide card of 316 is 421 high, taller than broad, while a
    // narrow one is broader than high.
    const int height = int(width / (narrow ? 1.2 : 0.75));
    setSpacing(0);
    setGridSize(QSize(width + kCardSpacing, height + kCardSpacing));
}

void TemplateCards::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateGrid();
}

// Handled keys return before the base class, which would otherwise take P and Z as a search for a
// row by its first letters. Without a current card each key goes to the base class.
void TemplateCards::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        const DocumentTemplate t = templateAt(index.row());
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: emit selectRequested(t.type.toLower(), t.name); return;
        case Qt::Key_P: emit previewRequested(t.pdf); return;
        case Qt::Key_Z: viewPicture(index.row()); return;
        default: break;
        }
    }
    QListView::keyPressEvent(event);
}

void TemplateCards::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the event has no card under a pointer, so the current one is used.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    const DocumentTemplate t = templateAt(index.row());
    QMenu menu(this);
    // The actions hold their own copy of the template, so they do not read the model again.
    menu.addAction(QStringLiteral("Select"), this, [this, t] { emit selectRequested(t.type.toLower(), t.name); });
    menu.addAction(QStringLiteral("Preview PDF"), this, [this, t] { emit previewRequested(t.pdf); });
    const int row = index.row();
    menu.addAction(QStringLiteral("View Picture"), this, [this, row] { viewPicture(row); });
    menu.exec(event->globalPos());
}

bool TemplateCards::viewportEvent(QEvent *event)
{
    // Stored before the base class handles the release, because that is where clicked is emitted,
    // and the signal carries an index but no position. Despite the field's name, this is the point
    // of release.
    if (event->type() == QEvent::MouseButtonRelease)
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && partsOf(visualRect(index), isNarrow()).pdf.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Preview PDF"), viewport());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

namespace {
// A dialog's header: a bold title cut with an ellipsis, a close button at its end, a divider.
void dialogHeader(QDialog *dialog, QVBoxLayout *column, const QString &title)
{
    auto *header = new QHBoxLayout;
    QLabel *heading = plainLabel(QString(), dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    heading->setFont(bold);
    heading->setText(title);
    heading->setMinimumWidth(40);
    // Ignored takes the title's own length out of the layout, so a long one cannot force the
    // dialog wider than fitToWindow() allows; 40 pixels remain as the least.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(heading, 1);
    QToolButton *close = organisationIconButton(Icons::Xmark, QStringLiteral("Close"), QStringLiteral("closeDialog"), dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(divider(dialog));
}
} // namespace

QDialog *templateDialog(const QString &category, const QList<DocumentTemplate> &templates, const QString &currentName,
                        QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("templateDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Select ") + category + QStringLiteral(" Template");
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    dialogHeader(dialog, column, title);
    if (templates.isEmpty()) {
        QLabel *none = plainLabel(QStringLiteral("No templates available"), dialog);
        none->setObjectName(QStringLiteral("noTemplates"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    } else {
        // Made only when there are templates, so a caller that looks for the cards in the dialog
        // must expect to find none.
        auto *cards = new TemplateCards(currentName, dialog);
        cards->setObjectName(QStringLiteral("templateCards"));
        cards->setAccessibleName(title);
        cards->setContentsMargins(8, 8, 8, 8);
        cards->setTemplates(templates);
        column->addWidget(cards, 1);
    }
    fitToWindow(dialog, parent, QSize(1000, 800));
    return dialog;
}

QDialog *formatDialog(const QString &title, const QList<FormatChoice> &choices, const QString &current,
                      std::function<void(const QString &)> chosen, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("formatDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    dialogHeader(dialog, column, title);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("formatChoices"));
    list->setAccessibleName(title);
    list->setFrameShape(QFrame::NoFrame);
    const QIcon tick(Icons::pixmap(OrganisationGlyph::Check, Icons::Style::Solid, 16, Theme::color(Theme::Role::Success)));
    for (const FormatChoice &choice : choices) {
        // The row shows the sample, while the format itself travels in the user role; that is what
        // is compared with the current one and handed to the callback.
        auto *item = new QListWidgetItem(choice.sample, list);
        item->setData(Qt::UserRole, choice.format);
        if (choice.format == current) {
            item->setIcon(tick);
            list->setCurrentItem(item);
        }
    }
    list->setIconSize(QSize(16, 16));
    // Both captures are copies, because the handler runs long after this function has returned.
    onRowActivated(list, [dialog, chosen](const QModelIndex &index) {
        chosen(index.data(Qt::UserRole).toString());
        dialog->accept();
    });
    column->addWidget(list, 1);
    // A base of 60 plus 36 for each row: five formats ask for a height of 240, before the limit
    // set by the window.
    fitToWindow(dialog, parent, QSize(360, 60 + 36 * int(choices.size())));
    return dialog;
}
