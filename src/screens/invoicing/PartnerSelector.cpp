/*
 * Shows a searchable list of partners and passes the chosen row to a callback. The constructor
 * builds a search box above a stack that holds either a spinner or the list, then starts the first
 * load with an empty search. Typing restarts a timer, and its timeout loads again with the text in
 * the box; the answer replaces the model's rows and brings the list back. The card painter and the
 * row height both rely on the same contact lines, so they must change together.
 */
#include "screens/invoicing/PartnerSelector.h"

#include "api/invoicing/Invoices.h"
#include "core/AppError.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowActivation.h"

#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The first load and the searches share this one key in PageTasks::latest, so they count as the
// same kind of load.
constexpr int kPickerLoad = 1;
// The side of the avatar in pixels. The picture cache, the text's indent and the smallest row
// height are all derived from it.
constexpr int kAvatar = 40;

// Takes the first of the two keys with a non-empty text, and gives an empty string when neither
// has one. avatarText tries the same keys in the same order, so the letter fits the name beside
// it.
QString pickerRowName(const Json &row)
{
    for (const char *key : {"partnername", "display_name"})
        if (const QString name = json::str(row, key); !name.isEmpty())
            return name;
    return {};
}

// A value counts when it is not null, so an empty string still takes up a line. The painter and
// the height function both call this, which keeps the drawn lines inside the row.
QStringList pickerContactLines(const Json &row)
{
    QStringList lines;
    for (const char *key : {"email", "phone"})
        if (!json::at(row, key).is_null())
            lines << json::str(row, key);
    return lines;
}
} // namespace

// A missing type becomes an empty string, and that is what picksSuppliers and the loads then
// receive.
PartnerSelector::PartnerSelector(Callback onPartnerSelected, std::optional<QString> invoiceType, QWidget *parent)
    : QWidget(parent), m_onPartnerSelected(std::move(onPartnerSelected)), m_type(invoiceType.value_or(QString())),
      m_tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("PartnerSelector"));
    const bool suppliers = invoicing::picksSuppliers(m_type);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("partnerSearch"));
    m_search->setPlaceholderText(suppliers ? tr("Search suppliers...") : tr("Search customers..."));
    m_search->setAccessibleName(m_search->placeholderText());
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    layout->addWidget(m_search);

    m_stack = new QStackedWidget(this);
    auto *spinner = new LoadingIndicator(Theme::color(Theme::Role::Primary), 32, m_stack);
    spinner->setObjectName(QStringLiteral("partnerSpinner"));
    spinner->setAccessibleName(tr("Loading partners"));
    m_stack->addWidget(spinner);
    m_model = new RecordTableModel({list::Column{tr("Partner"), "partnername", {}}}, this);
    m_view = new QListView(m_stack);
    m_pictureCache = new PictureCache(QSize(kAvatar, kAvatar), this);
    // A picture arrives after its row was painted, so the viewport is repainted to let the painter
    // ask the cache again. qOverload picks the update that takes no arguments.
    connect(m_pictureCache, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    m_view->setObjectName(QStringLiteral("partnerRows"));
    m_view->setAccessibleName(suppliers ? tr("Suppliers") : tr("Customers"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *delegate = new CardDelegate(
        [this](const CardDelegate::Card &c) {
            QPainter *p = c.painter;
            // Laid out from the left; `c.place` draws each part where the list's direction puts it.
            const QRect avatar = c.place(QRect(c.content.left(), c.content.top(), kAvatar, kAvatar));
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::withAlpha(Theme::Role::Primary, 0.15));
            p->drawEllipse(avatar);
            const QString picture = json::str(c.row, "imageUrl");
            if (!picture.isEmpty()) {
                // A picture still loading, or one that failed, leaves the circle empty.
                if (const QPixmap loaded = m_pictureCache->picture(picture); !loaded.isNull()) {
                    QPainterPath clip;
                    clip.addEllipse(avatar);
                    // The clip cuts the square picture to the circle. It lasts until the restore
                    // below, which has to come before the name is drawn or the text would be
                    // clipped away too.
                    p->setClipPath(clip);
                    p->drawPixmap(avatar, loaded);
                }
            } else {
                p->setPen(c.ink(Theme::color(Theme::Role::Primary)));
                QFont f = c.font;
                f.setBold(true);
                p->setFont(f);
                p->drawText(avatar, Qt::AlignCenter, avatarText(c.row));
            }
            p->restore();
            // The text starts 52 pixels in: 40 for the avatar and 12 for the gap.
            const QRect text = c.place(c.content.adjusted(kAvatar + 12, 0, 0, 0));
            const QFontMetrics fm(c.font);
            QFont bold = c.font;
            bold.setBold(true);
            int y = text.top();
            rowpaint::text(p, QRect(text.left(), y, text.width(), fm.height()), pickerRowName(c.row), bold, c.text);
            for (const QString &line : pickerContactLines(c.row)) {
                y += fm.height();
                rowpaint::text(p, QRect(text.left(), y, text.width(), fm.height()), line, c.font, c.secondaryText);
            }
        },
        kAvatar, m_view);
    const int lineHeight = fontMetrics().height();
    // The row fits the taller of the avatar and the text. With a line height of 16, a name and two
    // contact lines need 48, which beats 40; a name alone needs 16, so the avatar's 40 counts.
    // Padding above and below and the margin are added to either.
    delegate->setHeightFunction([lineHeight](const Json &row, int) {
        return std::max(kAvatar, lineHeight * int(1 + pickerContactLines(row).size())) + 2 * CardDelegate::padding
            + CardDelegate::margin;
    });
    m_view->setItemDelegate(delegate);
    m_stack->addWidget(m_view);
    layout->addWidget(m_stack, 1);

    onRowActivated(m_view, [this](const QModelIndex &index) { choose(index.row()); });

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(searchDelay);
    // The text is read when the timer fires and not when it was started, so the load uses the
    // latest typing.
    connect(&m_debounce, &QTimer::timeout, this, [this] { _loadPartners(m_search->text()); });
    connect(m_search, &QLineEdit::textChanged, this, &PartnerSelector::_onSearchChanged);
    setFocusProxy(m_search);
    // The first load does not wait for the timer. It comes last because setLoading needs the stack
    // with both its pages.
    _loadPartners(QString());
}

const list::Rows &PartnerSelector::partners() const { return m_model->allRows(); }

// Gives the first character of the name, or a question mark when there is no name. A character
// outside the basic plane takes two UTF-16 units, so both are kept when the first is a high
// surrogate; one alone would not be a valid character.
QString PartnerSelector::avatarText(const Json &row)
{
    for (const char *key : {"partnername", "display_name"})
        if (const QString name = json::str(row, key); !name.isEmpty())
            return name.left(name.at(0).isHighSurrogate() ? 2 : 1);
    return QStringLiteral("?");
}

// The page numbers follow the order in which the constructor adds the widgets: the spinner is 0
// and the list is 1.
void PartnerSelector::setLoading(bool loading)
{
    m_isLoading = loading;
    m_stack->setCurrentIndex(loading ? 0 : 1);
}

// Starting a running timer begins its wait anew. Changes at 0, 200 and 400 ms therefore lead to a
// single load at 900 ms.
void PartnerSelector::_onSearchChanged(const QString &)
{
    // The host is asked once typing pauses, with the text as it then stands.
    m_debounce.start();
}

// Puts up the spinner and starts a load under the shared key. Both outcomes end the loading state,
// or the spinner would stay for good; a failure leaves the earlier rows in the model.
void PartnerSelector::_loadPartners(const QString &searchText)
{
    setLoading(true);
    m_tasks->latest<std::vector<Json>>(
        kPickerLoad, api::invoicing::loadPickerPartners(searchText, m_type),
        [this](std::vector<Json> rows) {
            m_model->setRows(std::move(rows));
            setLoading(false);
                },
        [this](const std::exception &e) {
            MessageBar::showError(this, tr("Error loading partners: ") + errorText(e));
            setLoading(false);
        });
}

// A row outside the model is ignored, and so is a choice when no callback was given, since calling
// an empty std::function throws.
void PartnerSelector::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_onPartnerSelected)
        return;
    m_onPartnerSelected(m_model->rowAt(row));
}
