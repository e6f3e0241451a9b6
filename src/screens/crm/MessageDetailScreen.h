#pragma once
// One message or notification, opened from the messages page: its title, time and text, with
// archive, delete (after a question) and reply. It never talks to the API host itself: the
// page's actions do, and the screen closes after each.
#include <QWidget>
#include <functional>
#include "core/Json.h"

class MessageDetailScreen : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    MessageDetailScreen(Json item, QString title, Action archive, Action remove, Action reply, QWidget *parent = nullptr);

    void archive();
    void askToDelete();
    void reply();

private:
    void close();
    Action m_archive, m_delete, m_reply;
};
