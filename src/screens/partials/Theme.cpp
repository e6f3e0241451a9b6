#include "screens/partials/Theme.h"
#include "app/AppRoot.h"
#include "core/Preferences.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {
// The stored primary colour is an ARGB number; without one, the program's blue.
constexpr QRgb kDefaultPrimary = 0xFF2196F3;
// What text asks of its background, with a little room for rounding on the way to the screen.
constexpr double kTextRatio = 4.6;

struct Pair {
    QRgb light;
    QRgb dark;
};

Pair pairOf(Theme::Role role)
{
    using R = Theme::Role;
    switch (role) {
    case R::OnPrimary: return {0xFFFFFFFF, 0xFFFFFFFF};
    case R::Surface: return {0xFFEFEFEF, 0xFF303030};
    case R::Card: return {0xFFFFFFFF, 0xFF212121};
    case R::Border: return {0xFFE0E0E0, 0xFF4A4A4A};
    // At least 3:1 against the cards and the window in both themes.
    case R::Outline: return {0xFF767676, 0xFF8C8C8C};
    case R::Shadow: return {0x3C000000, 0x78000000};
    case R::Overlay: return {0xBE000000, 0xD2000000};
    // Texts read at 4.5:1 or more on the cards and on the window, in both themes.
    case R::Text: return {0xFF212121, 0xFFEEEEEE};
    case R::MutedText: return {0xFF616161, 0xFFC4C4C4};
    case R::Link: return {0xFF1565C0, 0xFF90CAF9};
    case R::Error: return {0xFFC62828, 0xFFEF9A9A};
    case R::ErrorFill: return {0xFFC62828, 0xFFB71C1C};
    case R::ErrorSurface: return {0xFFFFEBEE, 0xFF4A2326};
    case R::Success: return {0xFF276E2B, 0xFF81C784};
    case R::SuccessFill: return {0xFF2E7D32, 0xFF2E7D32};
    case R::SuccessSurface: return {0xFFE8F5E9, 0xFF1F3A24};
    case R::Warning: return {0xFF9A5B00, 0xFFFFB74D};
    case R::WarningFill: return {0xFFFFC107, 0xFFFFB300};
    case R::WarningSurface: return {0xFFFFF8E1, 0xFF3E3420};
    case R::OnWarningSurface: return {0xFF212121, 0xFFFFF3E0};
    case R::WarningText: return {0xFF8A5A00, 0xFFFFD54F};
    case R::OnWarningFill: return {0xFF000000, 0xFF000000};
    case R::Info: return {0xFF1565C0, 0xFF64B5F6};
    case R::InfoFill: return {0xFF1565C0, 0xFF1565C0};
    case R::InfoSurface: return {0xFFE3F2FD, 0xFF1E3A5F};
    case R::Neutral: return {0xFF555555, 0xFFBDBDBD};
    case R::NeutralFill: return {0xFF323232, 0xFF555555};
    case R::NeutralSurface: return {0xFFF1F3F4, 0xFF2F3336};
    case R::Highlight: return {0xFFF9A825, 0xFFFDD835};
    case R::Brand: return {0xFF009688, 0xFF26A69A};
    case R::Google: return {0xFFDB4437, 0xFFE57368};
    // Status colours: in the light theme as dark as an icon needs on the window (3:1), in the
    // dark one light enough to stand out on a dark card. Text in a status colour is made legible
    // (4.5:1) against what it is drawn on.
    case R::StatusGreen: return {0xFF388E3C, 0xFF66BB6A};
    case R::StatusBlue: return {0xFF1976D2, 0xFF42A5F5};
    case R::StatusOrange: return {0xFFE65100, 0xFFFFA726};
    case R::StatusRed: return {0xFFD32F2F, 0xFFEF5350};
    case R::StatusGrey: return {0xFF757575, 0xFF9E9E9E};
    case R::StatusPurple: return {0xFF9C27B0, 0xFFAB47BC};
    case R::StatusBrown: return {0xFF795548, 0xFF8D6E63};
    case R::StatusBlueGrey: return {0xFF607D8B, 0xFF78909C};
    case R::Primary:
    case R::PrimaryText: break;
    }
    return {kDefaultPrimary, kDefaultPrimary};
}
} // namespace

bool Theme::isDark()
{
    // The root window knows the theme it applied; without one (tools, tests of a single
    // widget), the application palette tells.
    if (const AppRoot *root = AppRoot::instance())
        return root->isDark();
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor Theme::color(Role role) { return color(role, isDark()); }

QColor Theme::color(Role role, bool dark)
{
    if (role == Role::Primary || role == Role::PrimaryText) {
        // The user's own choice, made as dark as white text on it needs to read (and, in the light
        // theme, as its own text on the window needs), or as light as its text on the dark window.
        const auto argb = Preferences::instance().getInt(QStringLiteral("primaryColor"));
        QColor chosen = QColor::fromRgba(static_cast<QRgb>(argb.value_or(kDefaultPrimary)));
        chosen.setAlpha(255);
        if (role == Role::PrimaryText && dark)
            return legible(chosen, color(Role::Surface, true), kTextRatio);
        return legible(chosen, dark ? color(Role::OnPrimary, true) : color(Role::Surface, false), kTextRatio);
    }
    const Pair pair = pairOf(role);
    return QColor::fromRgba(dark ? pair.dark : pair.light);
}

QString Theme::css(Role role) { return css(color(role)); }

QString Theme::css(const QColor &colour)
{
    if (colour.alpha() == 255)
        return colour.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

QColor Theme::withAlpha(Role role, qreal alpha)
{
    QColor c = color(role);
    c.setAlphaF(float(alpha));
    return c;
}

QColor Theme::mixed(const QColor &ground, const QColor &over, qreal opacity)
{
    const auto mix = [opacity](float a, float b) { return float(a + (b - a) * opacity); };
    return QColor::fromRgbF(mix(ground.redF(), over.redF()), mix(ground.greenF(), over.greenF()), mix(ground.blueF(), over.blueF()));
}

double Theme::contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Theme::legible(const QColor &ink, const QColor &background, double ratio)
{
    QColor opaque = ink.toRgb();
    opaque.setAlpha(255);
    if (contrast(opaque, background) >= ratio)
        return opaque;  // as chosen: it reads already
    QColor out = ink.toHsl();
    out.setAlpha(255);
    const bool darken = background.lightnessF() >= 0.5;
    for (int step = 0; step < 20 && contrast(out, background) < ratio; ++step) {
        const float l = out.lightnessF();
        out.setHslF(out.hslHueF(), out.hslSaturationF(), darken ? std::max(0.0f, l - 0.05f) : std::min(1.0f, l + 0.05f));
    }
    return out.toRgb();
}
