/*
 * Marks a value label with a dynamic property pointing to its caption, and has an accessibility
 * factory answer marked labels with an interface that joins the two texts. Both texts are read on
 * each request, so later changes need no further call. Labels without the property keep Qt's own
 * interface.
 */
#include "screens/partials/AccessibleCaption.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>

namespace {
const char *const kCaptionProperty = "accessibleCaption";

class CaptionedValue : public QAccessibleWidget {
public:
    explicit CaptionedValue(QLabel *value) : QAccessibleWidget(value, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *value = static_cast<QLabel *>(widget());
        if (t == QAccessible::Name) {
            const auto *caption = qobject_cast<QLabel *>(value->property(kCaptionProperty).value<QObject *>());
            const QString captionText = caption ? caption->text().trimmed() : QString();
            return captionText.isEmpty() ? value->text() : captionText + QLatin1Char(' ') + value->text();
        }
        if (t == QAccessible::Value)
            return value->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *captionedFactory(const QString &className, QObject *object)
{
    // Returning null passes the object on to the other factories and finally to Qt's own.
    if (className == QLatin1String("QLabel") && object && object->property(kCaptionProperty).isValid())
        return new CaptionedValue(static_cast<QLabel *>(object));
    return nullptr;
}
} // namespace

void readWithCaption(QLabel *value, QLabel *caption)
{
    // The static initialiser runs once, so many captioned labels still install a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(captionedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    caption->setBuddy(value);
    // Must precede the query below, which creates an interface if none exists: the factory
    // recognises the label by this property.
    value->setProperty(kCaptionProperty, QVariant::fromValue<QObject *>(caption));
    // An interface made for the label before it had its caption is kept by Qt: drop it, so the
    // next reader gets the captioned one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(value); made && !dynamic_cast<CaptionedValue *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
