/*
 * Draws the building blocks of the analytics tabs: metric cards in a grid, chart cards with their
 * menus, the table dialog, the empty and failed states, and the choice chips. The widgets are
 * filled once, from values given at construction, and report what the user wants through signals
 * or callbacks. A chart card, for one, doesn't redraw itself for another chart type but announces
 * the choice with its chart key. Colours are read from the theme while a widget is built, or when
 * the chips are restyled.
 */
#include "screens/reports/AnalyticsCards.h"

#include "core/list/RecordTableModel.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Code points in the icon font for glyphs that are used in this file by number.
constexpr char32_t kRobot = 0xF544;
constexpr char32_t kChartPie = 0xF200;
constexpr char32_t kEllipsisVertical = 0xF142;
constexpr char32_t kChartSimple = 0xE473;
constexpr char32_t kArrowUp = 0xF062;

// The line type leaves the switch and shares the return below with a value outside the enum.
// Having no default lets the compiler warn when a new type isn't handled.
char32_t chartTypeGlyph(reports::ChartType type)
{
    switch (type) {
    case reports::ChartType::Pie: return kChartPie;
    case reports::ChartType::Bar: return Icons::ChartBar;
    case reports::ChartType::Line: break;
    }
    return Icons::ChartLine;
}

// Works like chartTypeGlyph(): Analytics, or a value outside the enum, gets the line chart glyph.
char32_t metricGlyph(reports::MetricIcon icon)
{
    using I = reports::MetricIcon;
    switch (icon) {
    case I::Money: return 0xF0D6;      // money-bill
    case I::Receipt: return Icons::Receipt;
    case I::TrendUp: return 0xE098;    // arrow-trend-up
    case I::TrendDown: return 0xE097;  // arrow-trend-down
    case I::Bank: return Icons::BuildingColumns;
    case I::Numbers: return 0x23;      // hashtag
    case I::Wallet: return 0xF555;
    case I::Percent: return 0x25;
    case I::Analytics: break;
    }
    return Icons::ChartLine;
}

// A metric: the icon and the arrow badge at the top, the value and the title at the bottom, on
// a diagonal wash of the metric's colour. As wide as one and a half times its height.
class MetricCard : public QFrame {
public:
    // The colours are written into the style sheet and the pixmaps here, so a card keeps the ones
    // of the theme it was built under.
    MetricCard(const reports::Metric &metric, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("metricCard"));
        const QColor tone = toneColor(metric.tone);
        QColor strong = tone, faint = tone;
        strong.setAlphaF(0.10);
        faint.setAlphaF(0.05);
        setStyleSheet(QStringLiteral("#metricCard { border-radius: 12px; border: 1px solid %1;"
                                     " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
                          .arg(Theme::css(Theme::Role::Border), Theme::css(strong), Theme::css(faint)));
        // The tone as ink, deepened where the wash would swallow it.
        const QColor card = Theme::color(Theme::Role::Card);
        // Works out the solid colour behind the text, since the style sheet's wash is translucent:
        // nine tenths card and one tenth tone, matching the stronger end of the gradient. A card
        // channel of 1.0 under a tone of 0.2 gives 0.92. Theme::legible() then picks the ink
        // against that colour.
        const QColor wash = QColor::fromRgbF(card.redF() * 0.9f + tone.redF() * 0.1f, card.greenF() * 0.9f + tone.greenF() * 0.1f,
                                             card.blueF() * 0.9f + tone.blueF() * 0.1f);
        const QColor colour = Theme::legible(tone, wash);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel(this);
        icon->setPixmap(Icons::pixmap(metricGlyph(metric.icon), Icons::Style::Solid, 24, colour));
        top->addWidget(icon);
        top->addStretch(1);
        auto *badge = new QLabel(this);
        QColor badgeFill = tone;
        badgeFill.setAlphaF(0.2);
        badge->setPixmap(Icons::pixmap(kArrowUp, Icons::Style::Solid, 12, colour));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px;").arg(Theme::css(badgeFill)));
        top->addWidget(badge);
        layout->addLayout(top);
        layout->addStretch(1);
        m_value = plainLabel(metric.value, this);
        m_value->setObjectName(QStringLiteral("metricValue"));
        QFont valueFont = m_value->font();
        valueFont.setPixelSize(20);
        valueFont.setBold(true);
        m_value->setFont(valueFont);
        m_value->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colour)));
        // An unwrapped label otherwise asks for the full width of its text. The small minimum lets
        // the card get narrower than its value, which resizeEvent() then shortens.
        m_value->setMinimumWidth(10);
        layout->addWidget(m_value);
        QLabel *title = plainLabel(metric.title, this);
        title->setObjectName(QStringLiteral("metricTitle"));
        QFont titleFont = title->font();
        titleFont.setPixelSize(11);
        titleFont.setWeight(QFont::Medium);
        title->setFont(titleFont);
        title->setWordWrap(true);
        // Room for two lines and 2 px to spare: a line spacing of 14 gives 30 px. A longer title
        // is cut off there.
        title->setMaximumHeight(QFontMetrics(titleFont).lineSpacing() * 2 + 2);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        layout->addWidget(title);
        // The full value is kept apart because the label may hold a shortened one.
        m_text = metric.value;
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumHeight(90);
    }
    bool hasHeightForWidth() const override { return true; }
    // Two thirds of the width, but not under the minimum of 90: a width of 180 gives 120, while a
    // width of 120 gives 80, raised to 90.
    int heightForWidth(int width) const override { return std::max(minimumHeight(), int(width / 1.5)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // Shortens from the full text rather than from what the label shows, so a card that grows
        // wider gets its whole value back.
        m_value->setText(m_value->fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(10, m_value->width())));
    }

private:
    QLabel *m_value;
    QString m_text;
};
} // namespace

// The button shows a glyph and no text, so the name serves as both the tooltip and what a screen
// reader says. StrongFocus lets it take the focus by Tab as well as by click.
QToolButton *iconButton(char32_t glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(glyph));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The tones follow the theme, except DeepOrange, which is a fixed colour in light and dark mode
// alike. Grey, or a value outside the enum, takes the return at the end.
QColor toneColor(reports::Tone tone)
{
    using T = reports::Tone;
    using R = Theme::Role;
    switch (tone) {
    case T::Green: return Theme::color(R::StatusGreen);
    case T::Red: return Theme::color(R::StatusRed);
    case T::Orange: return Theme::color(R::StatusOrange);
    case T::Purple: return Theme::color(R::StatusPurple);
    case T::Blue: return Theme::color(R::StatusBlue);
    case T::DeepOrange: return QColor(0xFF, 0x57, 0x22);
    case T::Grey: break;
    }
    return Theme::color(R::StatusGrey);
}

// The content is moved into the member first, so the body reads m_content and not the emptied
// parameter. The card takes the chart over as its child.
ChartCard::ChartCard(ChartCardContent content, reports::ChartType current, QWidget *chart, QWidget *parent)
    : QFrame(parent), m_content(std::move(content))
{
    setObjectName(QStringLiteral("chartCard"));
    makeCard(this);
    setAccessibleName(m_content.title);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    QLabel *title = plainLabel(m_content.title, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setWordWrap(true);
    header->addWidget(title, 1);

    m_type = iconButton(chartTypeGlyph(current), QStringLiteral("Chart Type"), this);
    m_type->setObjectName(QStringLiteral("chartTypeButton"));
    // The button has no action of its own: pressing it opens the menu straight away.
    m_type->setPopupMode(QToolButton::InstantPopup);
    auto *types = new QMenu(m_type);
    for (const auto &[label, type] : std::initializer_list<std::pair<const char *, reports::ChartType>>{
             {"Line Chart", reports::ChartType::Line}, {"Bar Chart", reports::ChartType::Bar}, {"Pie Chart", reports::ChartType::Pie}}) {
        QAction *action = types->addAction(Icons::icon(chartTypeGlyph(type)), QLatin1String(label));
        // The capture copies the type by name, since the binding belongs to one pass of the loop
        // and the action fires long after it.
        connect(action, &QAction::triggered, this, [this, type = type] { emit chartTypeChosen(m_content.chartKey, type); });
    }
    m_type->setMenu(types);
    header->addWidget(m_type);

    m_ask = iconButton(kRobot, QStringLiteral("Ask AI"), this);
    m_ask->setObjectName(QStringLiteral("askAiButton"));
    connect(m_ask, &QToolButton::clicked, this, [this] { emit askAi(m_content.aiScope, m_content.aiPrompt); });
    header->addWidget(m_ask);

    m_menu = iconButton(kEllipsisVertical, QStringLiteral("More options"), this);
    m_menu->setObjectName(QStringLiteral("cardMenuButton"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_menu);
    // The table entry exists just for cards that have rows to show, and choose() checks again
    // before it uses them.
    if (m_content.data)
        connect(menu->addAction(QStringLiteral("View Table")), &QAction::triggered, this, [this] { choose(QStringLiteral("table")); });
    connect(menu->addAction(QStringLiteral("Export Data")), &QAction::triggered, this, [this] { choose(QStringLiteral("export")); });
    connect(menu->addAction(QStringLiteral("Share")), &QAction::triggered, this, [this] { choose(QStringLiteral("share")); });
    m_menu->setMenu(menu);
    header->addWidget(m_menu);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    chart->setParent(this);
    // The fixed height gives the charts of a tab the same size, whatever type is drawn.
    chart->setFixedHeight(300);
    layout->addWidget(chart);
}

// Gives the texts in the order they were added: "View Table", "Export Data" and "Share", or the
// last two for a card without data.
QStringList ChartCard::menuEntries() const
{
    QStringList texts;
    for (QAction *action : m_menu->menu()->actions())
        texts << action->text();
    return texts;
}

// Carries out a menu entry by the value its connection passes. A value that matches no branch does
// nothing.
void ChartCard::choose(const QString &value)
{
    if (value == QLatin1String("export")) {
        MessageBar::show(this, QStringLiteral("Export feature coming soon"));
    } else if (value == QLatin1String("table") && m_content.data) {
        auto *dialog = new AnalyticsTableDialog(m_content.title, *m_content.data, m_content.tableColumns, this);
        // Each opening makes a new dialog, so without this the closed ones would pile up as
        // children of the card until it goes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    // "Share" offers nothing yet.
}

// The columns are worked out from the items together with the wanted names, and the model is the
// dialog's child, so both go when it closes.
AnalyticsTableDialog::AnalyticsTableDialog(const QString &title, const std::vector<Json> &items, const QStringList &columns,
                                           QWidget *parent)
    : QDialog(parent), m_table(new QTableView(this)),
      m_model(new RecordTableModel(reports::tableColumns(items, columns), this))
{
    setObjectName(QStringLiteral("analyticsTableDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    QLabel *heading = plainLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_model->setPageSize(0);
    m_model->setRows(items);
    m_table->setModel(m_model);
    m_table->setAccessibleName(title);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(close->text());
    // The Close button has the reject role, so a click on it reaches the dialog through the box's
    // rejected signal.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Leaves 24 px beside the dialog in a narrow window: a window 500 wide gives 476, one of 1200
    // gives the full 760. Without a parent it is 760 as well.
    resize(std::min(760, parent ? parent->window()->width() - 24 : 760), 480);
}

// The cards are created once, in the order of the metrics; later changes of width merely move
// them. Two columns hold until the first resize.
MetricGrid::MetricGrid(const std::vector<reports::Metric> &metrics, QWidget *parent)
    : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("metricGrid"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(12);
    for (const reports::Metric &metric : metrics)
        m_cards << new MetricCard(metric, this);
    arrange(2);
}

void MetricGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit itself still counts as narrow: 600 px gives two columns, 601 gives four.
    arrange(event->size().width() > 600 ? 4 : 2);
}

// Returns early when the count is unchanged, so dragging the window's edge doesn't lay the cards
// out again at each step. The sixth card, index 5, sits in row 2, column 1 with two columns, and
// in row 1, column 1 with four.
void MetricGrid::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Takes the cards out of the grid without deleting them: they remain children of this widget
    // and are added again below.
    for (QWidget *card : m_cards)
        m_grid->removeWidget(card);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
    // Goes through all four columns, not just those in use. After a change from four to two,
    // columns 2 and 3 would otherwise keep their stretch and leave half of the width empty.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

namespace {
// The parent is also the context of the connection, so the callback can't run once the panel
// holding the button is gone.
QPushButton *askAiButton(const std::function<void()> &askAi, QWidget *parent)
{
    auto *button = new QPushButton(Icons::icon(kRobot), QStringLiteral("Ask AI for Insights"), parent);
    button->setObjectName(QStringLiteral("askAiForInsights"));
    button->setAccessibleName(button->text());
    QObject::connect(button, &QPushButton::clicked, parent, askAi);
    return button;
}
} // namespace

// The panel is made without a parent, so the caller has to place it in a layout or otherwise own
// it. The stretches at both ends keep the content in the middle of the height.
QWidget *emptyState(const QString &message, const std::function<void()> &askAi)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("emptyState"));
    panel->setProperty(loadstates::emptyMark, true);
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    auto *icon = new QLabel(panel);
    icon->setPixmap(Icons::pixmap(kChartSimple, Icons::Style::Solid, 80, Theme::color(Theme::Role::MutedText)));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(message, panel);
    text->setObjectName(QStringLiteral("emptyMessage"));
    QFont font = text->font();
    font.setPixelSize(16);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(askAiButton(askAi, panel), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

// Also returned without a parent, for the caller to own.
QWidget *failedState(const QString &failure, const std::function<void()> &retry, const std::function<void()> &askAi)
{
    LoadFailedView *failed = failedView(failure, nullptr);
    QObject::connect(failed, &LoadFailedView::retryRequested, failed, retry);
    // Goes in ahead of the last item of the view's column, so that item stays at the bottom.
    failed->column()->insertWidget(failed->column()->count() - 1, askAiButton(askAi, failed), 0, Qt::AlignHCenter);
    return failed;
}

// A chip carries its code as a property, apart from the label it shows. If the given choice
// matches no code, no chip starts out checked. The signal is connected after the initial check, so
// building the chips doesn't announce a choice.
ChoiceChips::ChoiceChips(const std::vector<reports::Choice> &choices, const QString &chosen, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const reports::Choice &choice : choices) {
        auto *chip = new QPushButton(choice.label, this);
        chip->setCheckable(true);
        chip->setChecked(choice.code == chosen);
        chip->setProperty("code", choice.code);
        chip->setAccessibleName(choice.label);
        chip->setCursor(Qt::PointingHandCursor);
        m_group->addButton(chip);
        flow->addWidget(chip);
    }
    m_group->setExclusive(true);
    // The choice follows the chip's state, which a screen reader's action changes without a click.
    connect(m_group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *chip, bool checked) {
        // Going from one chip to another toggles two of them, the old one off and the new one on.
        // Passing over the first leaves a single chosenChanged for the change.
        if (!checked)
            return;
        restyle();
        emit chosenChanged(chip->property("code").toString());
    });
    restyle();
}

// Gives an empty string while no chip is checked.
QString ChoiceChips::chosen() const
{
    QAbstractButton *checked = m_group->checkedButton();
    return checked ? checked->property("code").toString() : QString();
}

// Blocking the group holds back buttonToggled, and with it both chosenChanged and the restyling,
// which is why restyle() is called by hand. A code that no chip has leaves the earlier choice
// standing, because an exclusive group doesn't let its checked button be unchecked.
void ChoiceChips::setChosen(const QString &code)
{
    const QSignalBlocker quiet(m_group);  // chosen here, not by the user
    for (QAbstractButton *chip : m_group->buttons())
        chip->setChecked(chip->property("code").toString() == code);
    restyle();
}

// Looks a chip up by its shown label, not its code; null when there is none.
QAbstractButton *ChoiceChips::chip(const QString &label) const
{
    for (QAbstractButton *chip : m_group->buttons())
        if (chip->text() == label)
            return chip;
    return nullptr;
}

// Goes over the whole group, because a new choice changes two chips: the one that gains the bold
// text, the tint and the primary border, and the one that loses them.
void ChoiceChips::restyle()
{
    const QString border = Theme::css(Theme::Role::Border);
    const QString tint = Theme::css(Theme::withAlpha(Theme::Role::Primary, 0.15));
    for (QAbstractButton *chip : m_group->buttons()) {
        const bool on = chip->isChecked();
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 12px;"
                                           " font-weight: %2; background: %3; }")
                                .arg(on ? Theme::css(Theme::Role::Primary) : border, on ? QStringLiteral("bold") : QStringLiteral("normal"),
                                     on ? tint : QStringLiteral("transparent")));
    }
}
