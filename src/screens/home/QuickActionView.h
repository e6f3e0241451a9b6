#pragma once
// How a quick action looks wherever it is shown: its icon (the plain circle when it has none
// the font can draw) and its text.
#include <QIcon>
#include <QPixmap>
#include "core/QuickActions.h"
#include "core/Translations.h"
#include "screens/partials/Icons.h"

namespace QuickActionView {

inline Icons::Style iconStyle(const QuickAction &action)
{
    return action.regularIcon ? Icons::Style::Regular : Icons::Style::Solid;
}

inline char32_t iconCodePoint(const QuickAction &action)
{
    const auto cp = action.iconCodePoint();
    if (!cp || !Icons::hasGlyph(*cp, iconStyle(action)))
        return QuickActions::circleIcon;
    return *cp;
}

inline QPixmap pixmap(const QuickAction &action, int size, const QColor &color = {})
{
    const auto cp = iconCodePoint(action);
    return Icons::pixmap(cp, cp == action.iconCodePoint() ? iconStyle(action) : Icons::Style::Solid, size, color);
}

inline QIcon icon(const QuickAction &action, const QColor &color = {})
{
    const auto cp = iconCodePoint(action);
    return Icons::icon(cp, cp == action.iconCodePoint() ? iconStyle(action) : Icons::Style::Solid, color);
}

// The text on the dashboard: "label", else "custom_label", else "Unknown", all through the
// translations (a text that is not a key shows unchanged).
inline QString dashboardText(const QuickAction &action, const Translations &t)
{
    QString text = action.has("label") ? action.value("label")
                   : action.has("custom_label") ? action.value("custom_label")
                                                : QStringLiteral("Unknown");
    return t.translate(text);
}

// The text in the editor: the translated "label", else "custom_label", else "Custom".
inline QString editorText(const QuickAction &action, const Translations &t)
{
    if (action.has("label"))
        return t.translate(action.value("label"));
    if (action.has("custom_label"))
        return action.value("custom_label");
    return QStringLiteral("Custom");
}

} // namespace QuickActionView
