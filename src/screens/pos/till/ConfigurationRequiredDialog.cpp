/*
 * Builds a dialog that lists the missing settings and wraps it in a coroutine that turns the
 * user's choice into a bool. The constructor lays out everything once from the given list and ties
 * the two buttons to QDialog's reject and accept. The function opens the dialog without blocking,
 * suspends until a result arrives, then unwinds the page's navigator if the user accepted. Page
 * and dialog are both held through guarded pointers, because either can be destroyed during the
 * wait.
 */
#include "screens/pos/till/ConfigurationRequiredDialog.h"
#include "app/Navigator.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ConfigurationRequiredDialog::ConfigurationRequiredDialog(const QStringList &missing, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfigurationRequiredDialog"));
    const QString title = tr("Configuration Required");
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(this);
    // The darker warning ink: the plain warning orange is too faint on a light dialog.
    icon->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 24, Theme::color(Theme::Role::WarningText)));
    heading->addWidget(icon);
    auto *headingText = plainLabel(title, this);
    // font() gives a copy, so the changed font has to be set back on the label. The factor scales
    // the label's own size: 10 pt becomes 12 pt.
    QFont bold = headingText->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    headingText->setFont(bold);
    heading->addWidget(headingText, 1);
    layout->addLayout(heading);

    auto *intro = plainLabel(tr("Before processing payments, please configure the required POS settings:"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // One label per missing setting, all under the same object name, so a lookup by name has to
    // expect several. An empty list leaves just the intro and the steps.
    for (const QString &item : missing) {
        auto *line = plainLabel(QStringLiteral("• ") + item, this);
        line->setObjectName(QStringLiteral("missingItem"));
        line->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Theme::css(Theme::Role::Error)));
        layout->addWidget(line);
    }

    auto *note = new QFrame(this);
    note->setObjectName(QStringLiteral("howToConfigure"));
    // The frame rule is tied to the object name because QLabel is itself a QFrame: a bare "QFrame"
    // selector would also draw the border and background around each step inside the note.
    note->setStyleSheet(QStringLiteral("QFrame#howToConfigure { background: %1; border: 1px solid %2; border-radius: 6px; }"
                                       " QLabel { color: %3; }")
                            .arg(Theme::css(Theme::Role::InfoSurface), Theme::css(Theme::Role::Info),
                                 Theme::css(Theme::Role::Text)));
    auto *steps = new QVBoxLayout(note);
    auto *noteTitle = plainLabel(tr("How to Configure:"), note);
    QFont noteFont = noteTitle->font();
    noteFont.setBold(true);
    noteTitle->setFont(noteFont);
    steps->addWidget(noteTitle);
    for (const QString &step : {tr("1. Go to Main POS"), tr("2. Click \"Configuration\""),
                                tr("3. Set up Warehouse and Accounting tabs"), tr("4. Return to continue checkout")})
        steps->addWidget(plainLabel(step, note));
    layout->addWidget(note);

    auto *actions = new QHBoxLayout;
    m_stay = new QPushButton(tr("Stay Here"), this);
    m_stay->setAccessibleName(m_stay->text());
    // Push buttons in a QDialog are auto-default unless told otherwise, so with focus here this
    // one would take over Enter from the default button below.
    m_stay->setAutoDefault(false);
    m_configure = new QPushButton(Icons::icon(Icons::Gear), tr("Go to Configuration"), this);
    m_configure->setAccessibleName(m_configure->text());
    m_configure->setDefault(true);
    actions->addStretch();
    actions->addWidget(m_stay);
    actions->addWidget(m_configure);
    layout->addLayout(actions);
    connect(m_stay, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_configure, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> showConfigurationRequired(QWidget *page, QStringList missing)
{
    // The caller's page may be destroyed while the coroutine is suspended; the raw pointer must
    // not be used after the co_await.
    QPointer<QWidget> origin(page);
    // Parented to the page's window, so the dialog is destroyed with that window; hence the guard
    // and the null test before deleteLater. Without a page it is a top-level dialog of its own.
    QPointer<ConfigurationRequiredDialog> dialog =
        new ConfigurationRequiredDialog(missing, page ? page->window() : nullptr);
    // open() returns at once and makes the dialog window-modal; the result arrives through the
    // co_await, with no nested event loop.
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (dialog)
        dialog->deleteLater();
    // Escape rejects a QDialog too, so it ends here just like "Stay Here".
    if (result != QDialog::Accepted)
        co_return false;
    // Pops until pop() answers false: from the third route that is two pops that succeed and one
    // that ends the loop. If the page is gone or has no navigator nothing is popped, yet the
    // answer is still true, as it reports the choice made.
    if (Navigator *navigator = origin ? Navigator::of(origin) : nullptr)
        while (navigator->pop()) {
        }
    co_return true;
}
