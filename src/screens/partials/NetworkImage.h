#pragma once
// A picture fetched from a web address (organisation logos, product pictures). Only http and
// https addresses are fetched; a reply larger than the size cap, or that is not a picture,
// shows the error picture. Until the reply arrives the loading picture shows.
#include <QLabel>
#include <QImage>
#include <QPixmap>
#include <qcoro/qcorotask.h>

// The picture at a web address, decoded; a null image when the address is not http or https,
// the fetch fails or passes the size cap, or the bytes are not a picture.
QCoro::Task<QImage> fetchImage(QString address);

class NetworkImage : public QLabel {
    Q_OBJECT
public:
    NetworkImage(const QSize &size, QWidget *parent = nullptr);
    // Starts loading; a later call replaces an earlier one.
    void load(const QString &address, const QPixmap &loading, const QPixmap &error);

    enum class State { Idle, Loading, Loaded, Failed };
    State state() const { return m_state; }

signals:
    void finished(bool loaded);

private:
    QCoro::Task<void> fetch(QString address, int generation);
    void fail();
    QSize m_size;
    QPixmap m_error;
    State m_state = State::Idle;
    int m_generation = 0;
};
