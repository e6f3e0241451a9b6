/*
 * Keeps a column of buttons in step with the pending writes of one declaration. A change signalled
 * for that declaration rebuilds the whole column from PendingWrites, keeping the records that
 * yield a draft name and pass the list's filter. A click hands the draft's name to the caller's
 * callback, and the widget hides itself when no button is left.
 */
#include "screens/invoicing/UnresolvedDrafts.h"

#include "api/invoicing/DocumentLooks.h"
#include "core/Dates.h"
#include "core/Money.h"
#include "screens/partials/Theme.h"

#include <QPushButton>
#include <QVBoxLayout>

// `decl` is kept by address, so it must outlive this widget.
UnresolvedDrafts::UnresolvedDrafts(const api::WriteDecl &decl, QString word, std::function<bool(const api::Pending &)> lists,
                                   std::function<void(const QString &)> open, QWidget *parent)
    : QWidget(parent), m_decl(&decl), m_word(std::move(word)), m_lists(std::move(lists)), m_open(std::move(open))
{
    setObjectName(QStringLiteral("unresolvedDrafts"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 8, 16, 0);
    connect(&api::PendingWrites::instance(), &api::PendingWrites::changed, this, [this](const QString &declId) {
        if (declId == QLatin1String(m_decl->id))
            refresh();
    });
    // Nothing is read here: the widget stays hidden until refresh() runs, called by the owner or
    // through the signal above.
    hide();
}

QString UnresolvedDrafts::describe(const QString &word, const api::Pending &pending)
{
    const Json &partner = json::at(pending.context, "partner");
    QString name = json::str(partner, "partnername");
    if (name.isEmpty())
        name = json::str(partner, "display_name");
    if (name.isEmpty())
        name = json::str(partner, "name");
    // For example, word "New quotation", partner "Customer A" and reference "Q-7" give "New
    // quotation for Customer A, Q-7", then total and time if present.
    QString text = name.isEmpty() ? word : tr("%1 for %2").arg(word, name);
    for (const char *key : {"quotereference", "invoicereference"})
        if (const QString reference = json::str(pending.sent, key).trimmed(); !reference.isEmpty())
            text += QStringLiteral(", ") + reference;
    for (const char *key : {"quotetotal", "invoicetotal"})
        if (const Json &total = json::at(pending.sent, key); !json::textOrEmpty(total).isEmpty())
            text += QStringLiteral(", ") + money::formatCurrency(Money::fromJson(total));
    if (pending.sentAt.isValid())
        text += QStringLiteral(", ") + tr("sent %1").arg(dates::formatDate(pending.sentAt.toLocalTime(), QStringLiteral("MMM d, h:mm a")));
    return text + tr(": not known yet whether it was saved. Open it to check.");
}

void UnresolvedDrafts::refresh()
{
    // takeAt() only detaches the layout item; the button is still a child of this widget and has
    // to be deleted separately.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_count = 0;
    api::PendingWrites &writes = api::PendingWrites::instance();
    for (const QString &record : writes.records(*m_decl)) {
        const QString draft = api::invoicing::draftOf(record);
        const std::optional<api::Pending> pending = writes.pending(*m_decl, record);
        // An empty filter function lets every draft through.
        if (draft.isEmpty() || !pending || (m_lists && !m_lists(*pending)))
            continue;
        auto *button = new QPushButton(describe(m_word, *pending), this);
        button->setObjectName(QStringLiteral("unresolvedDraft"));
        button->setAccessibleName(button->text());
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; padding: 6px; }")
                                  .arg(Theme::css(Theme::Role::WarningText)));
        connect(button, &QPushButton::clicked, this, [this, draft] {
            if (m_open)
                m_open(draft);
        });
        m_layout->addWidget(button);
        ++m_count;
    }
    setVisible(m_count > 0);
}
