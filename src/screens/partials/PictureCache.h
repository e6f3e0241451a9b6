#pragma once
// Pictures for lists whose rows are drawn by a delegate (no widget per row): a row asks for its
// picture while it is painted, the cache fetches it once (http and https only, size-capped) and
// says when it has arrived so the view repaints. A few fetches run at a time; the most recently
// asked go first, so scrolling past thousands of rows fetches only what is still on screen.
#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <qcoro/qcorotask.h>

class PictureCache : public QObject {
    Q_OBJECT
public:
    PictureCache(QSize size, QObject *parent = nullptr);

    // The picture when it has arrived; a null pixmap while it loads or when it cannot be had.
    QPixmap picture(const QString &address);
    bool hasFailed(const QString &address) const { return m_failed.contains(address); }

signals:
    void arrived(const QString &address);

private:
    void startNext();
    QCoro::Task<void> fetch(QString address);

    QSize m_size;
    QCache<QString, QPixmap> m_pictures{400};
    QSet<QString> m_failed;
    QSet<QString> m_wanted;
    QStringList m_queue;
    int m_running = 0;
};
