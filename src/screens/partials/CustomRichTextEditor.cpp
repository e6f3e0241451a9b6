/*
 * Wires a toolbar and a plain-text field to a document supplied from outside, and replaces Qt's
 * undo with a history of whole texts. Edits reach the document first; its contentsChanged signal
 * leads to onTextChanged(), which records the text, reports it and refreshes the toolbar. Undo and
 * redo run the other way: the history yields a text and apply() writes it into the document with
 * m_applying set, so that it is not recorded as a new edit. Listening starts after the first show,
 * and m_started tells whether it is on.
 */
#include "screens/partials/CustomRichTextEditor.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kUndoGlyph = 0xF0E2;      // rotate-left
constexpr char32_t kRedoGlyph = 0xF01E;      // rotate-right
constexpr char32_t kPasteGlyph = 0xF0EA;     // paste
constexpr char32_t kClearAllGlyph = 0xF12D;  // eraser

QToolButton *editorToolButton(const QString &name, char32_t glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(glyph));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
} // namespace

CustomRichTextEditor::CustomRichTextEditor(QTextDocument *controller, int height, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("editorToolbar"));
    // The id selector limits the background and border to the toolbar frame; a bare rule would
    // pass down to its buttons and label.
    toolbar->setStyleSheet(QStringLiteral("#editorToolbar { background: %1; border: none; border-bottom: 1px solid %2; }")
                               .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(4, 2, 4, 2);
    m_undo = editorToolButton(QStringLiteral("Undo"), kUndoGlyph, toolbar);
    m_redo = editorToolButton(QStringLiteral("Redo"), kRedoGlyph, toolbar);
    m_copy = editorToolButton(QStringLiteral("Copy All"), Icons::Copy, toolbar);
    m_paste = editorToolButton(QStringLiteral("Paste"), kPasteGlyph, toolbar);
    m_clear = editorToolButton(QStringLiteral("Clear All"), kClearAllGlyph, toolbar);
    auto *gap = new QFrame(toolbar);
    gap->setFrameShape(QFrame::VLine);
    gap->setFixedWidth(16);
    m_count = new QLabel(toolbar);
    m_count->setObjectName(QStringLiteral("charCount"));
    m_count->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; margin: 0 8px;").arg(Theme::css(Theme::Role::MutedText)));
    tools->addWidget(m_undo);
    tools->addWidget(m_redo);
    tools->addWidget(gap);
    tools->addWidget(m_copy);
    tools->addWidget(m_paste);
    tools->addWidget(m_clear);
    tools->addWidget(m_count);
    tools->addStretch();
    column->addWidget(toolbar);

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("editorField"));
    m_field->setPlaceholderText(QStringLiteral("Type your content here..."));
    m_field->setFixedHeight(height);
    // Tab moves the focus on instead of inserting a tab character, so the keyboard can leave the
    // field.
    m_field->setTabChangesFocus(true);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; padding: 8px; }")
                               .arg(Theme::css(Theme::Role::Border)));
    // Key events go to the focused field, not to this widget, so undo and redo keys have to be
    // caught there.
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    if (m_controller) {
        // QPlainTextEdit refuses a document whose layout is not a QPlainTextDocumentLayout, and a
        // plain QTextDocument starts with another kind. A document that already has the right
        // layout keeps it.
        if (!qobject_cast<QPlainTextDocumentLayout *>(m_controller->documentLayout()))
            m_controller->setDocumentLayout(new QPlainTextDocumentLayout(m_controller));
        // The history is ours: the document's own would undo behind its back.
        m_controller->setUndoRedoEnabled(false);
        m_field->setDocument(m_controller);
    }

    connect(m_undo, &QToolButton::clicked, this, &CustomRichTextEditor::undo);
    connect(m_redo, &QToolButton::clicked, this, &CustomRichTextEditor::redo);
    connect(m_copy, &QToolButton::clicked, this, &CustomRichTextEditor::copyAll);
    connect(m_paste, &QToolButton::clicked, this, &CustomRichTextEditor::pasteFromClipboard);
    connect(m_clear, &QToolButton::clicked, this, &CustomRichTextEditor::clearAll);
    connect(m_field, &QPlainTextEdit::cursorPositionChanged, this, &CustomRichTextEditor::onCaretMoved);
    connect(m_field, &QPlainTextEdit::selectionChanged, this, &CustomRichTextEditor::onCaretMoved);
    // The document may arrive with text in it, so the buttons and the count have to match it
    // before the first show.
    refreshToolbar();
}

CustomRichTextEditor::~CustomRichTextEditor()
{
    // The document can outlive the editor, so its signals are cut while the members that
    // onTextChanged() uses still exist.
    stopListening();
}

// m_controller turns null by itself when the document is destroyed, and the text then reads as
// empty.
QString CustomRichTextEditor::text() const { return m_controller ? m_controller->toPlainText() : QString(); }

void CustomRichTextEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once shown for the first time, and only if still shown then.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            initializeController();
    });
}

void CustomRichTextEditor::initializeController()
{
    // Show events repeat whenever the editor is hidden and shown again. Without this guard
    // contentsChanged would be connected twice and each edit handled twice.
    if (m_started || !m_controller)
        return;
    m_started = true;
    connect(m_controller, &QTextDocument::contentsChanged, this, &CustomRichTextEditor::onTextChanged);
    // The opening text is recorded before any edit, so the first change has a state to go back to.
    m_history.record(text());
    emit textChanged(text());
    refreshToolbar();
    qDebug().noquote() << "CustomRichTextEditor initialized with" << text().size() << "characters";
}

void CustomRichTextEditor::stopListening()
{
    // Drops just the connections from the document to this editor; the field keeps its own link to
    // the document.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_started = false;
}

void CustomRichTextEditor::setController(QTextDocument *controller)
{
    if (controller == m_controller)
        return;
    // Has to run while m_controller still points at the old document, or that document would go on
    // reporting its changes here. It also clears m_started, without which initializeController()
    // would return at once for the new one.
    stopListening();
    m_controller = controller;
    if (m_controller) {
        if (!qobject_cast<QPlainTextDocumentLayout *>(m_controller->documentLayout()))
            m_controller->setDocumentLayout(new QPlainTextDocumentLayout(m_controller));
        m_controller->setUndoRedoEnabled(false);
        m_field->setDocument(m_controller);
    }
    // A hidden editor is left for showEvent() to start.
    if (isVisible())
        initializeController();
    // Comes after initializeController(), which records the new text on top of the old document's
    // steps. The reset drops those steps, so undo cannot bring the previous document's text into
    // this one.
    m_history.reset(text());
    refreshToolbar();
}

void CustomRichTextEditor::onTextChanged()
{
    // A fresh edit makes the undone texts unreachable, so they go before the new text is recorded.
    // During apply() both steps are skipped, or an undo would wipe the redo it has just made
    // possible.
    if (!m_applying) {
        m_history.clearRedo();
        m_history.record(text());
    }
    emit textChanged(text());
    refreshToolbar();
}

void CustomRichTextEditor::onCaretMoved()
{
    // A caret move or a new selection ends the redo chain, as typing does.
    if (m_applying || !m_started)
        return;
    m_history.clearRedo();
    refreshToolbar();
}

void CustomRichTextEditor::apply(const QString &text)
{
    // The flag spans the cursor move as well as the text change, because onCaretMoved() would
    // otherwise clear the redo steps. Replacing the whole text loses the caret's place, so it is
    // put at the end.
    m_applying = true;
    m_controller->setPlainText(text);
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_field->setTextCursor(cursor);
    m_applying = false;
    refreshToolbar();
}

void CustomRichTextEditor::undo()
{
    if (!m_controller)
        return;
    // The test is on the optional, not on the string: going back to an empty text is a valid step
    // and is applied.
    if (const auto restored = m_history.undo()) {
        apply(*restored);
        emit textChanged(*restored);
    }
}

void CustomRichTextEditor::redo()
{
    if (!m_controller)
        return;
    if (const auto restored = m_history.redo()) {
        apply(*restored);
        emit textChanged(*restored);
    }
}

void CustomRichTextEditor::copyAll()
{
    // Leaves the clipboard as it was when there is nothing to copy.
    if (text().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text());
    MessageBar::show(this, QStringLiteral("Text copied to clipboard"));
}

void CustomRichTextEditor::pasteFromClipboard()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    if (pasted.isEmpty() || !m_controller)
        return;
    // Without a selection start and end are equal, and the text goes in at the caret.
    QTextCursor cursor = m_field->textCursor();
    const int start = std::max(0, cursor.selectionStart());
    const int end = std::max(0, cursor.selectionEnd());
    // One edit block: the listener sees the replaced text once, not the removal on its own.
    cursor.beginEditBlock();
    // Selecting again from start to end gives the same result whichever way the user dragged.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(pasted);
    cursor.endEditBlock();
    // Puts the caret behind the pasted text: with "world" selected in "hello world", start is 6,
    // and pasting "Qt" leaves the caret at 8.
    cursor.setPosition(start + int(pasted.size()));
    m_field->setTextCursor(cursor);
}

void CustomRichTextEditor::clearAll()
{
    // An empty text also covers a missing document, so m_controller is not null below this check.
    if (text().isEmpty())
        return;
    // m_applying stays off here, so the listener records the clearing like any other edit and undo
    // can take it back.
    m_controller->setPlainText(QString());
}

bool CustomRichTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard's undo and redo take the editor's own steps.
    if (watched == m_field && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool isUndo = key->matches(QKeySequence::Undo);
        const bool isRedo = key->matches(QKeySequence::Redo);
        if (isUndo || isRedo) {
            // Accepting the ShortcutOverride makes Qt deliver the keys as a KeyPress to the field
            // instead of firing a matching shortcut elsewhere. The step itself waits for that
            // KeyPress, so one stroke does not count twice.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                isUndo ? undo() : redo();
            // True stops the KeyPress from reaching the field's own key handling.
            return event->type() == QEvent::KeyPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomRichTextEditor::refreshToolbar()
{
    const QString current = text();
    m_undo->setEnabled(m_history.canUndo());
    m_redo->setEnabled(m_history.canRedo());
    m_copy->setEnabled(!current.isEmpty());
    m_clear->setEnabled(!current.isEmpty());
    m_count->setVisible(!current.isEmpty());
    // size() counts UTF-16 units, so an emoji outside the basic plane adds 2 to the number.
    m_count->setText(QString::number(current.size()) + QStringLiteral(" chars"));
}
