/*
 * Lists the drafts of one kind of create whose outcome is still open, one clickable row each. The
 * rows are rebuilt from the shared PendingWrites store at construction, when it reports a change
 * for this declaration, and when the form's own draft changes. Pressing a row hands its draft to
 * the open callback; the host can then call takeUp to move the pending write into its form, which
 * also drops the row.
 */
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/CheckedWrites.h"

#include "core/Dates.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The declaration is kept by address, so it must outlive this widget. The three callbacks may be
// empty: refresh and the row handler test each before calling it.
UnresolvedDrafts::UnresolvedDrafts(const api::WriteDecl &decl, Describe describe, std::function<bool(const api::Pending &)> lists,
                                   std::function<void(const QString &)> open, QWidget *parent)
    : QWidget(parent), m_decl(&decl), m_describe(std::move(describe)), m_lists(std::move(lists)), m_open(std::move(open))
{
    setObjectName(QStringLiteral("unresolvedDrafts"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 8, 16, 0);
    connect(&api::PendingWrites::instance(), &api::PendingWrites::changed, this, [this](const QString &declId) {
        if (declId == QLatin1String(m_decl->id))
            refresh();
    });
    refresh();
}

QString UnresolvedDrafts::rowText(const QString &described)
{
    return tr("%1: not known yet whether it was saved. Open it to check.").arg(described);
}

QString UnresolvedDrafts::sentText(const QString &what, const api::Pending &pending)
{
    // Without a valid time the words stand alone, with no empty "sent" part.
    if (!pending.sentAt.isValid())
        return what;
    return tr("%1, sent %2").arg(what, dates::formatDate(pending.sentAt.toLocalTime(), QStringLiteral("MMM d, h:mm a")));
}

UnresolvedDrafts::Describe UnresolvedDrafts::namedBy(const QString &label, const char *key)
{
    // The key is captured as a bare pointer, so it must live as long as the returned function; a
    // string literal does.
    return [label, key](const api::Pending &pending) { return sentText(label.arg(json::str(pending.sent, key)), pending); };
}

void UnresolvedDrafts::setOwnDraft(const QString &draft)
{
    m_own = draft;
    refresh();
}

void UnresolvedDrafts::refresh()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_count = 0;
    api::PendingWrites &writes = api::PendingWrites::instance();
    for (const QString &record : writes.records(*m_decl)) {
        const QString draft = api::draftOf(record);
        const std::optional<api::Pending> pending = writes.pending(*m_decl, record);
        // Skips records that are no draft, the draft the form already shows, writes no longer
        // pending and those the host's filter refuses. The pending test must come before the
        // filter, which dereferences it.
        if (draft.isEmpty() || draft == m_own || !pending || (m_lists && !m_lists(*pending)))
            continue;
        const QString text = rowText(m_describe ? m_describe(*pending) : sentText(QString::fromLatin1(m_decl->action), *pending));
        auto *row = new ClickableFrame(this);
        row->setObjectName(QStringLiteral("unresolvedDraft"));
        row->setAccessibleName(text);
        row->setToolTip(text);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(6, 6, 6, 6);
        auto *label = new QLabel(text, row);
        label->setObjectName(QStringLiteral("unresolvedDraftText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::WarningText)));
        rowLayout->addWidget(label, 1);
        connect(row, &ClickableFrame::activated, this, [this, draft] {
            if (m_open)
                m_open(draft);
        });
        m_layout->addWidget(row);
        ++m_count;
    }
    // With no rows the whole widget hides, so its margins take no room above the list.
    setVisible(m_count > 0);
}

std::optional<api::Pending> UnresolvedDrafts::takeUp(CheckedWrites &writes, const QString &draft)
{
    // Looked up afresh, since the write may have been decided after the row was drawn. In that
    // case the form adopts nothing and the own draft stays as it was.
    std::optional<api::Pending> pending = api::PendingWrites::instance().pending(*m_decl, api::draftKey(draft));
    if (!pending)
        return std::nullopt;
    writes.adoptDraft(draft);
    setOwnDraft(draft);
    return pending;
}
