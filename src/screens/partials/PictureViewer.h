#pragma once
// A picture shown large in a dialog of its own: the wheel zooms in and out around the pointer
// (also "+", "-" and "0" to fit again), and dragging pans a picture larger than the window.
#include <QDialog>
#include <QPixmap>

class QGraphicsView;

class PictureViewer : public QDialog {
    Q_OBJECT
public:
    PictureViewer(const QPixmap &picture, const QString &title, QWidget *parent = nullptr);

    // The current zoom: 1 shows the picture at its own size.
    double zoom() const;
    QGraphicsView *view() const { return m_view; }

    void zoomBy(double factor);
    void fitToWindow();

    // Opens a viewer on the picture (deleted when closed); none for an empty picture.
    static PictureViewer *openOn(const QPixmap &picture, const QString &title, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QGraphicsView *m_view;
    QSize m_pictureSize;
};
