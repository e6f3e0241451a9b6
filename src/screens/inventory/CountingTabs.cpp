/*
 * Builds the widgets of the counting tabs: a scan tab and a count sheet tab that comes in two
 * kinds. Both stack an empty-state page under index 0 and a table under index 1, with a footer
 * holding the product count and the submit button. Their refresh methods choose the page and
 * footer from the model's row count, so they must run after rows come or go. The scan tab does
 * this for its own changes, while the sheet tab leaves it to whoever fills its model. Submitting,
 * searching, picking and looking up codes leave the tabs as signals.
 */
#include "screens/inventory/CountingTabs.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BarcodeInput.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/RowActivation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// An icon over one or two lines, for a list with nothing in it.
QWidget *countEmptyState(char32_t glyph, const QString &title, const QString &hint, QWidget *parent)
{
    auto *empty = new QWidget(parent);
    auto *l = new QVBoxLayout(empty);
    QLabel *icon = plainLabel(QString(), empty);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 48, Theme::color(Theme::Role::MutedText)));
    // This stretch and the one at the end share the spare height, which keeps the icon and texts
    // in the middle.
    l->addStretch(1);
    l->addWidget(icon, 0, Qt::AlignCenter);
    QLabel *heading = plainLabel(title, empty);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    l->addWidget(heading, 0, Qt::AlignCenter);
    QLabel *muted = plainLabel(hint, empty);
    muted->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    l->addWidget(muted, 0, Qt::AlignCenter);
    l->addStretch(1);
    return empty;
}

QTableView *countTable(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    // The model has to be set before the resize mode of column 0 below, since the header has no
    // sections until then. The view does not take ownership of the model.
    view->setModel(model);
    view->setAccessibleName(name);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->setIconSize(QSize(20, 20));
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

QPushButton *countButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAccessibleName(text);
    return b;
}
// Under a tab's list: "Products: N", an optional hint, and "Submit Count".
QWidget *countFooter(const QString &hint, const char *countName, const char *submitName, QWidget *parent, QLabel *&count,
                     QPushButton *&submit)
{
    auto *footer = new QWidget(parent);
    auto *l = new QHBoxLayout(footer);
    l->setContentsMargins(0, 0, 0, 0);
    // The label and the submit button are handed back through the reference parameters; the caller
    // fills in the text and connects the click.
    count = plainLabel(QString(), footer);
    count->setObjectName(QLatin1String(countName));
    l->addWidget(count);
    if (!hint.isEmpty()) {
        QLabel *muted = plainLabel(hint, footer);
        muted->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        l->addWidget(muted);
    }
    l->addStretch(1);
    // A free function has no tr(), so the translation context is named by hand.
    submit = countButton(QCoreApplication::translate("CountingTabs", "Submit Count"), submitName, footer);
    l->addWidget(submit);
    return footer;
}
} // namespace

ScanItemTab::ScanItemTab(QWidget *parent) : QWidget(parent), m_model(new ScanTallyModel(this))
{
    auto *l = new QVBoxLayout(this);
    m_state = new QStackedWidget(this);
    // Added first, so it gets index 0, and the table gets index 1. The refresh method selects the
    // pages by these numbers.
    m_state->addWidget(countEmptyState(0xF02A, tr("Scan products to begin stock count"), tr("Products will appear here"), m_state));
    m_view = countTable(m_model, tr("Scanned products"), m_state);
    m_view->setObjectName(QStringLiteral("scannedList"));
    // Quantities change only through the minus and plus cells. Cells are selected singly rather
    // than by row, so the keyboard can reach each of those two.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The product name takes the room; the other columns are as wide as their contents.
    for (int column = ScanTallyModel::ProductColumn + 1; column < m_model->columnCount(); ++column)
        m_view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // A plus cell adds 1 and a minus cell takes 1 away; activating another column does nothing.
    // The index is stale once the model has reset, so nothing reads it after the change.
    auto change = [this](const QModelIndex &index) {
        if (index.column() == ScanTallyModel::LessColumn || index.column() == ScanTallyModel::MoreColumn) {
            m_model->change(index.row(), index.column() == ScanTallyModel::MoreColumn ? 1 : -1);
            refresh();
        }
    };
    onRowActivated(m_view, change);
    m_state->addWidget(m_view);
    l->addWidget(m_state, 1);

    // Fills m_count and m_submit, so it must run before the connection below and before refresh.
    m_footer = countFooter(QString(), "scannedCount", "submitScanButton", this, m_count, m_submit);
    connect(m_submit, &QPushButton::clicked, this, &ScanItemTab::submitRequested);
    l->addWidget(m_footer);

    m_barcode = new BarcodeInput(tr("Enter or scan barcode"), this);
    m_barcode->setObjectName(QStringLiteral("barcodeInput"));
    m_barcode->field()->setObjectName(QStringLiteral("barcodeField"));
    clearableField(m_barcode->field());
    connect(m_barcode, &BarcodeInput::scanned, this, &ScanItemTab::codeEntered);
    l->addWidget(m_barcode);
    // Comes last because it uses the stack, the footer and the count label made above.
    refresh();
}

void ScanItemTab::addScanned(const Json &product)
{
    m_model->add(product);
    // The first scan swaps the empty page for the table, and only then is the list scrolled.
    refresh();
    m_view->scrollToBottom();
}

void ScanItemTab::clearScanned()
{
    m_model->clear();
    refresh();
}

void ScanItemTab::focusBarcode() { m_barcode->field()->setFocus(); }

// With no rows the empty page shows and the footer is hidden, submit button included. With 3 rows
// the table shows over "Products: 3" when untranslated. The number counts rows, not the sum of the
// scanned quantities.
void ScanItemTab::refresh()
{
    const int count = m_model->rowCount();
    m_state->setCurrentIndex(count > 0 ? 1 : 0);
    m_footer->setVisible(count > 0);
    m_count->setText(tr("Products: ") + QString::number(count));
}

// A product without a SKU shows "N/A" in a full count and a blank cell in a selective one.
CountSheetTab::CountSheetTab(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind),
      m_model(new CountSheetModel(kind == Kind::Full ? QStringLiteral("N/A") : QString(), this))
{
    // A full count gets the search field and a selective one the select button. The other pointer
    // stays null, so callers of selectButton and searchField must know the kind.
    const bool full = kind == Kind::Full;
    auto *l = new QVBoxLayout(this);
    if (full) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("countSearchField"));
        m_search->setPlaceholderText(tr("Search products..."));
        m_search->setAccessibleName(tr("Search products"));
        clearableField(m_search);
        decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
        // textChanged fires on every change of the text, including one made from code, not only on
        // typing.
        connect(m_search, &QLineEdit::textChanged, this, &CountSheetTab::searchChanged);
        l->addWidget(m_search);
    } else {
        m_select = countButton(tr("Select Products to Count"), "selectProductsButton", this);
        connect(m_select, &QPushButton::clicked, this, &CountSheetTab::selectRequested);
        l->addWidget(m_select);
    }
    m_state = new QStackedWidget(this);
    // Takes index 0, as in the scan tab; the two kinds differ only in icon and wording.
    m_state->addWidget(full ? countEmptyState(0xF002, tr("No products found"), tr("Try a different search term"), m_state)
                            : countEmptyState(0xF46D, tr("No products selected"), tr("Click the button above to select products"), m_state));
    m_view = countTable(m_model, full ? tr("Products to count") : tr("Selected products"), m_state);
    m_view->setObjectName(QStringLiteral("countTable"));
    // Editing starts as soon as a cell is clicked or becomes current. This affects the Count
    // column alone, because the model's flags make no other cell editable.
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // countTable has set a valid icon size of 20 by 20, so the cache is made for that; 32 by 32 is
    // only a fallback.
    auto *pictures = new PictureCache(m_view->iconSize().isValid() ? m_view->iconSize() : QSize(32, 32), this);
    // An arriving picture repaints the visible rows, and the model's data then finds it in the
    // cache, so no dataChanged is needed. qOverload picks the update() without arguments.
    connect(pictures, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    // The model only borrows the cache; the tab is the parent of both.
    m_model->setPictures(pictures);
    m_state->addWidget(m_view);
    l->addWidget(m_state, 1);

    m_footer = countFooter(full ? tr("Tap submit when finished") : QString(), "productCount", "submitCountButton", this, m_count,
                           m_submit);
    connect(m_submit, &QPushButton::clicked, this, &CountSheetTab::submitRequested);
    l->addWidget(m_footer);
    refresh();
}

// Nothing here listens to the model, so call this after setSheet, showProducts or clear. A typed
// count leaves the number of rows alone and needs no refresh.
void CountSheetTab::refresh()
{
    const int count = m_model->rowCount();
    m_state->setCurrentIndex(count > 0 ? 1 : 0);
    m_footer->setVisible(count > 0);
    m_count->setText(tr("Products: ") + QString::number(count));
}
