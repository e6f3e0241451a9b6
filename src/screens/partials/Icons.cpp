#include "screens/partials/Icons.h"

#include <QEvent>
#include <QLabel>
#include "core/AppConfig.h"

#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QRawFont>

#include <unordered_map>

namespace {

struct Family {
    const char *file = nullptr;
    QString name;
    bool attempted = false;
};

// In the order of Icons::Style.
Family g_families[3] = {{"fa-solid-900.ttf", {}}, {"fa-regular-400.ttf", {}}, {"fa-brands-400.ttf", {}}};

int index(Icons::Style style) { return static_cast<int>(style); }

QString loadFile(const char *file)
{
    const QString path = Assets::path(QStringLiteral("fonts/fontawesome/") + QLatin1String(file));
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qDebug() << "Icon font could not be loaded:" << path;
        return {};
    }
    return families.constFirst();
}

// Draws the glyph centred in the requested rectangle at whatever size the icon is asked for.
class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(char32_t codePoint, Icons::Style style, QColor color)
        : m_codePoint(codePoint), m_style(style), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (!color.isValid())
            color = QApplication::palette().color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Normal,
                                                  QPalette::WindowText);
        else if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        const int size = qMin(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setPen(color);
        painter->setFont(Icons::font(m_style, qMax(1, qRound(size * 0.875))));
        painter->drawText(rect, Qt::AlignCenter, Icons::glyph(m_codePoint));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new GlyphEngine(m_codePoint, m_style, m_color); }

private:
    char32_t m_codePoint;
    Icons::Style m_style;
    QColor m_color;
};

// Each face is read when it is first drawn: the three files are about 700 KiB that a window
// showing no icon (the first one, while the session is checked) does not need.
const QString &familyOf(Icons::Style style)
{
    Family &family = g_families[index(style)];
    if (!family.attempted) {
        family.attempted = true;
        family.name = loadFile(family.file);
    }
    return family.name;
}

} // namespace

bool Icons::load()
{
    bool ok = true;
    for (Style style : {Style::Solid, Style::Regular, Style::Brands})
        ok = !familyOf(style).isEmpty() && ok;
    return ok;
}

QFont Icons::font(Style style, int pixelSize)
{
    QFont f(familyOf(style));
    // Solid and regular share one family name and differ by weight.
    f.setWeight(style == Style::Solid ? QFont::Black : QFont::Normal);
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setPixelSize(qMax(1, pixelSize));
    return f;
}

QString Icons::glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

bool Icons::hasGlyph(char32_t codePoint, Style style)
{
    const QRawFont raw = QRawFont::fromFont(font(style, 16));
    return raw.isValid() && raw.supportsCharacter(static_cast<uint>(codePoint));
}

QPixmap Icons::pixmap(char32_t codePoint, Style style, int size, const QColor &color)
{
    // Cards draw the same few glyphs on every paint: each is drawn once per size and colour.
    // Kept here rather than in QPixmapCache, whose keys would compete with Qt's own.
    const QColor ink = color.isValid() ? color : QApplication::palette().color(QPalette::Normal, QPalette::WindowText);
    struct Key {
        char32_t codePoint;
        int style;
        int size;
        QRgb ink;
        bool operator==(const Key &other) const
        {
            return codePoint == other.codePoint && style == other.style && size == other.size && ink == other.ink;
        }
    };
    struct KeyHash {
        size_t operator()(const Key &k) const
        {
            return qHashMulti(0, uint(k.codePoint), k.style, k.size, k.ink);
        }
    };
    static std::unordered_map<Key, QPixmap, KeyHash> drawn;
    const Key key{codePoint, int(style), size, ink.rgba()};
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    if (drawn.size() >= 1024)
        drawn.clear();  // a bound for programs that draw many colours; the set rebuilds at once
    GlyphEngine engine(codePoint, style, ink);
    const QPixmap pm = engine.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off);
    drawn.emplace(key, pm);
    return pm;
}

namespace {
class GlyphLabel : public QLabel {
public:
    GlyphLabel(char32_t codePoint, Icons::Style style, int size, QWidget *parent)
        : QLabel(parent), m_codePoint(codePoint), m_style(style), m_size(size)
    {
        draw();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            draw();
    }

private:
    void draw() { setPixmap(Icons::pixmap(m_codePoint, m_style, m_size, palette().color(QPalette::WindowText))); }

    char32_t m_codePoint = 0;
    Icons::Style m_style = Icons::Style::Solid;
    int m_size = 16;
};
} // namespace

QLabel *Icons::glyphLabel(char32_t codePoint, int size, QWidget *parent, Style style)
{
    return new GlyphLabel(codePoint, style, size, parent);
}

QIcon Icons::icon(char32_t codePoint, Style style, const QColor &color)
{
    return QIcon(new GlyphEngine(codePoint, style, color));
}
