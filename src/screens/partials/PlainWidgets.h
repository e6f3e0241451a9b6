#pragma once
// Small pieces every page builds the same way.
#include <QFrame>
#include <QLabel>

// A label that never interprets its text as rich text: texts from the server or the user land here.
inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A thin horizontal line between the blocks of a card.
inline QFrame *divider(QWidget *parent = nullptr)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
