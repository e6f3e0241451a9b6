#pragma once
// The animated "busy" indicator pages show while they wait: a ball bouncing on its shadow.
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// What a page shows in place of its body while it waits: the indicator centred, in the primary
// colour, with a caption under it when one is given.
QWidget *loadingView(QWidget *parent, const QString &caption = {});

class LoadingIndicator : public QWidget {
    Q_OBJECT
public:
    LoadingIndicator(const QColor &colour, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_colour;
    int m_size;
    QVariantAnimation m_bounce;
};
