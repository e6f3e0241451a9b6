#pragma once
// The new records of a list whose save went out without an answer: one row each, above the list's
// rows, that opens the draft again in its form, where the save's outcome is shown and decided. A
// draft the host has not named yet has no row of its own, so without this it could only be
// reached from the form that sent it, which a second new form never is (each keeps its own).
//
// A row's text wraps to the width it has: what it says and what to do are read whole at any width,
// and a screen reader reads the same (its name) and presses it as a click does.
#include <QWidget>
#include <functional>
#include <vector>
#include "api/Writes.h"

class QVBoxLayout;

class CheckedWrites;

class UnresolvedDrafts : public QWidget {
    Q_OBJECT
public:
    // The row's words for one draft: what it holds (its name, its customer) and when it was sent.
    using Describe = std::function<QString(const api::Pending &)>;

    // `decl`: the new record's create; `describe`: a row's words before "not known yet…"; `lists`:
    // whether a draft belongs on this list (none: every draft of the create); `open`: opens the
    // draft's form.
    UnresolvedDrafts(const api::WriteDecl &decl, Describe describe, std::function<bool(const api::Pending &)> lists,
                     std::function<void(const QString &draft)> open, QWidget *parent = nullptr);

    // Reads the unresolved drafts again (also on every change of the unresolved writes).
    void refresh();
    // The draft of the form beside the list, which shows its own write: no row of its own.
    void setOwnDraft(const QString &draft);
    int count() const { return m_count; }
    // A row pressed: the draft's unresolved write, now the form's (`writes` adopts the draft, and
    // the list no longer heads it); nothing when it was decided meanwhile.
    std::optional<api::Pending> takeUp(CheckedWrites &writes, const QString &draft);
    // A row's whole text: the draft as described, and what to do.
    static QString rowText(const QString &described);
    // "<what> sent <when>", the words most rows share ("New partner Beta Traders, sent Mar 5, 2:07 PM").
    static QString sentText(const QString &what, const api::Pending &pending);
    // Rows that name the draft by one field of the body sent: `label` holds %1 for it
    // ("New table \u201C%1\u201D" with "table_name"), followed by when it was sent.
    static Describe namedBy(const QString &label, const char *key);

private:
    const api::WriteDecl *m_decl = nullptr;
    Describe m_describe;
    std::function<bool(const api::Pending &)> m_lists;
    std::function<void(const QString &)> m_open;
    QString m_own;
    QVBoxLayout *m_layout = nullptr;
    int m_count = 0;
};
