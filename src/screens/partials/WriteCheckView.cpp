/*
 * Shows the state of an unresolved write and offers the choices that fit it, deciding nothing
 * itself. showState stores the state, fills the candidate list and sets which parts are visible,
 * while refresh sets which are enabled from the busy flag and the selected row. Presses leave as
 * signals for the page to act on, and the page answers with another showState or setBusy.
 * floatingFoot lets the page keep its floating buttons above the view.
 */
#include "screens/partials/WriteCheckView.h"
#include "screens/partials/MessageBar.h"

#include "screens/partials/FlowLayout.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *checkButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}
} // namespace

int floatingFoot(const QWidget *page)
{
    // Starts from the page's own height and moves up to 8 px above the highest visible view: a 600
    // px page with a view at y 500 gives 492. Only direct children count, because y() is relative
    // to a widget's parent.
    int foot = page->height();
    for (const WriteCheckView *view : page->findChildren<WriteCheckView *>(Qt::FindDirectChildrenOnly))
        if (view->isVisible())
            foot = std::min(foot, view->y() - 8);
    return foot;
}

WriteCheckView::WriteCheckView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("writeCheck"));
    // The message that tells of the write stands above the view, never over its buttons.
    MessageBar::keepClear(this);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("writeCheckText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::WarningText)));
    layout->addWidget(m_text);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("writeCandidates"));
    m_list->setAccessibleName(tr("Records that may be this one"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setWordWrap(true);
    // Caps the list at about nine lines of text; longer lists scroll, so the buttons below stay
    // near.
    m_list->setMaximumHeight(m_list->fontMetrics().height() * 9);
    layout->addWidget(m_list);
    // As many lines as a narrow window needs: every choice stays whole and reachable.
    auto *row = new FlowLayout(6, 6);
    m_checkAgain = checkButton(tr("Check again"), QStringLiteral("checkAgain"), this);
    m_sendAgain = checkButton(tr("Send again"), QStringLiteral("sendAgain"), this);
    m_thisIsIt = checkButton(tr("This is it"), QStringLiteral("thisIsIt"), this);
    m_noneOfThese = checkButton(tr("None of these"), QStringLiteral("noneOfThese"), this);
    m_notDone = checkButton(tr("It was not done"), QStringLiteral("saidNotDone"), this);
    for (QPushButton *b : {m_checkAgain, m_sendAgain, m_thisIsIt, m_noneOfThese, m_notDone})
        row->addWidget(b);
    layout->addLayout(row);

    connect(m_checkAgain, &QPushButton::clicked, this, &WriteCheckView::checkAgainRequested);
    connect(m_sendAgain, &QPushButton::clicked, this, &WriteCheckView::sendAgainRequested);
    connect(m_noneOfThese, &QPushButton::clicked, this, &WriteCheckView::noneChosen);
    connect(m_notDone, &QPushButton::clicked, this, &WriteCheckView::notDoneSaid);
    connect(m_thisIsIt, &QPushButton::clicked, this, [this] {
        // The row is -1 while nothing is selected. Otherwise it indexes m_candidates directly,
        // because showState fills the list in the same order.
        const int row = m_list->currentRow();
        if (row >= 0 && size_t(row) < m_candidates.size())
            emit chosen(m_candidates.at(size_t(row)));
    });
    // Selecting a record is what enables "This is it", so each change of row works out the enabled
    // states again.
    connect(m_list, &QListWidget::currentRowChanged, this, &WriteCheckView::refresh);
    // Starts hidden. This must come last, since showState touches the label, the list and every
    // button.
    showNothing();
}

void WriteCheckView::setChoiceTexts(const QString &thisIsIt, const QString &noneOfThese)
{
    m_thisIsIt->setText(thisIsIt);
    // checkButton fixed the accessible name to the first label, so it has to change along with the
    // text or a screen reader would read the old words.
    m_thisIsIt->setAccessibleName(thisIsIt);
    m_noneOfThese->setText(noneOfThese);
    m_noneOfThese->setAccessibleName(noneOfThese);
}

void WriteCheckView::setNotDoneText(const QString &text)
{
    // An empty text brings the default words back, so a page can undo its own wording.
    const QString shown = text.isEmpty() ? tr("It was not done") : text;
    m_notDone->setText(shown);
    m_notDone->setAccessibleName(shown);
}

QString WriteCheckView::text() const { return m_text->text(); }

void WriteCheckView::showState(Shows shows, const QString &text, const std::vector<Json> &candidates, const QStringList &texts,
                               bool resend)
{
    m_shows = shows;
    // Candidates passed with any other state are dropped, so candidates() is empty unless the list
    // is showing.
    m_candidates = shows == Shows::Candidates ? candidates : std::vector<Json>();
    m_list->clear();
    // A candidate without a text of its own is shown as its JSON: with three candidates and two
    // texts, the third row is the dump. The rows therefore still match m_candidates one to one.
    for (size_t i = 0; i < m_candidates.size(); ++i)
        m_list->addItem(i < size_t(texts.size()) ? texts.at(qsizetype(i)) : QString::fromUtf8(json::dump(m_candidates[i])));
    // Nothing is preselected, which keeps "This is it" disabled until the user picks a row.
    m_list->setCurrentRow(-1);
    m_text->setText(text);
    m_text->setAccessibleName(text);
    m_text->setVisible(!text.isEmpty());
    m_list->setVisible(shows == Shows::Candidates);
    // Every unresolved state has a way out: the user may send it again, or say it was not done;
    // one the host said it did is only looked for until what it made is known.
    resend = resend && shows != Shows::Booked;
    // Left out for SendAgainOnly, where looking again is not offered. As an example, Candidates
    // with resend shows all five buttons, while Booked shows this one alone even if resend was
    // passed as true.
    m_checkAgain->setVisible(shows == Shows::CheckAgain || shows == Shows::NotFoundYet || shows == Shows::Differs
                             || shows == Shows::Candidates || shows == Shows::Booked);
    m_sendAgain->setVisible(shows != Shows::Nothing && resend);
    m_thisIsIt->setVisible(shows == Shows::Candidates);
    m_noneOfThese->setVisible(shows == Shows::Candidates);
    m_notDone->setVisible(shows != Shows::Nothing && resend);
    setVisible(shows != Shows::Nothing);
    // Called outright, because the row signal does not fire when the current row was already -1.
    refresh();
}

void WriteCheckView::setBusy(bool busy)
{
    // The flag outlives showState, so a new state shown while busy stays disabled until the page
    // calls setBusy(false).
    m_busy = busy;
    refresh();
}

void WriteCheckView::refresh()
{
    m_checkAgain->setEnabled(!m_busy);
    m_sendAgain->setEnabled(!m_busy);
    m_noneOfThese->setEnabled(!m_busy);
    m_notDone->setEnabled(!m_busy);
    // The one button that needs a selection as well as an idle view; "None of these" works without
    // one.
    m_thisIsIt->setEnabled(!m_busy && m_list->currentRow() >= 0);
    m_list->setEnabled(!m_busy);
}
