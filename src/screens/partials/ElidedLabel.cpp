/*
 * Breaks a text into a limited number of lines and paints them. linesFor does the breaking and
 * elides whatever is left on the last allowed line; layoutLines calls it with the label's own text
 * and font. Painting, shownText, sizeHint and heightForWidth all go through it, so height and
 * drawing agree at the same width. No lines are cached: each call lays the text out again.
 */
#include "screens/partials/ElidedLabel.h"

#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QFrame(parent), m_text(text), m_maxLines(qMax(1, maxLines))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The new text may need another number of lines, so the parent layout has to ask for the sizes
    // again, besides the repaint.
    updateGeometry();
    update();
}

QStringList ElidedLabel::layoutLines(int width) const
{
    return linesFor(m_text, font(), width, m_maxLines);
}

QStringList ElidedLabel::linesFor(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    // Callers that compute a height raise this empty result to one line.
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics fm(font);
    // Line breaks in the text count as lines of their own.
    QString flat = text;
    // QTextLayout breaks at a line separator, not at a newline. One character replaces one, so
    // positions stay the same.
    flat.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flat, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 3 this holds once 2 lines are stored; with maxLines 1 it holds at once and
        // the whole text is elided.
        if (lines.size() == qMax(1, maxLines) - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            QString rest = flat.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        QString part = flat.mid(line.textStart(), line.textLength());
        // The separator that ended the line is counted in its length and must not be drawn.
        part.remove(QChar::LineSeparator);
        lines << part;
    }
    layout.endLayout();
    return lines;
}

QString ElidedLabel::shownText() const { return layoutLines(contentsRect().width()).join(u'\n'); }

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    // Measured at 200 px or more, so a label that has no real width yet does not ask for needless
    // lines.
    const int lines = qMax(1, qMin(m_maxLines, int(layoutLines(qMax(contentsRect().width(), 200)).size())));
    const QMargins m = contentsMargins();
    return QSize(qMin(fm.horizontalAdvance(m_text), 400) + m.left() + m.right(),
                 fm.lineSpacing() * lines + m.top() + m.bottom());
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int lines = qMax(1, int(layoutLines(width - m.left() - m.right()).size()));
    return QFontMetrics(font()).lineSpacing() * lines + m.top() + m.bottom();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(20 + m.left() + m.right(), QFontMetrics(font()).lineSpacing() + m.top() + m.bottom());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    const QFontMetrics fm(font());
    int y = r.top();
    for (const QString &line : layoutLines(r.width())) {
        p.drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}
