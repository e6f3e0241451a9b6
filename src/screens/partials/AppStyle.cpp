#include "screens/partials/AppStyle.h"
#include "screens/partials/Theme.h"

#include <QHash>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
// The outline over what Fusion drew, unless the control shows its focus (Fusion's highlight
// then says more) or is disabled (a disabled control may recede).
bool wantsOutline(const QStyleOption *option)
{
    return (option->state & QStyle::State_Enabled) && !(option->state & QStyle::State_HasFocus);
}

bool isEditableText(const QWidget *widget)
{
    return (qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        && !widget->property("readOnly").toBool();
}

// One palette object per set of colours and colour group in use. The group is part of the key: a
// disabled control is drawn from its palette's disabled colours only while that palette's current
// group says so, and a palette shared with an enabled control of the same colours would draw it
// with the active text colour, as if it could be pressed.
QPalette sharedPalette(const QPalette &palette)
{
    QByteArray colours;
    colours.reserve(3 * QPalette::NColorRoles * 5 + 1);
    colours.append(char(palette.currentColorGroup()));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &brush = palette.brush(group, QPalette::ColorRole(role));
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
                return palette;
            const QRgb rgba = brush.color().rgba();
            colours.append(reinterpret_cast<const char *>(&rgba), sizeof rgba);
            colours.append(char(brush.style()));
        }
    static QHash<QByteArray, QPalette> shared;
    if (const auto found = shared.constFind(colours); found != shared.constEnd())
        return *found;
    if (shared.size() >= 256)
        shared.clear();  // themes switched many times over: start again
    shared.insert(colours, palette);
    return palette;
}

// Draws with the shared palette of the option's colours, and gives the option its own back.
class SharedPalette {
public:
    explicit SharedPalette(const QStyleOption *option)
        : m_option(const_cast<QStyleOption *>(option)), m_own(option->palette)
    {
        m_option->palette = sharedPalette(m_own);
    }
    ~SharedPalette() { m_option->palette = m_own; }
    SharedPalette(const SharedPalette &) = delete;
    SharedPalette &operator=(const SharedPalette &) = delete;

private:
    QStyleOption *m_option;
    QPalette m_own;
};

// A disabled box or radio still shows its edge, fainter: a read-only form's unticked choice must
// stay visible as a choice (Fusion's own disabled edge all but vanishes on the dark card).
QColor indicatorEdge(const QStyleOption *option)
{
    return (option->state & QStyle::State_Enabled) ? Theme::color(Theme::Role::Outline) : Theme::withAlpha(Theme::Role::Outline, 0.6);
}

void outlineRect(QPainter *painter, const QRect &rect, qreal radius, const QColor &colour = Theme::color(Theme::Role::Outline))
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, radius > 0);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1));
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radius > 0)
        painter->drawRoundedRect(r, radius, radius);
    else
        painter->drawRect(r);
    painter->restore();
}
} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    {
        const SharedPalette shared(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    switch (element) {
    case PE_PanelLineEdit:
        // A line edit inside a combo box or spin box is framed by its owner.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            frame && frame->lineWidth > 0 && wantsOutline(option))
            outlineRect(painter, option->rect, 2);
        break;
    case PE_Frame:
        // The frame of a text field of several lines (a plain frame elsewhere is decoration).
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            frame && frame->lineWidth > 0 && wantsOutline(option) && isEditableText(widget))
            outlineRect(painter, option->rect, 0);
        break;
    case PE_IndicatorCheckBox:
        outlineRect(painter, option->rect, 0, indicatorEdge(option));
        break;
    case PE_IndicatorRadioButton:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(indicatorEdge(option), 1));
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5));
        painter->restore();
        break;
    default:
        break;
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    {
        const SharedPalette shared(option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    // Framed combo and spin boxes are fields too.
    if ((control == CC_ComboBox || control == CC_SpinBox) && wantsOutline(option)) {
        bool framed = true;
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option))
            framed = combo->frame;
        else if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option))
            framed = spin->frame;
        if (framed)
            outlineRect(painter, option->rect, 2);
    }
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const SharedPalette shared(option);
    QProxyStyle::drawControl(element, option, painter, widget);
}
