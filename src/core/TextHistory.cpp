/*
 * Steps through whole texts by moving entries between the ends of two lists; record() leaves redo
 * alone, so dropping it takes clearRedo().
 */
#include "core/TextHistory.h"

void TextHistory::record(const QString &text)
{
    if (!m_undo.isEmpty() && m_undo.constLast() == text)
        return;
    m_undo << text;
    while (m_undo.size() > limit)
        m_undo.removeFirst();
}

void TextHistory::reset(const QString &text)
{
    m_undo = QStringList{text};
    m_redo.clear();
}

std::optional<QString> TextHistory::undo()
{
    if (!canUndo())
        return std::nullopt;
    // With A and B recorded, B moves to redo and A is returned.
    m_redo << m_undo.takeLast();
    return m_undo.constLast();
}

std::optional<QString> TextHistory::redo()
{
    if (!canRedo())
        return std::nullopt;
    m_undo << m_redo.takeLast();
    return m_undo.constLast();
}
