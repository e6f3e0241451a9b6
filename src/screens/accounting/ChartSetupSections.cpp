/*
 * Builds the visual pieces of the bookkeeping set-up: the strip of steps, status and warning
 * lines, the list of existing records and the card of templates to choose from. Nothing is applied
 * or loaded here; a click, double click or Enter becomes a signal carrying a position, and the
 * receiver acts on it. The template card stores each entry's position in the full list on the
 * entry itself, because it may show only some of them. Action buttons start disabled and follow
 * the view's current entry.
 */
#include "screens/accounting/ChartSetupSections.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using accounting::setup::RowKind;

namespace chartsetup {

namespace {
// Position of the template in the full list, set on the template's entry and on each row below it.
constexpr int kTemplateRole = Qt::UserRole + 1;
// Position of a row within its template's treeRows, set on child entries only.
constexpr int kRowRole = Qt::UserRole + 2;

QString orNA(const Json &row, const char *key)
{
    const QString text = json::str(row, key);
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

// Gives the second line of a row's entry. A tax leaves the switch for the last return: with amount
// "20" and an empty description it reads "Amount %: 20 N/A".
QString rowDetail(RowKind kind, const Json &row)
{
    switch (kind) {
    case RowKind::Account: return QStringLiteral("Code: ") + orNA(row, "code");
    case RowKind::Journal: return QStringLiteral("ID: ") + orNA(row, "id");
    case RowKind::Tax: break;
    }
    return QStringLiteral("Amount %: ") + orNA(row, "amount") + u' ' + orNA(row, "description");
}

// A list sized to its rows: the page scrolls, not the list.
void growWithRows(QTreeView *view)
{
    // The scroll bar can be off only because the size policy below lets the view become as tall as
    // its contents; with a fixed height, the lower rows would be out of reach.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Shared by both lists. The model is set here, which also creates the selection model, so callers
// can connect to that as soon as they have the view.
QTreeView *listView(QStandardItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setModel(model);
    view->setHeaderHidden(true);
    // Holds because each entry has exactly two lines, a name and a detail. An entry with more
    // lines would be cut to the common height.
    view->setUniformRowHeights(true);
    // Standard items are editable by default, so without this a double click would open a text
    // editor on the entry.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAccessibleName(name);
    view->setFocusPolicy(Qt::StrongFocus);
    view->header()->setSectionResizeMode(QHeaderView::Stretch);
    growWithRows(view);
    // Opening or closing an entry changes the height the view needs, and the layout only asks for
    // the size again when told that it changed.
    QObject::connect(view, &QTreeView::expanded, view, [view] { view->updateGeometry(); });
    QObject::connect(view, &QTreeView::collapsed, view, [view] { view->updateGeometry(); });
    return view;
}

QPushButton *actionButton(char32_t icon, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(icon), text, parent);
    b->setAccessibleName(text);
    // Nothing is current at first, so there is nothing to act on; the owner enables the button
    // once the view has a current entry.
    b->setEnabled(false);
    return b;
}

// Enter on an entry acts like a double click.
class EnterActivates : public QObject {
public:
    using QObject::QObject;
    // Must be set before the filter is installed, because eventFilter calls it without checking
    // that it holds a function.
    std::function<void(const QModelIndex &)> activated;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (view && event->type() == QEvent::KeyPress) {
            // Return is the main key and Enter the one on the number pad; Qt reports them
            // separately.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && view->currentIndex().isValid()) {
                activated(view->currentIndex());
                // Returning true stops the key here, so the view does not handle it as well. With
                // no current entry it falls through and is treated as usual.
                return true;
            }
        }
        return false;
    }
};
} // namespace

// The flags in done follow the order of the labels: accounts, charts, journals, taxes, defaults.
// The loop bound must match the number of labels.
QFrame *stepsHeader(const QList<bool> &done, const Translate &tr, QWidget *parent)
{
    static const char *labels[] = {"accounting.steps.accounts", "accounting.steps.charts", "accounting.steps.journals",
                                   "accounting.steps.taxes", "accounting.steps.defaults"};
    QFrame *box = card(parent);
    box->setObjectName(QStringLiteral("setupSteps"));
    auto *row = new QHBoxLayout(box);
    for (int i = 0; i < 5; ++i) {
        auto *step = new QWidget(box);
        auto *column = new QVBoxLayout(step);
        column->setContentsMargins(2, 4, 2, 4);
        auto *mark = new QLabel(step);
        // value() gives false past the end, so a list of two flags simply shows the last three
        // steps as not done.
        const bool isDone = done.value(i);
        mark->setPixmap(Icons::pixmap(isDone ? Icons::CircleCheck : Icons::Circle, isDone ? Icons::Style::Solid : Icons::Style::Regular, 22,
                                      Theme::color(isDone ? Theme::Role::Success : Theme::Role::StatusGrey)));
        column->addWidget(mark, 0, Qt::AlignHCenter);
        QLabel *label = plainLabel(tr(QString::fromLatin1(labels[i])), step);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setMaximumWidth(90);
        // Room for two lines is kept even when a label needs one, so steps with short and long
        // translations take the same height.
        label->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
        label->setStyleSheet(isDone ? QStringLiteral("font-weight: 600;") : QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        // The state is otherwise told only by icon, weight and colour, which a screen reader
        // cannot pass on.
        label->setAccessibleDescription(isDone ? QStringLiteral("Completed") : QStringLiteral("Not Done"));
        column->addWidget(label, 0, Qt::AlignHCenter);
        row->addWidget(step, 1);
    }
    return box;
}

// The icon on the left stands for the subject and keeps its colour; the mark and the words on the
// right show the state and share one colour chosen from done.
QWidget *statusTile(char32_t icon, const QString &title, const QString &subtitle, bool done, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(tile);
    picture->setPixmap(Icons::pixmap(icon, Icons::Style::Solid, 24, Theme::color(Theme::Role::PrimaryText)));
    row->addWidget(picture);
    auto *texts = new QVBoxLayout;
    QLabel *heading = plainLabel(title, tile);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    QLabel *sub = plainLabel(subtitle, tile);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    const Theme::Role role = done ? Theme::Role::Success : Theme::Role::Error;
    auto *mark = new QLabel(tile);
    mark->setPixmap(Icons::pixmap(done ? Icons::CircleCheck : Icons::TriangleExclamation, Icons::Style::Solid, 20, Theme::color(role)));
    row->addWidget(mark);
    QLabel *state = plainLabel(done ? QStringLiteral("Completed") : QStringLiteral("Not Done"), tile);
    state->setObjectName(QStringLiteral("stepState"));
    state->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(Theme::css(role)));
    row->addWidget(state);
    return tile;
}

QWidget *warningLine(const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    // This stretch and the one at the end share the spare width, which keeps the mark and text
    // together in the middle.
    row->addStretch(1);
    auto *mark = new QLabel(line);
    mark->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 18, Theme::color(Theme::Role::Warning)));
    row->addWidget(mark);
    QLabel *label = plainLabel(text, line);
    label->setObjectName(QStringLiteral("setupWarning"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    row->addWidget(label);
    row->addStretch(1);
    return line;
}

// The list is flat and keeps the order of records, so a row number in the view is also the
// position in that list. Sorting or filtering the model would break this, as openRequested sends
// the bare row.
OwnRecordList::OwnRecordList(const QList<Json> &records, const QString &name, bool showCompleted, QWidget *parent)
    : QWidget(parent)
{
    auto *model = new QStandardItemModel(this);
    for (const Json &record : records) {
        auto *item = new QStandardItem(json::str(record, "name") + u'\n' + json::str(record, "country_code"));
        item->setToolTip(plainToolTip(json::str(record, "name")));
        if (showCompleted)
            item->setIcon(Icons::icon(Icons::CircleCheck, Icons::Style::Solid, Theme::color(Theme::Role::Success)));
        model->appendRow(item);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = listView(model, name, this);
    m_view->setRootIsDecorated(false);
    column->addWidget(m_view);
    m_open = actionButton(Icons::OpenOutside, QStringLiteral("Open rows"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    column->addLayout(buttons);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { m_open->setEnabled(current.isValid()); });
    // The button is enabled only while an entry is current, so the row sent here is a real
    // position and not -1.
    connect(m_open, &QPushButton::clicked, this, [this] { emit openRequested(m_view->currentIndex().row()); });
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) { emit openRequested(index.row()); });
    // The view is the filter's parent, so the filter lives as long as the view it watches.
    auto *enter = new EnterActivates(m_view);
    enter->activated = [this](const QModelIndex &index) { emit openRequested(index.row()); };
    m_view->installEventFilter(enter);
}

// The numbers in shown are positions in all and must lie within it. With shown holding 3 and 5,
// the second entry sits in view row 1 but stands for template 5, and 5 is what the signals report.
TemplateSection::TemplateSection(RowKind kind, const QList<Json> &all, const QList<int> &shown, const Texts &texts,
                                 bool refreshable, QWidget *parent)
    : QFrame(parent), m_model(new QStandardItemModel(this))
{
    makeCard(this);
    auto *column = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(Icons::pixmap(Icons::Book, Icons::Style::Solid, 22, Theme::color(Theme::Role::PrimaryText)));
    header->addWidget(picture);
    auto *titles = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    QLabel *title = plainLabel(texts.title, this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    auto *info = new QLabel(this);
    info->setPixmap(Icons::pixmap(Icons::CircleInfo, Icons::Style::Solid, 14, Theme::color(Theme::Role::Info)));
    info->setToolTip(plainToolTip(texts.tooltip));
    titleRow->addWidget(info);
    titles->addLayout(titleRow);
    QLabel *subtitle = plainLabel(texts.subtitle, this);
    subtitle->setObjectName(QStringLiteral("templateCount"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // Created before the check for an empty list, so templates can be asked for again even when
    // there are none to show.
    if (refreshable) {
        m_refresh = new QPushButton(Icons::icon(Icons::RotateRight), QString(), this);
        m_refresh->setToolTip(QStringLiteral("Refresh"));
        m_refresh->setAccessibleName(QStringLiteral("Refresh templates"));
        connect(m_refresh, &QPushButton::clicked, this, &TemplateSection::refreshRequested);
        header->addWidget(m_refresh);
    }
    column->addLayout(header);
    column->addWidget(divider(this));

    // Leaving here means the view and its buttons are never made, which is why currentTemplate()
    // and setCurrentTemplate() test m_view first.
    if (shown.isEmpty()) {
        QLabel *empty = plainLabel(texts.empty, this);
        empty->setObjectName(QStringLiteral("noTemplates"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return;
    }
    if (!texts.hint.isEmpty()) {
        auto *strip = new QFrame(this);
        strip->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 6px; } QLabel { color: %2; }")
                                 .arg(Theme::css(Theme::Role::InfoSurface), Theme::css(Theme::Role::Text)));
        auto *row = new QHBoxLayout(strip);
        auto *icon = new QLabel(strip);
        icon->setPixmap(Icons::pixmap(texts.hintIcon, Icons::Style::Solid, 18, Theme::color(Theme::Role::Info)));
        row->addWidget(icon);
        QLabel *hint = plainLabel(texts.hint, strip);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-weight: bold;"));
        row->addWidget(hint, 1);
        column->addWidget(strip);
    }

    for (int index : shown) {
        const Json &templ = all.at(index);
        const QString name = json::str(templ, "country_name");
        // The fallback name is used only when country_name is missing or not text; a name given as
        // an empty string is shown as it is.
        auto *item = new QStandardItem((name.isEmpty() && !json::at(templ, "country_name").is_string() ? texts.unnamed : name)
                                       + QStringLiteral("\nCode: ") + orNA(templ, "country_code"));
        item->setData(index, kTemplateRole);
        item->setIcon(Icons::icon(Icons::List, Icons::Style::Solid, Theme::color(Theme::Role::Neutral)));
        const QList<Json> rows = accounting::setup::treeRows(templ);
        for (int r = 0; r < rows.size(); ++r) {
            auto *child = new QStandardItem(json::str(rows[r], "name") + u'\n' + rowDetail(kind, rows[r]));
            // A row carries its template's position too, so Select and Advanced work on the right
            // template while one of its rows is current.
            child->setData(index, kTemplateRole);
            // Rows are numbered as treeRows returns them, so whoever receives rowRequested must
            // look the row up in that same list.
            child->setData(r, kRowRole);
            item->appendRow(child);
        }
        m_model->appendRow(item);
    }
    m_view = listView(m_model, texts.title, this);
    m_view->setObjectName(QStringLiteral("templateList"));
    column->addWidget(m_view);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_advanced = actionButton(Icons::Gear, texts.advanced, this);
    m_select = actionButton(Icons::CircleCheck, texts.select, this);
    m_select->setDefault(false);
    buttons->addWidget(m_advanced);
    buttons->addWidget(m_select);
    column->addLayout(buttons);

    // Follows the current entry rather than the selection, the same thing currentTemplate() reads
    // when a button is clicked.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        m_select->setEnabled(current.isValid());
        m_advanced->setEnabled(current.isValid());
    });
    connect(m_select, &QPushButton::clicked, this, [this] { emit selectRequested(currentTemplate()); });
    connect(m_advanced, &QPushButton::clicked, this, [this] { emit advancedRequested(currentTemplate()); });
    connect(m_view, &QTreeView::doubleClicked, this, &TemplateSection::activate);
    auto *enter = new EnterActivates(m_view);
    enter->activated = [this](const QModelIndex &index) { activate(index); };
    m_view->installEventFilter(enter);
}

// An entry without a parent is a template: its open state is switched and no signal goes out. An
// entry below one is a row, and both positions are sent so that it can be edited.
void TemplateSection::activate(const QModelIndex &index)
{
    if (!index.parent().isValid()) {
        m_view->setExpanded(index, !m_view->isExpanded(index));
        return;
    }
    emit rowRequested(index.data(kTemplateRole).toInt(), index.data(kRowRole).toInt());
}

// Gives the position in the full list, not the view row, and -1 when there is no list or no
// current entry.
int TemplateSection::currentTemplate() const
{
    if (!m_view || !m_view->currentIndex().isValid())
        return -1;
    return m_view->currentIndex().data(kTemplateRole).toInt();
}

// Searches the top-level entries by stored position because view rows may differ from it. A match
// becomes current, which also enables the buttons; if the template is not shown, the current entry
// stays as it was.
void TemplateSection::setCurrentTemplate(int index)
{
    if (!m_view)
        return;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r)->data(kTemplateRole).toInt() == index)
            m_view->setCurrentIndex(m_model->index(r, 0));
}

} // namespace chartsetup
