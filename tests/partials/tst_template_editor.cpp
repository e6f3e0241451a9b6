// The plain-text editor: its whole-text history (limit, caret moves, undo and redo chains),
// paste at the caret or over a selection, clear, and the toolbar's state and count.
#include "testkit/TestRegistry.h"
#include "screens/partials/CustomRichTextEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {
// Finds a toolbar button by its accessible name, the one a screen reader gets, and gives null when
// none has it. The tests use the result at once, so the name must match exactly.
QToolButton *editorButton(CustomRichTextEditor &editor, const char *name)
{
    for (QToolButton *b : editor.findChildren<QToolButton *>())
        if (b->accessibleName() == QLatin1String(name))
            return b;
    return nullptr;
}
} // namespace

// Every test gets a fresh document and editor from init() and calls start() itself. Text put in
// the document before start() becomes the history's first entry; text put there later is a step
// that can be undone.
class TemplateEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_document = std::make_unique<QTextDocument>();
        m_editor = std::make_unique<CustomRichTextEditor>(m_document.get(), 150);
    }
    void cleanup()
    {
        // The editor was built on a plain pointer to the document, so it goes first.
        m_editor.reset();
        m_document.reset();
    }

    void startsWithTheTextItFinds()
    {
        m_document->setPlainText(QStringLiteral("Hi"));
        // The spy must listen before start(), or the report of the first text would be missed.
        QSignalSpy reported(m_editor.get(), &CustomRichTextEditor::textChanged);
        start();
        // The newest entry is the text now shown, so a history of one entry leaves nothing to undo
        // and the Undo button stays off.
        QCOMPARE(m_editor->history().undoEntries(), QStringList{QStringLiteral("Hi")});
        QCOMPARE(reported.value(0).value(0).toString(), QStringLiteral("Hi"));
        QVERIFY(!editorButton(*m_editor, "Undo")->isEnabled());
        QTest::keyClick(m_editor->field(), Qt::Key_A);
        QVERIFY(editorButton(*m_editor, "Undo")->isEnabled());
        editorButton(*m_editor, "Undo")->click();
        QCOMPARE(m_document->toPlainText(), QStringLiteral("Hi"));
        QVERIFY(editorButton(*m_editor, "Redo")->isEnabled());
        QCOMPARE(reported.last().value(0).toString(), QStringLiteral("Hi"));
    }

    void sixtyTypedCharactersLeaveFortyNineSteps()
    {
        start();
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(m_editor->field(), Qt::Key_X);
        // The empty start and 60 typed characters make 61 texts. With 50 kept, those of 0 to 10
        // characters are dropped and the oldest left has 11.
        QCOMPARE(m_editor->history().undoEntries().size(), 50);
        QCOMPARE(m_editor->history().undoEntries().first(), QString(11, u'x'));
        int steps = 0;
        while (editorButton(*m_editor, "Undo")->isEnabled()) {
            m_editor->undo();
            ++steps;
        }
        // 50 texts allow 49 steps, as the oldest one stays as the current text.
        QCOMPARE(steps, 49);
        QCOMPARE(m_document->toPlainText(), QString(11, u'x'));
    }

    void caretMovesAndTypingEndTheRedoChain()
    {
        m_document->setPlainText(QStringLiteral("abc"));
        start();
        QTest::keyClick(m_editor->field(), Qt::Key_D);
        m_editor->undo();
        m_editor->redo();
        m_editor->undo();
        m_editor->redo();
        QCOMPARE(m_document->toPlainText(), QStringLiteral("abcd"));
        m_editor->undo();
        // Home moves the caret without changing the text. That alone drops the redo entry "abcd"
        // and adds no undo entry, so "abc" stays the one entry.
        QTest::keyClick(m_editor->field(), Qt::Key_Home);
        QVERIFY(!editorButton(*m_editor, "Redo")->isEnabled());
        QCOMPARE(m_editor->history().undoEntries().size(), 1);
        m_editor->undo();  // nothing left
        QCOMPARE(m_document->toPlainText(), QStringLiteral("abc"));
        QTest::keyClick(m_editor->field(), Qt::Key_Z);
        QVERIFY(!m_editor->history().canRedo());
    }

    void pasteReplacesTheSelectionOrInsertsAtTheCaret()
    {
        m_document->setPlainText(QStringLiteral("abcdef"));
        start();
        QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
        QTextCursor caret = m_editor->field()->textCursor();
        caret.setPosition(3);
        // textCursor() hands out a copy, so a move reaches the field only once it is set back.
        m_editor->field()->setTextCursor(caret);
        m_editor->pasteFromClipboard();
        QCOMPARE(m_document->toPlainText(), QStringLiteral("abcXYdef"));
        QCOMPARE(m_editor->field()->textCursor().position(), 5);
        caret.setPosition(1);
        // The selection covers "bc" in "abcXYdef"; the paste puts "XY" in its place, which gives
        // "aXYXYdef".
        caret.setPosition(3, QTextCursor::KeepAnchor);
        m_editor->field()->setTextCursor(caret);
        m_editor->pasteFromClipboard();
        QCOMPARE(m_document->toPlainText(), QStringLiteral("aXYXYdef"));
        // Each paste is one step back, never the text with the selection removed.
        m_editor->undo();
        QCOMPARE(m_document->toPlainText(), QStringLiteral("abcXYdef"));
    }

    void clearAllCountAndButtons()
    {
        start();
        auto *count = m_editor->findChild<QLabel *>(QStringLiteral("charCount"));
        QVERIFY(!editorButton(*m_editor, "Copy All")->isEnabled());
        QVERIFY(!editorButton(*m_editor, "Clear All")->isEnabled());
        QVERIFY(count->isHidden());
        // Clearing an empty text must add no entry: the history still has just the one from
        // start().
        m_editor->clearAll();
        QCOMPARE(m_editor->history().undoEntries().size(), 1);

        // Written to the document directly, not through the editor: the count and the buttons must
        // follow the document.
        m_document->setPlainText(QStringLiteral("hello"));
        QCOMPARE(count->text(), QStringLiteral("5 chars"));
        QVERIFY(editorButton(*m_editor, "Clear All")->isEnabled());
        editorButton(*m_editor, "Clear All")->click();
        QCOMPARE(m_document->toPlainText(), QString());
        m_editor->undo();
        QCOMPARE(m_document->toPlainText(), QStringLiteral("hello"));

        m_document->setPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));  // one emoji, two UTF-16 units
        QCOMPARE(count->text(), QStringLiteral("2 chars"));
    }

    void aLoadAfterTheStartIsOneUndoStep()
    {
        start();
        m_document->setPlainText(QStringLiteral("loaded"));
        m_editor->undo();
        QCOMPARE(m_document->toPlainText(), QString());
    }

private:
    // Shows the editor and waits for its first history entry, which may come after show() returns.
    void start()
    {
        m_editor->show();
        QTRY_VERIFY(!m_editor->history().undoEntries().isEmpty());
    }
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<CustomRichTextEditor> m_editor;
};
TARVEL_TEST(TemplateEditorTest)

#include "tst_template_editor.moc"
