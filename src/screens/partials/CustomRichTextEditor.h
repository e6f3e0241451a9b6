#pragma once
// A multi-line plain-text editor with its own toolbar: Undo, Redo, Copy All, Paste, Clear All
// and a character count. The text lives in a document the caller owns and hands in; the editor
// edits it, keeps a history of whole texts and reports the text after every change.
#include <QPointer>
#include <QWidget>
#include "core/TextHistory.h"

class QLabel;
class QPlainTextEdit;
class QTextDocument;
class QToolButton;

class CustomRichTextEditor : public QWidget {
    Q_OBJECT
public:
    // `controller` stays the caller's; `height` is the text box's fixed height.
    CustomRichTextEditor(QTextDocument *controller, int height, QWidget *parent = nullptr);
    ~CustomRichTextEditor() override;

    // Edits another document from now on, with a history that starts from its text.
    void setController(QTextDocument *controller);
    QTextDocument *controller() const { return m_controller; }
    QString text() const;
    QPlainTextEdit *field() const { return m_field; }
    const TextHistory &history() const { return m_history; }

    void undo();
    void redo();
    void copyAll();
    void pasteFromClipboard();
    void clearAll();

signals:
    // The whole current text, after every change (typed, pasted, cleared, undone or redone).
    void textChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initializeController();
    void stopListening();
    void onTextChanged();
    void onCaretMoved();
    void apply(const QString &text);
    void refreshToolbar();

    QPointer<QTextDocument> m_controller;
    QPlainTextEdit *m_field;
    QToolButton *m_undo, *m_redo, *m_copy, *m_paste, *m_clear;
    QLabel *m_count;
    TextHistory m_history;
    bool m_applying = false;
    bool m_started = false;
};
