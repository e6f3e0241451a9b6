#pragma once
#include <QList>
#include <QWidget>

// Lays its cells out in as many columns as the width allows, each cell 0.85 as wide as high.
class ResponsiveGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 16;
    static constexpr double aspectRatio = 0.85;

    explicit ResponsiveGrid(QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    int columns() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int visibleCount() const;
    QList<QWidget *> m_cells;
};
