#include "screens/partials/FieldIcons.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

const char *const kDecorationName = "fieldDecoration";

// Paints a field's icon after the field has painted itself.
class FieldDecoration : public QObject {
public:
    FieldDecoration(QLineEdit *field, QLineEdit::ActionPosition position) : QObject(field), m_position(position)
    {
        setObjectName(QLatin1String(kDecorationName));
        field->installEventFilter(this);
        // Room for the icon, as Qt leaves it for an icon of its own.
        QMargins margins = field->textMargins();
        if (leading())
            margins.setLeft(margins.left() + room(field));
        else
            margins.setRight(margins.right() + room(field));
        field->setTextMargins(margins);
    }

    void setIcon(const QIcon &icon) { m_icon = icon; }
    QLineEdit::ActionPosition position() const { return m_position; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_painting)
            return false;
        auto *field = static_cast<QLineEdit *>(watched);
        m_painting = true;
        // The field paints itself first; QObject::event() runs its own handling without the filters.
        static_cast<QObject *>(field)->event(event);
        m_painting = false;
        const int size = iconSize(field);
        const int edge = margin(field) + (room(field) - margin(field) - size) / 2;
        QRect square(0, (field->height() - size) / 2, size, size);
        square.moveLeft(leading() == (field->layoutDirection() == Qt::LeftToRight) ? edge : field->width() - edge - size);
        QPainter painter(field);
        m_icon.paint(&painter, square, Qt::AlignCenter, field->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return true;
    }

private:
    bool leading() const { return m_position == QLineEdit::LeadingPosition; }
    static int iconSize(const QLineEdit *field) { return field->style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, field); }
    static int margin(const QLineEdit *field) { return field->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, field); }
    // What Qt gives an icon of its own: its margin and a button a little wider than the icon.
    static int room(const QLineEdit *field) { return margin(field) + iconSize(field) + 6; }

    QIcon m_icon;
    QLineEdit::ActionPosition m_position;
    bool m_painting = false;
};

} // namespace

QAction *fieldButton(QLineEdit *field, const QIcon &icon, QLineEdit::ActionPosition position, const QString &name)
{
    // Qt's button takes its accessible name from its action's text; the icon alone shows.
    auto *action = new QAction(icon, name, field);
    action->setToolTip(name);
    field->addAction(action, position);
    return action;
}

void decorateField(QLineEdit *field, const QIcon &icon, QLineEdit::ActionPosition position)
{
    FieldDecoration *decoration = nullptr;
    for (QObject *child : field->findChildren<QObject *>(QLatin1String(kDecorationName), Qt::FindDirectChildrenOnly))
        if (auto *made = dynamic_cast<FieldDecoration *>(child); made && made->position() == position)
            decoration = made;
    if (!decoration)
        decoration = new FieldDecoration(field, position);
    decoration->setIcon(icon);
    field->update();
}

void clearableField(QLineEdit *field)
{
    field->setClearButtonEnabled(true);
    // Qt's own action, found by the name Qt gives it. Its button is named rather than the action
    // given a text: a changed action shows its button, which Qt shows only while there is text.
    const auto *clear = field->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"), Qt::FindDirectChildrenOnly);
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (clear && button->defaultAction() == clear)
            button->setAccessibleName(QLineEdit::tr("Clear"));
}
