#pragma once
// Small pieces every page builds the same way.
#include <QFrame>
#include <QLabel>
#include <QTextDocument>
#include "screens/partials/Theme.h"

// A label that never interprets its text as rich text: texts from the server or the user land here.
inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A text for a button, a tab or a label with a buddy, shown as written: there a lone "&" marks a
// shortcut key and vanishes ("Save & Exit" would read "Save _Exit").
inline QString withoutShortcut(const QString &text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

// Tooltips turn text that looks like markup into rich text; this form always shows the text
// as written, for tooltips carrying text from the server or the user.
inline QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// A hidden, wrapping, red plain-text line for a field's or a form's error.
inline QLabel *errorLabel(QWidget *parent = nullptr)
{
    auto *label = plainLabel(QString(), parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    label->hide();
    return label;
}

// A thin horizontal line between the blocks of a card.
inline QFrame *divider(QWidget *parent = nullptr)
{
    // A plain line in the theme's border colour: a sunken line draws a bright edge on dark cards.
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::css(Theme::Role::Border)));
    return line;
}

// A raised panel on the base colour holding one block of a page.
inline void makeCard(QFrame *frame)
{
    frame->setObjectName(QStringLiteral("card"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
}

// Fields on a card share the card's base colour: an outline keeps them visible in both themes.
inline void outlineFields(QWidget *container)
{
    container->setStyleSheet(QStringLiteral("QLineEdit, QPlainTextEdit { border: 1px solid %1; border-radius: 4px;"
                                            " padding: 3px; }")
                                 .arg(Theme::css(Theme::Role::Outline)));
}

inline QFrame *card(QWidget *parent = nullptr)
{
    auto *frame = new QFrame(parent);
    makeCard(frame);
    return frame;
}
