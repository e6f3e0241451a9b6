/*
 * Builds the counting page of a cash up and writes what the user enters straight into a
 * pos::CashUp that the page and its table model both hold by pointer, so it must outlive them. A
 * typed count goes from CountDelegate through the model's setData to countsChanged and on to
 * refresh; the typed total, the choice of method and setProcessing end in refresh too. refresh
 * redraws the figures, warnings and button from the CashUp, so code that changes the CashUp
 * elsewhere has to call refresh or setSession afterwards. setSession fills the session rows and
 * sizes the table. Completing, adjusting and the calculator are only signalled to the outside.
 */
#include "screens/pos/cashup/CashUpCounting.h"

#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/Theme.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr char32_t kCountingMoneyIcon = 0xF0D6;

// Plain text matters for the adjustment reasons shown in these labels: QLabel would otherwise
// guess the format, and a reason such as "<b>till</b>" would lose its tags.
QLabel *countingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString countingInk(Theme::Role role) { return QStringLiteral("color: %1;").arg(Theme::css(role)); }

// A count is typed in place, digits only, over a "0" hint; every keystroke counts at once, so the
// counted cash, the variance and "Complete Cash Up" follow the typing, not only the commit.
class CountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        // Accepts nothing at all or up to six digits, so 999999 is the largest count and a sign or
        // decimal point cannot be typed. The empty text has to pass, or a count could not be
        // cleared.
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), editor));
        editor->setPlaceholderText(QStringLiteral("0"));
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor->setInputMethodHints(Qt::ImhDigitsOnly);
        // The model's tooltip, "How many of" the denomination, doubles as the editor's name, since
        // the field itself shows only digits.
        editor->setAccessibleName(index.data(Qt::ToolTipRole).toString());
        // A plain index must not be kept across model changes. The persistent one turns invalid
        // when reload resets the model, and the handler then writes nothing.
        const QPersistentModelIndex at(index);
        // textEdited fires for the user's typing but not for setText, so filling the field in
        // setEditorData does not write back into the model.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [at](const QString &text) {
            if (at.isValid())
                const_cast<QAbstractItemModel *>(at.model())->setData(at, text, Qt::EditRole);
        });
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *field = static_cast<QLineEdit *>(editor);
        const QString count = index.data(Qt::DisplayRole).toString();
        // Each keystroke makes the model emit dataChanged, which brings the view back here during
        // typing. Setting equal text again would throw the cursor to the end, for instance while a
        // digit is inserted in the middle of 125.
        if (field->text() != count)
            field->setText(count);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The commit sends the final text through the same setData as the keystrokes, so both
        // paths store a count in the same way.
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

protected:
    // An uncounted cell shows the same faint "0" as its editor, so each row reads as a field to
    // fill before it is touched.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the painted option is altered. The model still answers with an empty string, so the
        // editor opens blank over its own hint and not with a real "0" to delete.
        if (option->text.isEmpty()) {
            option->text = QStringLiteral("0");
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
        }
    }
};

// A tinted box with a coloured edge: the adjustments held and a significant variance.
void countingTint(QLabel *box, Theme::Role ink, Theme::Role fill)
{
    // The ink is used twice, for text and border. The call replaces the label's whole style sheet,
    // which lets refresh recolour the variance box as often as it likes.
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; border-radius: 8px; padding: 8px; }")
                           .arg(Theme::css(ink), Theme::css(fill)));
}
} // namespace

QString cashUpMoney(Money amount) { return money::formatRand(amount); }

LoadingIndicator *addButtonSpinner(QPushButton *button)
{
    // The layout sits on the button itself, so the spinner lies at its left edge while the button
    // goes on painting its own text. It starts hidden and the caller shows it while work is
    // running.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 0, 0, 0);
    auto *spinner = new LoadingIndicator(button->palette().color(QPalette::ButtonText), 18, button);
    row->addWidget(spinner);
    row->addStretch(1);
    spinner->hide();
    return spinner;
}

QWidget *cashUpCard(const QString &title, QWidget *parent, QVBoxLayout **content)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("cashUpCard"));
    // The selector names the card by its object name. A bare QFrame rule would also draw the
    // border around the labels and the dividing line inside, as these are QFrames too.
    card->setStyleSheet(QStringLiteral("QFrame#cashUpCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    auto *layout = new QVBoxLayout(card);
    // An empty title gives a card without a heading; the caller gets the layout through content
    // either way and adds its rows there.
    if (!title.isEmpty()) {
        QLabel *heading = countingLabel(title, card);
        QFont bold = heading->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.2);
        heading->setFont(bold);
        layout->addWidget(heading);
    }
    *content = layout;
    return card;
}

QLabel *cashUpRow(QVBoxLayout *card, const QString &label, bool large, QLabel **labelOut)
{
    // The labels take the widget that the layout is installed on as parent, so the layout must
    // already belong to a card, as the one from cashUpCard does.
    QWidget *parent = card->parentWidget();
    auto *row = new QHBoxLayout;
    QLabel *name = countingLabel(label, parent);
    QLabel *value = countingLabel(QString(), parent);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    QFont valueFont = value->font();
    valueFont.setWeight(large ? QFont::Bold : QFont::DemiBold);
    if (large) {
        nameFont.setPointSizeF(nameFont.pointSizeF() * 1.15);
        valueFont.setPointSizeF(valueFont.pointSizeF() * 1.3);
    }
    name->setFont(nameFont);
    value->setFont(valueFont);
    name->setBuddy(value);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(value);
    card->addLayout(row);
    // Callers that recolour or hide a row need its name as well as its value; the others leave
    // labelOut null.
    if (labelOut)
        *labelOut = name;
    return value;
}

DenominationCountModel::DenominationCountModel(pos::CashUp *cashUp, QObject *parent)
    : QAbstractTableModel(parent), m_cashUp(cashUp)
{
}

void DenominationCountModel::reload()
{
    // The rows are not stored here but read from the CashUp on demand, so there is nothing to load
    // in between. The reset makes the view ask again for the row count and the cells, and
    // invalidates persistent indexes.
    beginResetModel();
    endResetModel();
}

int DenominationCountModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_cashUp->denominations.size());
}

int DenominationCountModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant DenominationCountModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const pos::DenominationCount &d = m_cashUp->denominations.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Value: return role == Qt::DisplayRole ? cashUpMoney(d.value) + QStringLiteral("  ×") : cashUpMoney(d.value);
        // A count of zero is given as empty text, so a cell counted as 0 looks the same as one
        // never touched. The delegate paints the faint "0" for both.
        case Count: return d.count > 0 ? QString::number(d.count) : QString();
        case Total: return QStringLiteral("=  ") + cashUpMoney(d.total());
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == Value ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole && index.column() != Count) {
        QFont font;
        font.setWeight(index.column() == Total ? QFont::Bold : QFont::DemiBold);
        return font;
    }
    // Also read by CountDelegate as the accessible name of the editor, so changing this text
    // changes both.
    if (role == Qt::ToolTipRole && index.column() == Count)
        return QStringLiteral("How many of %1").arg(cashUpMoney(d.value));
    return {};
}

QVariant DenominationCountModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Denomination"), QStringLiteral("Count"), QStringLiteral("Amount")};
    // value() gives an empty string for a section outside the three titles, where at() would
    // assert.
    return titles.value(section);
}

Qt::ItemFlags DenominationCountModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The table opens editors on every trigger, so this flag is what limits typing to the count
    // column.
    if (index.column() == Count)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DenominationCountModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1 and is refused by the column test as well.
    if (role != Qt::EditRole || index.column() != Count || index.row() >= rowCount())
        return false;
    m_cashUp->setCount(index.row(), value.toString());
    // The signal spans up to the amount because that cell is computed from the count; announcing
    // the count alone would leave the old amount on screen.
    emit dataChanged(this->index(index.row(), Count), this->index(index.row(), Total));
    // Sent after the count is stored, since refresh reads the CashUp and not the signal.
    emit countsChanged();
    return true;
}

CashUpCounting::CashUpCounting(pos::CashUp *cashUp, QWidget *parent) : QWidget(parent), m_cashUp(cashUp)
{
    m_model = new DenominationCountModel(cashUp, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildSummaryCard());
    layout->addWidget(buildMethodCard());

    QVBoxLayout *content = nullptr;
    m_denominationCard = cashUpCard(QStringLiteral("Count Cash Denominations"), this, &content);
    m_table = new QTableView(m_denominationCard);
    m_table->setObjectName(QStringLiteral("denominationCounts"));
    m_table->setAccessibleName(QStringLiteral("Count Cash Denominations"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A cell opens for typing as soon as it becomes current, so the user can go from count to
    // count without a double click.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The view does not take ownership of a delegate, so the table is made its parent.
    m_table->setItemDelegateForColumn(DenominationCountModel::Count, new CountDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // No scroll bar is needed because setSession makes the table tall enough for its rows.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->addWidget(m_table);
    layout->addWidget(m_denominationCard);
    connect(m_model, &DenominationCountModel::countsChanged, this, &CashUpCounting::refresh);

    m_manualCard = cashUpCard(QStringLiteral("Enter Total Cash Amount"), this, &content);
    auto *manualRow = new QHBoxLayout;
    m_manual = new QLineEdit(m_manualCard);
    m_manual->setObjectName(QStringLiteral("totalCashAmount"));
    m_manual->setPlaceholderText(QStringLiteral("Total Cash Amount"));
    m_manual->setAccessibleName(QStringLiteral("Total Cash Amount"));
    decorateField(m_manual, Icons::icon(kCountingMoneyIcon));
    m_manual->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textChanged also fires for setText, so amounts put in by setManualAmount and setSession
    // reach the CashUp the same way as typed ones. The raw text is kept even when it is no amount;
    // refresh then reports it.
    connect(m_manual, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_cashUp->manualText = text;
        refresh();
    });
    auto *calc = new QPushButton(Icons::icon(Icons::Calculator), QStringLiteral("Calc"), m_manualCard);
    calc->setObjectName(QStringLiteral("calc"));
    calc->setAccessibleName(calc->text());
    connect(calc, &QPushButton::clicked, this, &CashUpCounting::calculatorRequested);
    manualRow->addWidget(m_manual, 1);
    manualRow->addWidget(calc);
    content->addLayout(manualRow);
    layout->addWidget(m_manualCard);

    m_adjustments = buildAdjustments();
    layout->addWidget(m_adjustments);
    layout->addWidget(buildTotals());

    m_complete = new QPushButton(Icons::icon(Icons::CircleCheck, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                 QStringLiteral("Complete Cash Up"), this);
    m_complete->setObjectName(QStringLiteral("completeCashUp"));
    // The fill applies only while the button is enabled, so a disabled "Complete Cash Up" does not
    // look ready to press.
    m_complete->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; padding: 10px; } QPushButton:focus { border: 2px solid palette(text); }")
                                  .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    connect(m_complete, &QPushButton::clicked, this, &CashUpCounting::completeRequested);
    m_completeSpinner = addButtonSpinner(m_complete);
    layout->addWidget(m_complete);
    m_note = countingLabel(QStringLiteral("Cash variance detected. Manager approval required to complete."), this);
    m_note->setObjectName(QStringLiteral("approvalNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setStyleSheet(countingInk(Theme::Role::Error) + QStringLiteral(" font-weight: bold;"));
    layout->addWidget(m_note);
    layout->addStretch(1);
    // Only the choice of card is settled here. The figures stay empty until setSession, or a
    // change by the user, calls refresh.
    showMethod();
}

QWidget *CashUpCounting::buildSummaryCard()
{
    QVBoxLayout *content = nullptr;
    QWidget *card = cashUpCard(QStringLiteral("Session Summary"), this, &content);
    // The order must match the values in setSession, and "Expected Cash" must stay at index 5,
    // which refresh writes on its own.
    const QString labels[] = {QStringLiteral("Session ID"),  QStringLiteral("POS ID"),      QStringLiteral("Opening Float"),
                              QStringLiteral("Total Sales"), QStringLiteral("Order Count"), QStringLiteral("Expected Cash")};
    for (int i = 0; i < 6; ++i)
        m_sessionRows[i] = cashUpRow(content, labels[i]);
    return card;
}

QWidget *CashUpCounting::buildMethodCard()
{
    QVBoxLayout *content = nullptr;
    QWidget *card = cashUpCard(QStringLiteral("Cash Counting Method"), this, &content);
    auto *row = new QHBoxLayout;
    m_byDenominations = new QRadioButton(QStringLiteral("Count Denominations"), card);
    m_byDenominations->setObjectName(QStringLiteral("countDenominations"));
    m_byTotal = new QRadioButton(QStringLiteral("Enter Total Amount"), card);
    m_byTotal->setObjectName(QStringLiteral("enterTotalAmount"));
    m_byDenominations->setAccessibleName(m_byDenominations->text());
    m_byTotal->setAccessibleName(m_byTotal->text());
    m_byDenominations->setChecked(true);
    auto *group = new QButtonGroup(card);
    group->addButton(m_byDenominations);
    group->addButton(m_byTotal);
    row->addWidget(m_byDenominations);
    row->addWidget(m_byTotal);
    row->addStretch(1);
    content->addLayout(row);
    // Switching keeps both the counts and the typed total: switching back counts them again.
    connect(m_byTotal, &QRadioButton::toggled, this, [this](bool on) {
        // Watching one radio button is enough: the group is exclusive, so this one toggles off
        // when "Count Denominations" is chosen. The flag is set first because showMethod and
        // refresh both read it.
        m_cashUp->manual = on;
        showMethod();
        refresh();
    });
    return card;
}

QWidget *CashUpCounting::buildAdjustments()
{
    QVBoxLayout *content = nullptr;
    QWidget *card = cashUpCard(QStringLiteral("Money Adjustments (Manager Only)"), this, &content);
    auto *buttons = new QHBoxLayout;
    auto *in = new QPushButton(Icons::icon(Icons::Plus), QStringLiteral("Put Money In"), card);
    in->setObjectName(QStringLiteral("putMoneyIn"));
    in->setAccessibleName(in->text());
    // A light green, as the red of "Take Money Out" is a light red.
    in->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::Role::SuccessSurface)));
    auto *out = new QPushButton(Icons::icon(Icons::Xmark), QStringLiteral("Take Money Out"), card);
    out->setObjectName(QStringLiteral("takeMoneyOut"));
    out->setAccessibleName(out->text());
    out->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::Role::ErrorSurface)));
    // The flag tells the direction, true for money in and false for money out. No amount changes
    // here; the boxes and rows follow once the CashUp holds the adjustment and refresh runs.
    connect(in, &QPushButton::clicked, this, [this] { emit adjustmentRequested(true); });
    connect(out, &QPushButton::clicked, this, [this] { emit adjustmentRequested(false); });
    buttons->addWidget(in, 1);
    buttons->addWidget(out, 1);
    content->addLayout(buttons);
    m_moneyInBox = countingLabel(QString(), card);
    m_moneyInBox->setObjectName(QStringLiteral("moneyInBox"));
    m_moneyInBox->setWordWrap(true);
    countingTint(m_moneyInBox, Theme::Role::Success, Theme::Role::SuccessSurface);
    m_moneyOutBox = countingLabel(QString(), card);
    m_moneyOutBox->setObjectName(QStringLiteral("moneyOutBox"));
    m_moneyOutBox->setWordWrap(true);
    countingTint(m_moneyOutBox, Theme::Role::Error, Theme::Role::ErrorSurface);
    content->addWidget(m_moneyInBox);
    content->addWidget(m_moneyOutBox);
    return card;
}

QWidget *CashUpCounting::buildTotals()
{
    QVBoxLayout *content = nullptr;
    QWidget *card = cashUpCard(QStringLiteral("Cash Up Summary"), this, &content);
    m_counted = cashUpRow(content, QStringLiteral("Counted Cash"));
    m_counted->setObjectName(QStringLiteral("countedCash"));
    // The name label is kept beside the value so that refresh can hide the whole row when there is
    // no such adjustment.
    m_moneyIn = cashUpRow(content, QStringLiteral("Money In"), false, &m_moneyInLabel);
    m_moneyOut = cashUpRow(content, QStringLiteral("Money Out"), false, &m_moneyOutLabel);
    for (QLabel *l : {m_moneyIn, m_moneyInLabel})
        l->setStyleSheet(countingInk(Theme::Role::Success));
    for (QLabel *l : {m_moneyOut, m_moneyOutLabel})
        l->setStyleSheet(countingInk(Theme::Role::Error));
    m_expected = cashUpRow(content, QStringLiteral("Expected Cash"));
    auto *rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    content->addWidget(rule);
    m_variance = cashUpRow(content, QStringLiteral("Variance"), true, &m_varianceLabel);
    m_variance->setObjectName(QStringLiteral("variance"));
    m_varianceBox = countingLabel(QString(), card);
    m_varianceBox->setObjectName(QStringLiteral("varianceBox"));
    m_varianceBox->setWordWrap(true);
    content->addWidget(m_varianceBox);
    return card;
}

void CashUpCounting::setSession(const pos::CashUpSession &session, bool manager)
{
    // Kept for the refresh at the end, where it decides together with the CashUp whether
    // completing is allowed.
    m_manager = manager;
    const QString values[] = {QString::number(session.id),       session.posId,       cashUpMoney(session.cashFloat),
                              cashUpMoney(session.totalSales), session.orderCount, cashUpMoney(m_cashUp->expectedCash)};
    for (int i = 0; i < 6; ++i)
        m_sessionRows[i]->setText(values[i]);
    m_adjustments->setVisible(manager);
    // Setting a different text fires textChanged, which stores the same text again and refreshes.
    // Equal text is left alone, which keeps the cursor in place.
    if (m_manual->text() != m_cashUp->manualText)
        m_manual->setText(m_cashUp->manualText);
    m_model->reload();
    // Every denomination in sight: the page scrolls, not the table inside it.
    const int rows = m_model->rowCount();
    // Adds up header, rows, both frame edges and two spare pixels. With a header of 30, 11 rows of
    // 30 and a frame 1 wide this is 30 + 330 + 2 + 2 = 364.
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + rows * m_table->verticalHeader()->defaultSectionSize()
                            + 2 * m_table->frameWidth() + 2);
    refresh();
}

void CashUpCounting::showMethod()
{
    // Exactly one of the two cards is visible, chosen by the CashUp's flag and not by the radio
    // buttons.
    m_denominationCard->setVisible(!m_cashUp->manual);
    m_manualCard->setVisible(m_cashUp->manual);
}

void CashUpCounting::setManualAmount(Money amount)
{
    // Checking the button first switches the CashUp to the typed total and shows its field; the
    // text that follows is then counted at once through textChanged.
    m_byTotal->setChecked(true);
    m_manual->setText(money::fixed2(amount));
}

void CashUpCounting::setProcessing(bool processing)
{
    m_processing = processing;
    refresh();
}

void CashUpCounting::refresh()
{
    const pos::CashUp &c = *m_cashUp;
    m_counted->setText(cashUpMoney(c.countedCash()));
    // Rows and boxes appear only for amounts above zero, so without an adjustment the summary has
    // no empty money lines.
    const bool hasIn = c.moneyIn.isPositive(), hasOut = c.moneyOut.isPositive();
    m_moneyIn->setText(cashUpMoney(c.moneyIn));
    // Negated to read as a deduction in the summary: 50 taken out shows as minus 50 here, while
    // the box below names the same 50 without a sign.
    m_moneyOut->setText(cashUpMoney(-c.moneyOut));
    for (QLabel *l : {m_moneyIn, m_moneyInLabel})
        l->setVisible(hasIn);
    for (QLabel *l : {m_moneyOut, m_moneyOutLabel})
        l->setVisible(hasOut);
    // Both values go into one arg call, which replaces them in a single pass. With chained calls,
    // a "%2" typed in the reason could be taken for a placeholder.
    m_moneyInBox->setText(QStringLiteral("Money In: %1\nReason: %2").arg(cashUpMoney(c.moneyIn), c.moneyInMemo));
    m_moneyInBox->setVisible(hasIn);
    m_moneyOutBox->setText(QStringLiteral("Money Out: %1\nReason: %2").arg(cashUpMoney(c.moneyOut), c.moneyOutMemo));
    m_moneyOutBox->setVisible(hasOut);
    m_expected->setText(cashUpMoney(c.expectedCash));
    // The same amount stands in the session card and in the totals, so both are written together
    // and cannot differ.
    m_sessionRows[5]->setText(cashUpMoney(c.expectedCash));

    const Money variance = c.variance();
    const bool significant = c.isSignificant();
    // An insignificant variance is shown in the success colour even if it is not zero; a
    // significant one is red ink for a shortage and warning ink otherwise.
    const Theme::Role ink = !significant ? Theme::Role::Success : c.isShortage() ? Theme::Role::Error : Theme::Role::Warning;
    m_variance->setText(cashUpMoney(variance));
    m_variance->setStyleSheet(countingInk(ink));
    m_varianceLabel->setStyleSheet(countingInk(ink));
    // The sign is dropped because the words already say shortage or overage: a variance of -20 is
    // written as 20.
    const Money size = variance.isNegative() ? -variance : variance;
    m_varianceBox->setText((c.isShortage() ? QStringLiteral("Cash Shortage Detected: ") : QStringLiteral("Cash Overage Detected: "))
                           + cashUpMoney(size));
    countingTint(m_varianceBox, ink, c.isShortage() ? Theme::Role::ErrorSurface : Theme::Role::WarningSurface);
    // The text and tint above are set in every case, so for an insignificant variance they exist
    // but stay hidden.
    m_varianceBox->setVisible(significant);

    m_complete->setText(m_processing ? QStringLiteral("Processing...") : QStringLiteral("Complete Cash Up"));
    m_completeSpinner->setVisible(m_processing);
    // Copied after the text is set, so the accessible name also changes to "Processing..." and
    // back.
    m_complete->setAccessibleName(m_complete->text());
    // Disabled while processing even if the cash up could be completed, so the button cannot be
    // pressed a second time during the work.
    m_complete->setEnabled(!m_processing && c.canComplete(m_manager));
    // A typed total that is no amount says so; otherwise the note asks for a manager.
    m_note->setText(c.manual && !c.manualIsValid() ? QStringLiteral("Please enter a valid number")
                                                   : QStringLiteral("Cash variance detected. Manager approval required to complete."));
    // Depends on canComplete alone and not on m_processing, so the note does not appear merely
    // because the button is disabled during the work.
    m_note->setVisible(!c.canComplete(m_manager));
}
