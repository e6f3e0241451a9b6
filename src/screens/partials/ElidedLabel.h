#pragma once
// A plain-text label that shows at most a given number of lines and cuts the rest with an
// ellipsis. text() keeps the whole text (for accessibility and copying).
#include <QFrame>
#include <QString>

class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int maxLines() const { return m_maxLines; }
    // The text as drawn at the current width (with the ellipsis when it was cut).
    QString shownText() const;

    // The lines a text takes at a width in a font, at most maxLines, the last one cut with an
    // ellipsis when the text goes on; for delegates that draw such texts themselves.
    static QStringList linesFor(const QString &text, const QFont &font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList layoutLines(int width) const;
    QString m_text;
    int m_maxLines;
};
