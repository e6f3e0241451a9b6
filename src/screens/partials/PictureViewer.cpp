/*
 * Shows one picture in a graphics view inside a dialog and changes its scale by wheel or keyboard.
 * The view's own transform is the only record of the zoom: zoom() reads it, zoomBy() multiplies it
 * and fitToWindow() rebuilds it from scratch. Showing the dialog ends in a fit, so the first
 * picture seen is already sized to the viewport.
 */
#include "screens/partials/PictureViewer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {
constexpr double kStep = 1.25;
constexpr double kSmallest = 0.05;
constexpr double kLargest = 16.0;
} // namespace

PictureViewer::PictureViewer(const QPixmap &picture, const QString &title, QWidget *parent)
    : QDialog(parent), m_pictureSize(picture.size())
{
    setObjectName(QStringLiteral("pictureViewer"));
    setWindowTitle(title);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scene = new QGraphicsScene(this);
    scene->addPixmap(picture)->setTransformationMode(Qt::SmoothTransformation);
    m_view = new QGraphicsView(scene, this);
    m_view->setObjectName(QStringLiteral("pictureView"));
    m_view->setAccessibleName(title);
    m_view->setAccessibleDescription(tr("Wheel or + and - to zoom, drag to move, 0 to fit"));
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    m_view->setRenderHint(QPainter::SmoothPixmapTransform);
    // Wheel events reach the viewport, not the dialog, so eventFilter() has to be installed there.
    m_view->viewport()->installEventFilter(this);
    layout->addWidget(m_view);
    if (parent)
        resize(parent->window()->size() * 0.8);
}

double PictureViewer::zoom() const { return m_view->transform().m11(); }

void PictureViewer::zoomBy(double factor)
{
    // The limit applies to the resulting zoom, not to the factor: at 15, a step of 1.25 asks for
    // 18.75, gets 16, and the view is scaled by 16/15.
    const double wanted = std::clamp(zoom() * factor, kSmallest, kLargest);
    if (zoom() > 0)
        m_view->scale(wanted / zoom(), wanted / zoom());
}

void PictureViewer::fitToWindow()
{
    // The fit below is an absolute scale, so any earlier zoom must be cleared first.
    m_view->resetTransform();
    if (m_pictureSize.isEmpty())
        return;
    const QSize room = m_view->viewport()->size();
    // The tighter side decides: a 2000x1000 picture in an 800x600 viewport gives min(0.4, 0.6) =
    // 0.4.
    const double fit = std::min(double(room.width()) / m_pictureSize.width(), double(room.height()) / m_pictureSize.height());
    if (fit < 1.0)  // a small picture shows at its own size, a large one fits the window
        m_view->scale(fit, fit);
}

PictureViewer *PictureViewer::openOn(const QPixmap &picture, const QString &title, QWidget *parent)
{
    if (picture.isNull())
        return nullptr;
    auto *viewer = new PictureViewer(picture, title, parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
    return viewer;
}

bool PictureViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta != 0)
            zoomBy(delta > 0 ? kStep : 1.0 / kStep);
        // Consuming the event, even with no vertical movement, keeps the view from scrolling as
        // well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PictureViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(kStep); return;
    case Qt::Key_Minus: zoomBy(1.0 / kStep); return;
    case Qt::Key_0: fitToWindow(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void PictureViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The fit is measured from the viewport, so it waits for the show; a zoom set before that is
    // replaced.
    fitToWindow();
}
