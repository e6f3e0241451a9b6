/*
 * Lets the user pick one value from a filtered list in a popup below or above the field. Typing
 * restarts a timer, its timeout runs applyFilter(), and that narrows the model, swaps the list for
 * the caller's control when nothing matches, and places the popup again. Rows picked by activation
 * or Enter both end in choose(), which closes the popup, stores the value and then tells the
 * listeners. The keyboard focus stays in the search box, whose key presses pass through
 * eventFilter() to move the list's current row.
 */
#include "screens/partials/FieldIcons.h"
#include "screens/partials/SearchableDropdown.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/RowActivation.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>

using namespace std::chrono_literals;

SearchableDropdown::SearchableDropdown(QList<DropdownEntry> entries, std::optional<QString> value,
                                       ChangeCallback onChanged, const QString &label, const QString &searchHint,
                                       EmptyResultBuilder emptyResult, QWidget *parent)
    : ClickableFrame(parent), m_model(new DropdownModel(this)), m_value(std::move(value)),
      m_onChanged(std::move(onChanged)), m_emptyResultBuilder(std::move(emptyResult))
{
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(label);
    m_model->setEntries(entries);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);

    // The label, with a search icon after it telling that the list can be searched.
    auto *caption = new QHBoxLayout;
    caption->setSpacing(4);
    auto *labelText = plainLabel(label, this);
    labelText->setForegroundRole(QPalette::PlaceholderText);
    caption->addWidget(labelText);
    auto *searchMark = new QLabel(this);
    searchMark->setPixmap(Icons::pixmap(Icons::MagnifyingGlass, Icons::Style::Solid, 12));
    caption->addWidget(searchMark);
    caption->addStretch();
    layout->addLayout(caption);

    auto *row = new QHBoxLayout;
    m_shown = plainLabel(QString(), this);
    m_shown->setMinimumHeight(fontMetrics().height());
    row->addWidget(m_shown, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(Icons::pixmap(Icons::ChevronDown, Icons::Style::Solid, 14));
    row->addWidget(arrow);
    layout->addLayout(row);

    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(1s);
    connect(&m_filterTimer, &QTimer::timeout, this, &SearchableDropdown::applyFilter);
    connect(this, &ClickableFrame::activated, this, &SearchableDropdown::openPopup);

    // buildPopup() copies the accessible name and refreshShownText() writes into m_shown, so both
    // come after those are set up.
    buildPopup(searchHint);
    refreshShownText();
}

void SearchableDropdown::buildPopup(const QString &searchHint)
{
    // A Qt::Popup window is closed by a click outside it, so the popup can disappear without
    // closePopup() being called.
    m_popup = new QFrame(this, Qt::Popup);
    static_cast<QFrame *>(m_popup)->setFrameShape(QFrame::StyledPanel);
    m_popup->setAccessibleName(accessibleName());
    m_popup->setMaximumHeight(PopupMaxHeight);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    m_search = new QLineEdit(m_popup);
    m_search->setPlaceholderText(searchHint);
    m_search->setAccessibleName(searchHint);
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    // Lets eventFilter() see the arrow and Enter keys before the line edit does.
    m_search->installEventFilter(this);
    layout->addWidget(m_search);

    m_list = new QListView(m_popup);
    m_list->setModel(m_model);
    m_list->setAccessibleName(accessibleName());
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one height let the view measure a single row, and placePopup() likewise multiplies
    // the first row's height by the row count.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list, 1);

    m_emptyHolder = new QWidget(m_popup);
    m_emptyLayout = new QVBoxLayout(m_emptyHolder);
    m_emptyLayout->setContentsMargins(EmptyResultMargin, EmptyResultMargin, EmptyResultMargin, EmptyResultMargin);
    m_emptyHolder->hide();
    layout->addWidget(m_emptyHolder);

    // Starting a running timer restarts it, so a burst of typing leads to one filter run after the
    // last change.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_filterTimer.start(); });
    onRowActivated(m_list, [this](const QModelIndex &index) { choose(index); });
}

void SearchableDropdown::setEntries(const QList<DropdownEntry> &entries)
{
    m_model->setEntries(entries);
    // The shown text depends on both the entries and the value, so a change of either one
    // refreshes it.
    refreshShownText();
}

// Changes the field silently: neither valueChosen nor the callback fires here, only in choose().
void SearchableDropdown::setValue(const std::optional<QString> &value)
{
    m_value = value;
    refreshShownText();
}

QString SearchableDropdown::shownText() const { return dropdown::shownText(m_model->entries(), m_value); }

void SearchableDropdown::refreshShownText()
{
    m_shown->setText(shownText());
    setAccessibleDescription(shownText());
}

bool SearchableDropdown::isPopupOpen() const { return m_popup->isVisible(); }

void SearchableDropdown::openPopup()
{
    if (isPopupOpen())
        return;
    // Every opening starts from the whole list.
    m_search->blockSignals(true);
    // With signals on, clearing would start the filter timer; the filter is applied directly below
    // instead.
    m_search->clear();
    m_search->blockSignals(false);
    // A timer may still be running from typing before the popup was closed by an outside click.
    m_filterTimer.stop();
    applyFilter();
    // Runs after applyFilter(), so the rows searched are those of the whole list. A value without
    // a matching row leaves the current row as it was.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_value && m_model->valueAt(row) == *m_value) {
            m_list->setCurrentIndex(m_model->index(row));
            break;
        }
    }
    m_popup->show();
    // applyFilter() places only a visible popup, so the first placement of each opening happens
    // here.
    placePopup();
    m_popup->activateWindow();
    m_search->setFocus(Qt::PopupFocusReason);
}

void SearchableDropdown::closePopup()
{
    m_filterTimer.stop();
    m_popup->hide();
}

void SearchableDropdown::applyFilter()
{
    m_model->setSearch(m_search->text());
    const bool none = m_model->rowCount() == 0;
    // Deleting the old control also nulls the QPointer, so m_emptyResult stays null unless the
    // builder returns a new one.
    delete m_emptyResult;
    if (none && m_emptyResultBuilder) {
        m_emptyResult = m_emptyResultBuilder(m_search->text(), m_emptyHolder);
        if (m_emptyResult)
            m_emptyLayout->addWidget(m_emptyResult);
    }
    m_list->setVisible(!none);
    // With no builder, or one that returns null, a search without matches leaves only the search
    // box.
    m_emptyHolder->setVisible(none && m_emptyResult);
    // Keeps a row current whenever there are rows, so Enter has something to take.
    if (!none && !m_list->currentIndex().isValid())
        m_list->setCurrentIndex(m_model->index(0));
    if (m_popup->isVisible())
        placePopup();
}

void SearchableDropdown::placePopup()
{
    const int width = qMax(this->width(), 240);
    // Adds up margins, search box, spacing and then the list or the empty-result control. With
    // margins of 4 and 4, a search box of 24, spacing of 4, five rows of 20 and a list frame of 1,
    // that is 36 + 100 + 2 = 138; twenty such rows give 438, cut to 350, and the list scrolls.
    int height = m_popup->layout()->contentsMargins().top() + m_popup->layout()->contentsMargins().bottom()
        + m_search->sizeHint().height() + m_popup->layout()->spacing();
    if (!m_list->isHidden()) {
        const int rows = qMax(1, m_model->rowCount());
        height += rows * qMax(1, m_list->sizeHintForRow(0)) + 2 * m_list->frameWidth();
    } else if (!m_emptyHolder->isHidden()) {
        height += m_emptyHolder->sizeHint().height();
    }
    height = qMin(height, PopupMaxHeight);

    // Under the field, or above it when the screen ends first.
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // Moves above only if the popup fits there. For a field at y 700, 50 high, on a screen
        // ending at 1000, a popup of 350 would reach 1100, so it goes to y 350. If it fits on
        // neither side, it stays below.
        if (at.y() + height > room.bottom() && mapToGlobal(QPoint(0, 0)).y() - height >= room.top())
            at = mapToGlobal(QPoint(0, -height));
    }
    m_popup->setGeometry(QRect(at, QSize(width, height)));
}

void SearchableDropdown::choose(const QModelIndex &index)
{
    // An activation that arrives after the popup has closed changes nothing.
    if (!index.isValid() || !isPopupOpen())
        return;
    const QString value = m_model->valueAt(index.row());
    // The popup is closed and the value stored before anyone is told, so a listener that reads
    // value() or opens something else finds the field settled.
    closePopup();
    setValue(value);
    setFocus(Qt::PopupFocusReason);
    emit valueChosen(value);
    if (m_onChanged)
        m_onChanged(value);
}

void SearchableDropdown::moveCurrent(int step)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // With no current row, starting at -step makes the sum 0, so both Up and Down land on the
    // first row.
    const int now = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -step;
    // The row is held between first and last: Down on the last row stays there instead of
    // wrapping.
    m_list->setCurrentIndex(m_model->index(qBound(0, now + step, rows - 1)));
}

void SearchableDropdown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier))
        openPopup();
    else
        ClickableFrame::keyPressEvent(event);
}

bool SearchableDropdown::eventFilter(QObject *watched, QEvent *event)
{
    // The search box keeps the focus; arrows walk the list and Enter takes its current item.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveCurrent(1);
            return true;
        case Qt::Key_Up:
            moveCurrent(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_filterTimer.isActive()) {  // Enter before the pause ends searches first
                m_filterTimer.stop();
                applyFilter();
            }
            // When the empty-result control has replaced the list, Enter picks nothing, yet the
            // key is still consumed.
            if (!m_list->isHidden())
                choose(m_list->currentIndex());
            return true;
        // Other keys, such as letters and Left or Right, go on to the line edit.
        default:
            break;
        }
    }
    return ClickableFrame::eventFilter(watched, event);
}
