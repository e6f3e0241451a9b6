#pragma once
// Colours by role, one place for both themes. Pages ask for a role (an error text, a success
// bar, a status pill) and get the light or the dark value, whichever the application shows now;
// no page holds a colour of its own.
#include <QColor>
#include <QString>

class Theme {
public:
    enum class Role {
        Primary,           // the user's chosen primary colour (stored preference), dark enough under white text
        PrimaryText,       // the primary colour for text and icons on the window or a card, in both themes
        OnPrimary,         // text and icons drawn on a coloured fill
        Surface,           // the window background
        Card,              // raised content: cards, fields
        Border,            // dividers and card edges
        Outline,           // edges that must be seen: field frames, check boxes, selection boxes
        Shadow,
        Overlay,           // a dark veil over content (busy panels)
        Text,
        MutedText,         // dates, hints, empty states
        Link,
        Error,             // error text and icons
        ErrorFill,         // behind light text: error bars, destructive buttons, badges
        ErrorSurface,      // a tinted background for an error bubble
        Success,
        SuccessFill,
        SuccessSurface,    // a tinted background for money put in, beside the error surface for money out
        Warning,
        WarningFill,
        WarningSurface,
        OnWarningSurface,
        WarningText,       // the darker warning ink for buttons on the warning surface
        OnWarningFill,
        Info,
        InfoFill,
        InfoSurface,       // the user's own chat bubble, suggestion chips
        Neutral,           // icons without meaning of their own
        NeutralFill,       // a plain message bar, the user's avatar
        NeutralSurface,    // the assistant's chat bubble
        Highlight,         // a small bright accent (hint bulb)
        Brand,             // the sign-in pages' accent
        Google,            // the Google mark
        StatusGreen,
        StatusBlue,
        StatusOrange,
        StatusRed,
        StatusGrey,
        StatusPurple,
        StatusBrown,
        StatusBlueGrey,
    };

    // Whether the application shows its dark theme now (read from the application palette,
    // which the root window sets).
    static bool isDark();
    static QColor color(Role role);
    static QColor color(Role role, bool dark);
    // For style sheets: "#rrggbb", or "rgba(r,g,b,a)" when the colour is not opaque.
    static QString css(Role role);
    static QString css(const QColor &colour);
    // The role's colour with another opacity, 0 to 1.
    static QColor withAlpha(Role role, qreal alpha);
    // `over` laid on `ground` at that opacity, as one opaque colour (a wash of a tone on a card).
    static QColor mixed(const QColor &ground, const QColor &over, qreal opacity);
    // The contrast ratio of two opaque colours (1 to 21), as the accessibility guidelines count it.
    static double contrast(const QColor &a, const QColor &b);
    // The colour made darker (on a light background) or lighter (on a dark one), keeping its hue,
    // until it reaches the ratio against the background: a tone's text on a wash of that tone.
    static QColor legible(const QColor &ink, const QColor &background, double ratio = 4.5);
};
