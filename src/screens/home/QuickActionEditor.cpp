/*
 * Edits the user's quick actions through a list of selected rows and a set of checkable chips,
 * both drawn from one QuickActionSelection. Control runs in a circle: a drag, a key press, a
 * remove button, a chip, the reset button or the custom-action dialog calls the selection, its
 * changed signal runs rebuild, and both views are made anew from its records. Rows and chips hold
 * indexes into those records, so they fit only the state they were built from. Drags, removals and
 * chip toggles are put off to the event loop, because the rebuild replaces the widgets involved.
 */
#include "screens/home/QuickActionEditor.h"
#include "screens/home/QuickActionView.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------

AddCustomQuickActionDialog::AddCustomQuickActionDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addCustomQuickAction"));
    setWindowTitle(QStringLiteral("Add custom quick action"));
    auto *layout = new QVBoxLayout(this);
    auto *title = plainLabel(QStringLiteral("Add custom quick action"), this);
    title->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold;"));
    layout->addWidget(title);

    // Makes one labelled input with its hidden error text and hands both back through the pointer
    // references, so one call fills m_label and m_labelError. Object names come from the field's
    // name: "Label" gives "label" and "labelError".
    auto field = [this, layout](const QString &name, QLineEdit *&edit, QLabel *&error) {
        auto *label = plainLabel(name, this);
        edit = new QLineEdit(this);
        edit->setObjectName(name.toLower());
        edit->setAccessibleName(name);
        label->setBuddy(edit);
        error = plainLabel(QStringLiteral("Required"), this);
        error->setObjectName(name.toLower() + QStringLiteral("Error"));
        error->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(Theme::css(Theme::Role::Error)));
        error->hide();
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(error);
    };
    field(QStringLiteral("Label"), m_label, m_labelError);
    field(QStringLiteral("Route"), m_route, m_routeError);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAccessibleName(cancel->text());
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setAccessibleName(m_add->text());
    m_add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddCustomQuickActionDialog::submit);
}

void AddCustomQuickActionDialog::submit()
{
    // The text is trimmed for the test, so a field holding only spaces counts as empty.
    const bool labelOk = !m_label->text().trimmed().isEmpty();
    const bool routeOk = !m_route->text().trimmed().isEmpty();
    // Both messages are set before leaving, so one press marks both fields if need be and clears
    // the mark on one filled in since.
    m_labelError->setVisible(!labelOk);
    m_routeError->setVisible(!routeOk);
    if (!labelOk || !routeOk)
        return;
    // The record has to be stored before accept(), whose accepted signal makes the editor read
    // result().
    m_result = QuickActions::custom(m_label->text(), m_route->text());
    accept();
}

// ---------------------------------------------------------------------------------------------

QuickActionEditor::QuickActionEditor(const Translations &translations, QWidget *parent)
    : QWidget(parent), m_translations(translations)
{
    setObjectName(QStringLiteral("quickActionEditor"));
    Icons::load();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);

    // The header expands and collapses the section.
    m_header = new QToolButton(frame);
    m_header->setObjectName(QStringLiteral("quickActionsHeader"));
    m_header->setCheckable(true);
    m_header->setChecked(false);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_header->setAutoRaise(true);
    m_header->setIcon(Icons::icon(0xF009));
    m_header->setIconSize(QSize(20, 20));
    const QString title = m_translations.translate(QStringLiteral("settings.customize_quick_actions_title"));
    const QString subtitle = m_translations.translate(QStringLiteral("settings.customize_quick_actions_subtitle"));
    m_header->setText(title);
    m_header->setAccessibleName(title);
    m_header->setAccessibleDescription(subtitle);
    m_header->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 6px; }"));
    column->addWidget(m_header);
    // The subtitle wraps under the header rather than widening a narrow window.
    auto *subtitleLabel = plainLabel(subtitle, frame);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setContentsMargins(32, 0, 6, 0);
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    column->addWidget(subtitleLabel);

    m_body = new QWidget(frame);
    m_body->setObjectName(QStringLiteral("quickActionsBody"));
    // Hidden to match the unchecked header: toggled fires only on a change, so the two must start
    // in agreement.
    m_body->hide();
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(divider(m_body));
    body->addWidget(plainLabel(m_translations.translate(QStringLiteral("settings.selected_actions")), m_body));

    m_list = new QListWidget(m_body);
    m_list->setObjectName(QStringLiteral("selectedActions"));
    m_list->setAccessibleName(m_translations.translate(QStringLiteral("settings.selected_actions")));
    m_list->setFixedHeight(240);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Key presses go to the list, so the editor filters them to see Ctrl+Up and Ctrl+Down before
    // the list does.
    m_list->installEventFilter(this);
    body->addWidget(m_list);
    // A drag moves the row in the view; the list of records follows, and the view is then
    // drawn again from it (row widgets do not travel with a moved row).
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                // Row moves reported while rebuildList refills the view are not the user's and
                // must not reach the selection.
                if (m_rebuilding)
                    return;
                // Waits until the drop has finished, as the rebuild clears the list. The
                // destination is the row to insert before, counted with the moved row still in
                // place: dragging the first of three rows to the end gives start 0 and row 3.
                QTimer::singleShot(0, this, [this, start, row] { m_selection.reorderSelected(start, row); });
            });

    body->addWidget(divider(m_body));
    body->addWidget(plainLabel(m_translations.translate(QStringLiteral("settings.available_actions")), m_body));
    m_chipArea = new QWidget(m_body);
    m_chipArea->setObjectName(QStringLiteral("availableActions"));
    // Passing the parent installs the layout on m_chipArea; rebuildChips relies on finding exactly
    // this type there.
    new FlowLayout(8, 6, m_chipArea);
    body->addWidget(m_chipArea);
    body->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    auto *addCustom = new QPushButton(Icons::icon(0x2B), QStringLiteral("Add custom"), m_body);
    addCustom->setObjectName(QStringLiteral("addCustom"));
    addCustom->setAccessibleName(addCustom->text());
    auto *reset = new QPushButton(Icons::icon(0xF2EA), m_translations.translate(QStringLiteral("settings.reset_to_default")), m_body);
    reset->setObjectName(QStringLiteral("resetToDefault"));
    reset->setAccessibleName(reset->text());
    buttons->addWidget(addCustom);
    buttons->addSpacing(12);
    buttons->addWidget(reset);
    buttons->addStretch();
    body->addLayout(buttons);
    column->addWidget(m_body);

    connect(m_header, &QToolButton::toggled, this, &QuickActionEditor::setExpanded);
    connect(addCustom, &QPushButton::clicked, this, &QuickActionEditor::_showAddCustomDialog);
    connect(reset, &QPushButton::clicked, &m_selection, &QuickActionSelection::resetToDefault);
    connect(&m_selection, &QuickActionSelection::changed, this, &QuickActionEditor::rebuild);

    // Comes last, so that a change reported here already finds rebuild connected and the list and
    // chip area made.
    m_selection.initActions();
}

// Asks whether the body would show within the editor, so the answer is also right while the editor
// itself is not on screen.
bool QuickActionEditor::isExpanded() const { return m_body->isVisibleTo(const_cast<QuickActionEditor *>(this)); }

void QuickActionEditor::setExpanded(bool expanded)
{
    m_body->setVisible(expanded);
    // Keeps the header in step when the call comes from code. setChecked then emits toggled, which
    // enters this method once more and ends here because the states agree.
    if (m_header->isChecked() != expanded)
        m_header->setChecked(expanded);
}

void QuickActionEditor::rebuild()
{
    // Both halves are redrawn on each change, since a chip's checked state depends on the selected
    // list.
    rebuildList();
    rebuildChips();
}

void QuickActionEditor::rebuildList()
{
    m_rebuilding = true;
    // clear() drops the current row, so its number is kept to be restored at the end.
    const int current = m_list->currentRow();
    m_list->clear();
    const QList<QuickAction> &selected = m_selection.selected();
    for (int i = 0; i < selected.size(); ++i) {
        const QuickAction &action = selected.at(i);
        const QString text = QuickActionView::editorText(action, m_translations);
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, QStringLiteral("selected_%1").arg(i));
        // The item has no text of its own, as the row widget draws it; assistive tools read it
        // from this role.
        item->setData(Qt::AccessibleTextRole, text);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("selected_%1").arg(i));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        auto *avatar = new QLabel(row);
        avatar->setFixedSize(32, 32);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: palette(midlight); border-radius: 16px;"));
        avatar->setPixmap(QuickActionView::pixmap(action, 16));
        layout->addWidget(avatar);
        auto *label = plainLabel(text, row);
        label->setObjectName(QStringLiteral("text"));
        layout->addWidget(label, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setIcon(Icons::icon(0xF056, Icons::Style::Solid, Theme::color(Theme::Role::Error)));
        remove->setAutoRaise(true);
        remove->setToolTip(plainToolTip(QStringLiteral("Remove ") + text));
        remove->setAccessibleName(QStringLiteral("Remove ") + text);
        // The index is captured by value and belongs to this build of the list. The removal is
        // deferred so that the row is not taken away while its button is still delivering the
        // click.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            QTimer::singleShot(0, this, [this, i] { m_selection.removeActionAt(i); });
        });
        layout->addWidget(remove);
        // The view sizes a row from its item, not from the widget set on it, so the widget's hint
        // is copied over.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    // The row is restored by number, not by action. With the last of three rows current, removing
    // one leaves rows 0 and 1, so 2 no longer fits and no row is made current.
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    m_rebuilding = false;
}

void QuickActionEditor::rebuildChips()
{
    auto *flow = static_cast<FlowLayout *>(m_chipArea->layout());
    // takeAt gives up the layout item, which is deleted here; deleting it does not delete its
    // widget. The chip goes through deleteLater, so events still under way for it can finish.
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_chips.clear();
    const QList<QuickAction> &available = m_selection.available();
    for (int i = 0; i < available.size(); ++i) {
        const QuickAction &action = available.at(i);
        auto *chip = new QPushButton(QuickActionView::icon(action), QuickActionView::editorText(action, m_translations),
                                     m_chipArea);
        chip->setObjectName(QStringLiteral("chip"));
        chip->setIconSize(QSize(18, 18));
        chip->setCheckable(true);
        // Set before toggled is connected, so showing the initial state does not count as a choice
        // by the user.
        chip->setChecked(m_selection.isSelected(action));
        chip->setAccessibleName(chip->text());
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 14px;"
                                           " padding: 4px 10px; } QPushButton:checked { background: palette(highlight);"
                                           " color: palette(highlighted-text); }"));
        // The index refers to the available list as drawn now, and the change is deferred because
        // the rebuild discards this chip.
        connect(chip, &QPushButton::toggled, this, [this, i](bool on) {
            QTimer::singleShot(0, this, [this, i, on] { m_selection.setOfferedSelected(i, on); });
        });
        flow->addWidget(chip);
        m_chips << chip;
    }
    // The new chips may wrap into a different number of lines, so the surrounding layout is told
    // to ask for the size again.
    m_chipArea->updateGeometry();
}

void QuickActionEditor::_showAddCustomDialog()
{
    auto *dialog = new AddCustomQuickActionDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This result() is the dialog class's own, returning the record, and hides QDialog's integer
    // one; the pointer must keep its derived type. The record is copied during accepted, before
    // the closed dialog is deleted.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { m_selection.addCustom(dialog->result()); });
    dialog->open();
}

void QuickActionEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A style sheet fixes a widget's palette when it is applied: applied again, the header takes
    // the colours of the theme just chosen instead of those it was made in.
    if (event->type() == QEvent::PaletteChange)
        for (QWidget *styled : findChildren<QWidget *>())
            if (!styled->styleSheet().isEmpty())
                styled->setStyleSheet(styled->styleSheet());
}

bool QuickActionEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Up / Ctrl+Down move the current row: the keyboard's way of dragging.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_list->currentRow();
        // A current row of -1 means there is none, and nothing to move. At either end of the list
        // the key falls through to the default handling.
        if (key->modifiers() & Qt::ControlModifier && row >= 0) {
            if (key->key() == Qt::Key_Up && row > 0) {
                m_selection.reorderSelected(row, row - 1);
                // rebuildList restores the old row number, which now holds the neighbour, so the
                // current row is set to follow the moved action.
                m_list->setCurrentRow(row - 1);
                return true;
            }
            if (key->key() == Qt::Key_Down && row + 1 < m_list->count()) {
                // The destination is again the row to insert before, counted prior to the move:
                // row 1 going down one place needs 3, since 2 is the gap right behind itself and
                // would leave it there.
                m_selection.reorderSelected(row, row + 2);
                m_list->setCurrentRow(row + 1);
                // Reports the key as handled, so the list does not also move its current row.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
