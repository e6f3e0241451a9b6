/*
 * Builds the page shared by the document editors and moves data both ways through it. A subclass
 * calls buildShell() first, which makes the widgets, then showShell() at each render to push its
 * state into them; what the user does comes back through the virtual hooks, and the subclass holds
 * the values. A save passes the gates of requestSave() and may be parked in m_saveAfterLines until
 * linesSettled() starts it again. Leaving or covering the page sends line values that are still
 * waiting.
 */
#include "screens/invoicing/DocumentEditor.h"

#include "core/list/RecordTableModel.h"  // declares Json as a QVariant type before any use here

#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceTotals.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/FloatingButton.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kEditorTagGlyph = 0xF02B;
// Six seconds, since the message of takeChart() has to outlast the change of page that follows it.
constexpr int kGateMessageMs = 6000;

// The button shows an icon and no text, so its name goes to both the tooltip and the accessible
// name.
QToolButton *shellButton(char32_t glyph, const QString &name, const char *objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(Icons::icon(glyph));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

// Puts a caption and, below it, a line edit into the column. Both are children of `parent`, and
// the caption has the field as its buddy, so a mnemonic in the caption would focus the field.
QLineEdit *labelledField(const QString &label, char32_t glyph, const char *name, QWidget *parent, QVBoxLayout *into)
{
    auto *title = plainLabel(label, parent);
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(label);
    decorateField(field, Icons::icon(glyph));
    title->setBuddy(field);
    into->addWidget(title);
    into->addWidget(field);
    return field;
}

// setText() moves the cursor to the end and clears the undo history. A render that brings back
// what the user has just typed must therefore leave the field alone, or typing in the middle of a
// text would jump.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}
} // namespace

// No widget is made here: the pointers stay null until buildShell() runs, and showShell(),
// hideEvent() and linesHaveWaitingWork() test for that.
DocumentEditor::DocumentEditor(invoicing::DocumentKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    // A missing language file leaves every text as its key.
    m_texts.loadCurrent();
}

DocumentEditor::~DocumentEditor() = default;

// Stacks the app bar, the share strip and the body in the page's layout, the body taking the spare
// height. The updating layer and the add button are left out of that layout, as they lie over the
// body. Meant to run once for an editor, before the first showShell().
void DocumentEditor::buildShell(const Shell &shell, const CustomerCardWords &words)
{
    setObjectName(QLatin1String(shell.objectName));
    m_notLoaded = shell.notLoaded;
    m_sessionNotRefreshed = shell.sessionNotRefreshed.isEmpty() ? shell.notLoaded : shell.sessionNotRefreshed;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar(shell));

    m_shareStrip = new QFrame(this);
    m_shareStrip->setObjectName(QStringLiteral("shareStrip"));
    m_shareStrip->setStyleSheet(QStringLiteral("QFrame#shareStrip { background: %1; }").arg(Theme::css(Theme::Role::InfoSurface)));
    auto *strip = new QHBoxLayout(m_shareStrip);
    auto *stripText = plainLabel(tr("Copy the sharable link and share it with your partners"), m_shareStrip);
    stripText->setWordWrap(true);
    strip->addWidget(stripText, 1);
    auto *copy = shellButton(Icons::Copy, tr("Copy link"), "copyLinkButton", m_shareStrip);
    // The link is asked for at the click, so it is the document's current one and not the one
    // known when the shell was built.
    connect(copy, &QToolButton::clicked, this, [this] { invoicing::copyShareLink(this, shareLink()); });
    strip->addWidget(copy);
    layout->addWidget(m_shareStrip);

    m_body = new QStackedWidget(this);
    // The order of the two pages is a rule: showShell() picks index 0 for loading and index 1 for
    // the form.
    m_body->addWidget(buildLoadingView(shell));
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QLatin1String(shell.formName));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildForm(shell, words));
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    // Covers the body while a line request runs, so clicks do not reach the form beneath.
    // placeFloating() gives it the body's geometry, which leaves the app bar uncovered.
    m_updatingLayer = new QWidget(this);
    m_updatingLayer->setObjectName(QStringLiteral("updatingLayer"));
    m_updatingLayer->setAttribute(Qt::WA_StyledBackground);
    m_updatingLayer->setStyleSheet(QStringLiteral("QWidget#updatingLayer { background: %1; }")
                                       .arg(Theme::css(Theme::withAlpha(Theme::Role::Overlay, 0.3))));
    auto *layerLayout = new QVBoxLayout(m_updatingLayer);
    auto *layerCard = plainLabel(tr("Updating line items..."), m_updatingLayer);
    layerCard->setAutoFillBackground(true);
    layerCard->setMargin(16);
    layerLayout->addWidget(layerCard, 0, Qt::AlignCenter);
    m_updatingLayer->hide();

    m_addButton = new QPushButton(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                  QString(), this);
    m_addButton->setObjectName(QStringLiteral("addLineButton"));
    m_addButton->setAccessibleName(shell.addLineName);
    m_addButton->setToolTip(m_addButton->accessibleName());
    m_addButton->setFixedSize(56, 56);
    // A radius of 28 is half the fixed size of 56, which makes the button round; change the two
    // together.
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 28px; }")
                                   .arg(Theme::css(Theme::Role::Primary)));
    connect(m_addButton, &QPushButton::clicked, this, [this] { _addLineItem(); });
    MessageBar::keepClear(m_addButton);
    floatAtFoot(m_addButton, 20);

    auto *back = new QShortcut(QKeySequence::Back, this);
    // The shortcut answers while the focus is in this editor or a child of it, so another page in
    // the same window can use the same key for itself.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { BackControl::goBack(this); });
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] {
        // The key follows the button: where save is hidden or disabled, the shortcut does nothing.
        // requestSave() still makes its own checks.
        if (m_save->isVisible() && m_save->isEnabled())
            requestSave();
    });
}

// Makes the bar with an empty title, which showShell() fills. The row is kept in m_barRow so a
// document can add its own buttons, and the title's stretch pushes save to the far end.
QWidget *DocumentEditor::buildAppBar(const Shell &shell)
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QLatin1String(shell.appBarName));
    m_barRow = new QHBoxLayout(bar);
    m_barRow->setContentsMargins(4, 4, 4, 4);
    auto *back = shellButton(Icons::ArrowLeft, tr("Back"), "backButton", bar);
    connect(back, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(back, this);
    m_barRow->addWidget(back);
    m_title = plainLabel(QString(), bar);
    m_title->setObjectName(QLatin1String(shell.titleName));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    m_title->setFont(f);
    m_barRow->addWidget(m_title, 1);
    m_save = shellButton(Icons::FloppyDisk, shell.saveName, "saveButton", bar);
    connect(m_save, &QToolButton::clicked, this, &DocumentEditor::requestSave);
    m_barRow->addWidget(m_save);
    return bar;
}

QWidget *DocumentEditor::buildLoadingView(const Shell &shell)
{
    // m_body is the parent here, so buildShell() has to create the stack before it calls this
    // method.
    auto *view = new QWidget(m_body);
    view->setObjectName(QLatin1String(shell.loadingName));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *icon = new QLabel(view);
    icon->setFixedSize(80, 80);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(shell.loadingGlyph, Icons::Style::Solid, 40, Theme::color(Theme::Role::PrimaryText)));
    // Half of the 80 pixel square, so the tinted background is a circle around the icon.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 40px;")
                            .arg(Theme::css(Theme::withAlpha(Theme::Role::Primary, 0.1))));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = plainLabel(shell.loadingText, view);
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPointSize(16);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::PrimaryText)));
    layout->addWidget(text);
    layout->addStretch();
    return view;
}

// Lays out the cards from top to bottom and keeps the layout in m_formLayout for a document's
// further sections. The form is made without a parent; the scroll area takes ownership in
// setWidget().
QWidget *DocumentEditor::buildForm(const Shell &shell, const CustomerCardWords &words)
{
    auto *form = new QWidget;
    m_formLayout = new QVBoxLayout(form);
    m_formLayout->setContentsMargins(12, 12, 12, 80);  // room for the add button over the last card
    m_formLayout->setSpacing(12);

    m_statusCard = new QFrame(form);
    m_statusCard->setObjectName(QStringLiteral("statusCard"));
    auto *statusRow = new QHBoxLayout(m_statusCard);
    m_statusChip = plainLabel(QString(), m_statusCard);
    m_statusChip->setObjectName(QStringLiteral("statusChip"));
    statusRow->addWidget(m_statusChip, 0, Qt::AlignVCenter);
    statusRow->addSpacing(12);
    // The action buttons scroll sideways when the card is narrower than they are.
    auto *actionsScroll = new QScrollArea(m_statusCard);
    actionsScroll->setObjectName(QStringLiteral("statusActions"));
    actionsScroll->setFrameShape(QFrame::NoFrame);
    actionsScroll->setWidgetResizable(true);
    actionsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself takes no focus, so Tab goes straight to the buttons inside it.
    actionsScroll->setFocusPolicy(Qt::NoFocus);
    m_statusButtons = new QWidget;
    // The row has to exist before setWidget(), and it has to stay a QHBoxLayout:
    // beginStatusButtons() and endStatusButtons() cast the widget's layout to that type unchecked.
    new QHBoxLayout(m_statusButtons);
    actionsScroll->setWidget(m_statusButtons);
    statusRow->addWidget(actionsScroll, 1);
    m_formLayout->addWidget(m_statusCard);

    m_customer = new InvoiceCustomerSection(words, form);
    connect(m_customer, &InvoiceCustomerSection::pickRequested, this, [this] { pickCustomer(); });
    connect(m_customer, &InvoiceCustomerSection::editRequested, this, [this] { editCustomer(); });
    m_formLayout->addWidget(m_customer);
    m_formLayout->addWidget(buildDatesRow(shell));
    m_formLayout->addWidget(buildTermsCard(shell));
    m_linesSection = new InvoiceLinesSection(this, m_texts);
    m_formLayout->addWidget(m_linesSection);
    m_totals = new InvoiceTotalsSection(shell.commentsTitle, shell.commentsHint, form);
    // textChanged also fires when the program sets the text, unlike the textEdited signal of the
    // line edits. That is why showShell() compares before it writes the comments.
    connect(m_totals->comments(), &QPlainTextEdit::textChanged, this, [this] { commentsEdited(m_totals->comments()->toPlainText()); });
    m_formLayout->addWidget(m_totals);
    m_formLayout->addStretch();
    return form;
}

// Date and reference share the width equally. The row has no parent until buildForm() adds it to
// the form's layout.
QWidget *DocumentEditor::buildDatesRow(const Shell &shell)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *dateColumn = new QVBoxLayout;
    m_date = labelledField(shell.dateLabel, Icons::CalendarDays, "dateField", row, dateColumn);
    QAction *pick = fieldButton(m_date, Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition, tr("Pick a date"));
    connect(pick, &QAction::triggered, this, &DocumentEditor::openDatePicker);
    // textEdited comes from the user's typing alone, so the setText() of a render does not return
    // as an edit.
    connect(m_date, &QLineEdit::textEdited, this, [this](const QString &text) { dateEdited(text); });
    auto *referenceColumn = new QVBoxLayout;
    m_reference = labelledField(shell.referenceLabel, kEditorTagGlyph, "referenceField", row, referenceColumn);
    connect(m_reference, &QLineEdit::textEdited, this, [this](const QString &text) { referenceEdited(text); });
    layout->addLayout(dateColumn, 1);
    layout->addLayout(referenceColumn, 1);
    return row;
}

QWidget *DocumentEditor::buildTermsCard(const Shell &shell)
{
    auto *card = new SectionCard(Icons::Clock, shell.termsTitle, "termsCard");
    auto *row = new QHBoxLayout;
    auto *termsColumn = new QVBoxLayout;
    auto *termsTitle = plainLabel(shell.termsLabel, card);
    m_terms = new QComboBox(card);
    m_terms->setObjectName(QStringLiteral("termsChoice"));
    m_terms->setAccessibleName(shell.termsLabel);
    termsTitle->setBuddy(m_terms);
    termsColumn->addWidget(termsTitle);
    termsColumn->addWidget(m_terms);
    termsColumn->addStretch();
    // activated is sent for a user's choice and not for setCurrentIndex(), so showTerms() can
    // select an entry without reporting it as chosen. The code travels as the item's data, the
    // text is for display.
    connect(m_terms, &QComboBox::activated, this, [this](int index) {
        if (canEditNow() && index >= 0)
            termChosen(m_terms->itemData(index).toString());
    });
    m_sideColumn = new QVBoxLayout;
    m_side = labelledField(shell.sideLabel, Icons::CalendarDays, shell.sideName, card, m_sideColumn);
    // Typing is off: the value changes through the pick action, which asks the document, and is
    // shown at the next render.
    m_side->setReadOnly(true);
    QAction *pickSide = fieldButton(m_side, Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition, shell.sidePickTip);
    connect(pickSide, &QAction::triggered, this, [this] { sidePickRequested(); });
    auto *note = plainLabel(shell.optionalNote, card);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    m_sideColumn->addWidget(note);
    row->addLayout(termsColumn, 1);
    row->addLayout(m_sideColumn, 1);
    card->body()->addLayout(row);
    // Kept, like m_sideColumn above, so that a document can add its own widgets to this card after
    // the shell is built.
    m_termsBody = card->body();
    return card;
}

// Writes the whole state into the widgets and can be repeated at will: text fields and comments
// are touched only where they differ. Before buildShell() it does nothing.
void DocumentEditor::showShell(const ShellState &s)
{
    if (!m_body)
        return;
    m_title->setText(s.title);
    m_save->setVisible(s.saveShown);
    m_save->setEnabled(s.saveEnabled);
    m_body->setCurrentIndex(s.loading ? 0 : 1);
    m_shareStrip->setVisible(s.shareShown);
    m_statusCard->setVisible(s.statusShown);
    // While its save is unresolved the document takes nothing: what is shown stays what was sent.
    const bool editable = s.editable && !saveUnresolved();
    m_customer->fill(s.partner, editable);
    setTextKeepingCursor(m_date, s.date);
    setTextKeepingCursor(m_reference, s.reference);
    setTextKeepingCursor(m_side, s.side);
    for (QWidget *w : {static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_reference),
                       static_cast<QWidget *>(m_terms), static_cast<QWidget *>(m_side)})
        w->setEnabled(editable);
    m_linesSection->sync(s.items, editable, s.currency);
    m_totals->fill(invoicing::documentTotals(s.items), s.currency);
    // Setting the same text again would lose the cursor and the undo history, and would call
    // commentsEdited() through textChanged for no change.
    if (m_totals->comments()->toPlainText() != s.comments)
        m_totals->comments()->setPlainText(s.comments);
    m_totals->comments()->setEnabled(s.commentsEnabled && !saveUnresolved());
    m_updatingLayer->setVisible(isUpdatingLines());
    m_addButton->setVisible(s.addShown);
    m_addButton->setEnabled(!m_linesSection->addWithheld() && !saveUnresolved());
    placeFloating();
}

// Refills the choice only when the entries differ from those shown last, then selects by code.
// Renders with unchanged terms keep the existing items.
void DocumentEditor::showTerms(const std::vector<Json> &paymentTerms, const QString &code)
{
    const QList<DropdownEntry> entries = invoicing::termEntries(paymentTerms);
    // The sizes are compared first because std::equal walks the second list to the length of the
    // first: with 4 new entries against 3 old ones it would read past the end.
    const bool changed = entries.size() != m_termEntries.size()
        || !std::equal(entries.begin(), entries.end(), m_termEntries.begin(),
                       [](const DropdownEntry &a, const DropdownEntry &b) { return a.value == b.value && a.text == b.text; });
    if (changed) {
        m_terms->clear();
        for (const DropdownEntry &e : entries)
            m_terms->addItem(e.text, e.value);
        m_termEntries = entries;
    }
    // A code that is not among the entries gives -1 from findData(), which leaves the choice with
    // nothing selected.
    m_terms->setCurrentIndex(m_terms->findData(code));
}

// The chip is updated at each call, the buttons only when `shownFor` differs from the last key. A
// returned row is already empty; the caller fills it and then calls endStatusButtons(). The
// remembered key starts empty, so an empty `shownFor` at the first call answers nullptr.
QHBoxLayout *DocumentEditor::beginStatusButtons(const QString &status, const QString &shownFor, int spacing)
{
    invoicing::styleStatusChip(m_statusChip, status);
    m_statusChip->setAccessibleName(tr("Status: %1").arg(status));
    if (shownFor == m_statusButtonsFor)
        return nullptr;
    m_statusButtonsFor = shownFor;
    auto *row = static_cast<QHBoxLayout *>(m_statusButtons->layout());
    // takeAt() hands the item to the caller, hence the delete. Its widget is separate and goes by
    // deleteLater(), because the button being removed may be the one whose click led here. The
    // closing stretch is an item without a widget.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

void DocumentEditor::endStatusButtons()
{
    // Keeps the buttons together at the leading side. beginStatusButtons() takes this stretch out
    // with the rest, so stretches do not pile up.
    static_cast<QHBoxLayout *>(m_statusButtons->layout())->addStretch();
    // The sideways-scrolling row is as tall as its buttons (two-line labels included) and its
    // scroll bar, so no label is cut at the bottom.
    if (auto *scroll = m_statusCard->findChild<QScrollArea *>(QStringLiteral("statusActions")))
        scroll->setFixedHeight(m_statusButtons->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
}

// Keeps the chart even when it is incomplete, then reports entries that could not be read, and
// last checks whether the editor can be used with it. An incomplete chart replaces this page with
// the organisations page.
void DocumentEditor::takeChart(const api::accounting::ChartOfAccounts &chart)
{
    m_coa = chart.coa;
    m_journals = chart.journals;
    m_taxes = chart.taxes;
    // Accounts, journals or taxes left out of the choices are named, never missing without a word.
    if (!chart.unreadableText().isEmpty())
        MessageBar::showError(this, chart.unreadableText());
    if (chart.isComplete())
        return;
    MessageBar::show(this, tr("Please set up your organization accounts and taxes first, in Chart of Accounts"),
                     MessageBar::Kind::Plain, kGateMessageMs);
    // Outside a navigator there is no page to replace, and the message is all that happens.
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceNamed(QStringLiteral("/organisations"));
}

// Accounts, journals and taxes keep what they held before. Neither load flag is set, so a failed
// chart does not by itself make requestSave() refuse.
void DocumentEditor::chartFailed(const std::exception &failure)
{
    qDebug().noquote() << "Error loading accounts:" << errorText(failure);
    MessageBar::showError(this, tr("Error loading organisations"));
}

bool DocumentEditor::linesHaveWaitingWork() const { return m_linesSection && m_linesSection->hasWaitingWork(); }

// The gates come in order: a save not on offer is ignored silently, a failed load is refused with
// its reason, waiting line values are sent first, and only then does saveNow() run.
void DocumentEditor::requestSave()
{
    if (!saveOffered())
        return;
    if (loadFailed()) {
        // If both loads failed, the document's message is the one shown.
        MessageBar::showError(this, m_documentFailed ? m_notLoaded : m_sessionNotRefreshed);
        return;
    }
    // A value typed a moment ago waits its delay: it goes first, and the save follows it, so the
    // totals saved are those of the lines the host holds.
    if (linesHaveWaitingWork()) {
        // Set before the values are sent, so that a linesSettled() arriving during that very call
        // already finds the save waiting.
        m_saveAfterLines = true;
        m_linesSection->sendWaitingNow();
        return;
    }
    // Cleared before the save goes out; otherwise the next linesSettled() would save a second
    // time.
    m_saveAfterLines = false;
    saveNow();
}

// The work is put off to the next turn of the event loop, so the caller can finish and show its
// own message first. The text is copied into the callback, and the QPointer covers an editor
// destroyed in the meantime.
void DocumentEditor::leaveUnnamed(const QString &text)
{
    QPointer<DocumentEditor> self(this);
    QTimer::singleShot(0, this, [self, text] {
        if (!self)
            return;
        // Shown before the pop, while the page is still there to find the message bar from.
        MessageBar::show(self, text);
        if (Navigator *navigator = Navigator::of(self))
            navigator->popPage(self);
    });
}

// Does nothing unless a save is parked. While values wait or a request runs, the flag stays set
// for the next call: with two changes under way, the first to end returns here and the second lets
// the save go.
void DocumentEditor::linesSettled()
{
    if (!m_saveAfterLines || linesHaveWaitingWork() || isUpdatingLines())
        return;
    m_saveAfterLines = false;
    // Goes through requestSave() and not saveNow(), because the save may no longer be on offer or
    // a load may have failed while the lines were sent.
    requestSave();
}

// Allows one sheet at a time: with one already open it answers nullptr, so callers have to check
// before using the result. The new sheet is a child of the editor, which owns it.
PartnerSheet *DocumentEditor::openPartnerSheet(const CustomerCardWords &words, const QString &type)
{
    if (findChild<PartnerSheet *>())
        return nullptr;
    return new PartnerSheet(
        words, type,
        [this](const Json &row) {
            takePartner(row);
            // The sheet is looked up by type because its pointer does not exist yet when this
            // callback is handed to its constructor. The partner is taken first, then the sheet
            // closes.
            if (auto *open = findChild<PartnerSheet *>())
                open->dismiss();
        },
        this);
}

// Opens on today's date, whatever the field holds, with a range from 1 January 2000 to 1 January
// 2100. The call returns at once; the answer arrives later in the callback.
void DocumentEditor::openDatePicker()
{
    if (!canEditNow())
        return;
    QPointer<DocumentEditor> self(this);
    QCoro::connect(::pickDate(this, QDate::currentDate(), QDate(2000, 1, 1), QDate(2100, 1, 1)), this,
                   [self](const std::optional<QDate> &picked) {
                       // An empty result means no date was picked and changes nothing. A date goes
                       // to the document as text, and the field follows at the next showShell().
                       if (self && picked)
                           self->dateChosen(invoicing::dateText(*picked));
                   });
}

void DocumentEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The updating layer is in no layout, so it has to be fitted to the body again at each change
    // of size.
    placeFloating();
}

// Does nothing when no line value is waiting, or when the shell was not built yet.
void DocumentEditor::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_linesSection || !m_linesSection->hasWaitingWork())
        return;
    // Leaving the editor (it is no longer on the stack) sends what the user typed, on its own;
    // covered by another page, the values go in turn as they would have.
    Navigator *navigator = Navigator::of(this);
    // An editor without a navigator counts as covered, not left, and takes the second way.
    if (navigator && !navigator->pages().contains(this))
        m_linesSection->sendWaitingOnLeave();
    else
        m_linesSection->sendWaitingNow();
}

// Layer and body are both children of the editor, so the geometry can be copied as it is. raise()
// keeps the layer above the body it has to cover.
void DocumentEditor::placeFloating()
{
    m_updatingLayer->setGeometry(m_body->geometry());
    m_updatingLayer->raise();
}
