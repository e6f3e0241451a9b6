#pragma once
// The undo and redo history of a plain-text editor, kept as whole texts: the last undo entry
// is the text on screen, redo holds what undo steps left (the most recent last).
#include <QStringList>
#include <optional>

class TextHistory {
public:
    static constexpr int limit = 50;

    // Appends the text unless it is already the last entry; the oldest entries go past the limit.
    void record(const QString &text);
    // Forgets both histories and keeps the text as the only entry.
    void reset(const QString &text);
    void clearRedo() { m_redo.clear(); }

    // The text to show after one step back or forward; nothing when there is no such step.
    std::optional<QString> undo();
    std::optional<QString> redo();

    bool canUndo() const { return m_undo.size() >= 2; }
    bool canRedo() const { return !m_redo.isEmpty(); }
    const QStringList &undoEntries() const { return m_undo; }
    const QStringList &redoEntries() const { return m_redo; }

private:
    QStringList m_undo;
    QStringList m_redo;
};
