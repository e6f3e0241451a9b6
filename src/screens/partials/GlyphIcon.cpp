/*
 * Draws a text glyph into a pixmap at the application's device pixel ratio, then wraps it as an
 * icon.
 */
#include "screens/partials/GlyphIcon.h"

#include <QGuiApplication>
#include <QPainter>

QPixmap GlyphIcon::pixmap(const QString &glyph, const QColor &color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    // Four fifths of the side, in whole pixels: 24 gives 19. A side of 1 would give 0, hence the
    // minimum.
    font.setPixelSize(qMax(1, size * 4 / 5));
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pm;
}

QIcon GlyphIcon::icon(const QString &glyph, const QColor &color, int size)
{
    return QIcon(pixmap(glyph, color, size));
}
