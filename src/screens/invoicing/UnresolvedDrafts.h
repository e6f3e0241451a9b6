#pragma once
// The new documents of a list whose save went out without an answer: one button each, above the
// list's rows, that opens the draft again in its editor, where the save's outcome is shown and
// decided. A draft the host has not named yet has no row of its own, so without this it could
// only be reached from the editor that sent it.
#include <QWidget>
#include <functional>
#include "api/Writes.h"

class QVBoxLayout;

class UnresolvedDrafts : public QWidget {
    Q_OBJECT
public:
    // `decl`: the new document's save; `word`: what the list calls one ("New quotation");
    // `lists`: whether a draft belongs on this list (its type); `open`: opens the draft's editor.
    UnresolvedDrafts(const api::WriteDecl &decl, QString word, std::function<bool(const api::Pending &)> lists,
                     std::function<void(const QString &draft)> open, QWidget *parent = nullptr);

    // Reads the unresolved drafts again (also on every change of the unresolved writes).
    void refresh();
    int count() const { return m_count; }
    // The button text of a draft: its customer, what it holds and when it was sent.
    static QString describe(const QString &word, const api::Pending &pending);

private:
    const api::WriteDecl *m_decl = nullptr;
    QString m_word;
    std::function<bool(const api::Pending &)> m_lists;
    std::function<void(const QString &)> m_open;
    QVBoxLayout *m_layout = nullptr;
    int m_count = 0;
};
