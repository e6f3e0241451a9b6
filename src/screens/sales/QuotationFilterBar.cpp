/*
 * Builds the quotation filter controls once in the constructor and wires each to a signal. User
 * input travels one way: a control changes, its handler brings the bar's own display up to date,
 * then the matching signal goes out. Values from the page come in through the setters, which
 * redraw without emitting, so feeding the bar cannot look like a choice by the user. Chips, counts
 * and looks are matched by position with sales::chipStatuses(), and the amount sliders hold steps
 * from 0 to 100 that m_window turns into money and back.
 */
#include "screens/sales/QuotationFilterBar.h"

#include "core/Dates.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The text and picture of one status chip. The label is read as Latin-1, so it has to stay within
// that character set.
struct ChipLook {
    const char *label;
    char32_t glyph;
};
// In the order of sales::chipStatuses().
const ChipLook kChipLooks[] = {{"All", Icons::FileInvoice},
                               {"Draft", Icons::FileLines},
                               {"Sent", Icons::PaperPlane},
                               {"Confirmed", 0xF058},  // circle-check
                               {"Invoiced", Icons::Receipt}};

// For the label only: the window keeps its own Money values, and what is shown here is not read
// back.
QString wholeAmount(Money amount) { return money::fixed(amount.toDouble(), 0); }

// The slider counts steps, not money, so its range stays 0 to 100 whatever the ceiling is, and a
// page step moves it by a tenth. The value is set before the caller connects anything, so building
// it sets off no handler.
QSlider *amountSlider(const QString &name, int value, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setPageStep(10);
    slider->setValue(value);
    slider->setAccessibleName(name);
    slider->setToolTip(name);
    return slider;
}
} // namespace

QuotationFilterBar::QuotationFilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quotationFilters"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 4);

    // Holds the search field, the toggle and the advanced panel together, so hiding this one
    // widget hides them all. The panel keeps its own open or closed state meanwhile and comes back
    // as it was left.
    m_searchRow = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search quotations..."));
    m_search->setAccessibleName(m_search->placeholderText());
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    clearableField(m_search);
    // Fires on a change of the text from code as well as from typing.
    connect(m_search, &QLineEdit::textChanged, this, &QuotationFilterBar::searchChanged);
    searchLayout->addWidget(m_search);

    m_advancedToggle = new QToolButton(m_searchRow);
    m_advancedToggle->setObjectName(QStringLiteral("advancedSearchToggle"));
    m_advancedToggle->setText(QStringLiteral("Advanced Search"));
    m_advancedToggle->setAccessibleName(m_advancedToggle->text());
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedToggle->setArrowType(Qt::RightArrow);
    searchLayout->addWidget(m_advancedToggle);

    m_advanced = new QWidget(m_searchRow);
    auto *advanced = new QVBoxLayout(m_advanced);
    advanced->setContentsMargins(8, 0, 8, 0);
    auto *dateRow = new QHBoxLayout;
    auto *dateLines = new QVBoxLayout;
    dateLines->addWidget(plainLabel(QStringLiteral("Date Range"), m_advanced));
    m_dateText = plainLabel(QStringLiteral("Select date range"), m_advanced);
    m_dateText->setObjectName(QStringLiteral("dateRangeText"));
    dateLines->addWidget(m_dateText);
    dateRow->addLayout(dateLines, 1);
    m_dateButton = new QPushButton(Icons::icon(Icons::CalendarDays), QString(), m_advanced);
    m_dateButton->setObjectName(QStringLiteral("dateRangeButton"));
    m_dateButton->setAccessibleName(QStringLiteral("Date Range"));
    m_dateButton->setToolTip(QStringLiteral("Date Range"));
    connect(m_dateButton, &QPushButton::clicked, this, &QuotationFilterBar::pickDateRange);
    dateRow->addWidget(m_dateButton);
    advanced->addLayout(dateRow);
    auto *amountTitle = new QHBoxLayout;
    amountTitle->addWidget(plainLabel(QStringLiteral("Amount Range"), m_advanced), 1);
    m_amountText = plainLabel(QString(), m_advanced);
    m_amountText->setObjectName(QStringLiteral("amountRangeText"));
    amountTitle->addWidget(m_amountText);
    advanced->addLayout(amountTitle);
    m_low = amountSlider(QStringLiteral("Lowest amount"), 0, m_advanced);
    m_high = amountSlider(QStringLiteral("Highest amount"), 100, m_advanced);
    advanced->addWidget(m_low);
    advanced->addWidget(m_high);
    // Each thumb moves its own end and pushes the other along, so the window never inverts.
    connect(m_low, &QSlider::valueChanged, this, [this](int step) {
        // Pushing the other thumb runs its handler at once, before this one goes on. With low at
        // 30 and high at 50, moving low to 70 first sets high to 70 and emits a window from step
        // 30 to 70, then emits 70 to 70. Listeners therefore hear two signals for one push, and
        // neither window is inverted.
        if (m_high->value() < step)
            m_high->setValue(step);
        m_window.low = m_window.atStep(step);
        showAmounts();
        emit amountWindowChanged(m_window);
    });
    connect(m_high, &QSlider::valueChanged, this, [this](int step) {
        // The mirror case. It does not bounce back: the thumb that pushed already holds the new
        // step when its signal goes out, so the comparison here is equal and the nested call ends.
        if (m_low->value() > step)
            m_low->setValue(step);
        m_window.high = m_window.atStep(step);
        showAmounts();
        emit amountWindowChanged(m_window);
    });
    m_advanced->hide();
    connect(m_advancedToggle, &QToolButton::toggled, this, [this](bool open) {
        m_advanced->setVisible(open);
        m_advancedToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    searchLayout->addWidget(m_advanced);
    m_searchRow->hide();
    layout->addWidget(m_searchRow);

    QFrame *chips = card(this);
    chips->setObjectName(QStringLiteral("statusChips"));
    auto *chipScroll = new QScrollArea(chips);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chip row's margins take 8 of these 44 pixels and leave 36 for the chips. A visible
    // horizontal scroll bar would take its height from the same space.
    chipScroll->setFixedHeight(44);
    auto *chipRow = new QWidget(chipScroll);
    auto *chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(4, 4, 4, 4);
    const std::vector<QString> &statuses = sales::chipStatuses();
    for (size_t i = 0; i < statuses.size(); ++i) {
        // Tool buttons keep to their content: narrow windows fit all five chips.
        auto *chip = new QToolButton(chipRow);
        // The status itself is part of the object name, so a change in chipStatuses() also changes
        // the names by which style sheets or lookups find the chips.
        chip->setObjectName(QStringLiteral("chip_") + statuses[i]);
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setIcon(Icons::icon(kChipLooks[i].glyph));
        const QString status = statuses[i];
        // Chosen by a change of the chip's state (a screen reader's action makes one without a
        // click); the chips then show the status chosen.
        connect(chip, &QToolButton::toggled, this, [this, status] {
            // Pressing the chip that is already chosen would switch it off; this call checks it
            // again, so one chip stays chosen and its status is announced once more. It runs
            // before the signal so that listeners find the chips already in their new state.
            setSelectedStatus(status);
            emit statusChosen(status);
        });
        chipLayout->addWidget(chip);
        m_chips.push_back(chip);
    }
    chipLayout->addStretch(1);
    chipScroll->setWidget(chipRow);
    auto *chipsLayout = new QVBoxLayout(chips);
    chipsLayout->setContentsMargins(4, 0, 4, 0);
    chipsLayout->addWidget(chipScroll);
    layout->addWidget(chips);

    // These calls need every chip and the amount label to exist, so they come last. They give the
    // chips their first texts, a zero count each, without emitting anything.
    setCounts(std::vector<int>(statuses.size(), 0));
    setSelectedStatus(QStringLiteral("all"));
    showAmounts();
}

void QuotationFilterBar::setSearchShown(bool shown) { m_searchRow->setVisible(shown); }

// Redraws from the stored counts, so the page need not supply them again when the window's width
// changes.
void QuotationFilterBar::setWide(bool wide)
{
    m_wide = wide;
    setCounts(m_counts);
}

// Keeps the counts for setWide and writes them on the chips by position. A list that is too short
// gives zero for the rest: {3} shows 3 on the first chip and 0 on the others. The accessible name
// carries label and count even when the narrow form shows the count alone, as "All 3" for a
// visible "3".
void QuotationFilterBar::setCounts(const std::vector<int> &counts)
{
    m_counts = counts;
    for (size_t i = 0; i < m_chips.size(); ++i) {
        const QString label = QString::fromLatin1(kChipLooks[i].label);
        const QString count = QString::number(i < counts.size() ? counts[i] : 0);
        m_chips[i]->setText(m_wide ? label + QStringLiteral("  ") + count : count);
        m_chips[i]->setAccessibleName(label + u' ' + count);
        m_chips[i]->setToolTip(label);
    }
}

// Checks the chip whose status equals the given one in lower case and unchecks the rest; a status
// without a chip leaves none checked. The blocker matters because the toggled handler calls this
// method: without it each change here would call back in and emit statusChosen.
void QuotationFilterBar::setSelectedStatus(const QString &status)
{
    const std::vector<QString> &statuses = sales::chipStatuses();
    for (size_t i = 0; i < m_chips.size(); ++i) {
        const QSignalBlocker shown(m_chips[i]);  // shown, not chosen
        m_chips[i]->setChecked(statuses[i] == status.toLower());
    }
}

// Matches the status exactly, without the lower-casing of setSelectedStatus, so "Draft" does not
// find the "draft" chip. The result is null when nothing matches.
QToolButton *QuotationFilterBar::chip(const QString &status) const
{
    const std::vector<QString> &statuses = sales::chipStatuses();
    for (size_t i = 0; i < statuses.size(); ++i)
        if (statuses[i] == status)
            return m_chips[i];
    return nullptr;
}

void QuotationFilterBar::setAmountCeiling(Money ceiling)
{
    // The window takes the ceiling first, because the steps below are worked out from it.
    m_window.setCeiling(ceiling);
    // Both thumbs stay silent while they move. Otherwise their handlers would write the amounts of
    // whole steps over the window's ends and emit a window the user did not choose.
    const QSignalBlocker lowQuiet(m_low), highQuiet(m_high);
    m_low->setValue(m_window.stepOf(m_window.low));
    m_high->setValue(m_window.stepOf(m_window.high));
    showAmounts();
}

// Reads the window rather than the thumbs, so it has to follow any change to m_window.
void QuotationFilterBar::showAmounts()
{
    m_amountText->setText(wholeAmount(m_window.low) + QStringLiteral(" - ") + wholeAmount(m_window.high));
}

// Changes the text only and emits nothing, so the page may call it freely. The C locale keeps the
// month names English whatever the system's language.
void QuotationFilterBar::setDateRange(const sales::DateRange &range)
{
    const QString pattern = QStringLiteral("MMM d, y");
    m_dateText->setText(dates::formatDate(range.first, pattern, QLocale::c()) + QStringLiteral(" - ")
                        + dates::formatDate(range.last, pattern, QLocale::c()));
}

// The leading :: selects the free function; without it the name would find this member, which
// takes no arguments. The text is set before the signal, so the label already shows the new range
// when the page reacts.
void QuotationFilterBar::pickDateRange()
{
    // Cancelling changes nothing.
    const QDate today = QDate::currentDate();
    ::pickDateRange(this, DayRange{today, today}, QDate(2020, 1, 1), today, [this](DayRange picked) {
        const sales::DateRange range{picked.start, picked.end};
        setDateRange(range);
        emit dateRangeChosen(range);
    });
}
