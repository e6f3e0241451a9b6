#pragma once
// A list of organisation members as rows: a round avatar (the member's picture when it has one),
// the name, the e-mail address and a pen at the right. A click, Enter or Space on a row asks for
// that member's editor.
#include <QHash>
#include <QListView>
#include <QPixmap>
#include "core/Json.h"
#include "core/list/Rows.h"

class RecordTableModel;
class NetworkImage;

// Sets a list up for rows that are actions rather than a choice (no selection; the keyboard's row
// shows by its focus frame), over a model of whole records; the model belongs to the view.
RecordTableModel *setUpActionRows(QListView *view, const QString &title, const char *key);

class UserRows : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 72;  // room for the 40 px avatar inside the card

    explicit UserRows(QWidget *parent = nullptr);
    // The members, kept once, in the list's model.
    void setUsers(list::Rows users);
    const list::Rows &users() const;
    int count() const;
    Json userAt(int row) const;

    // "first_name", a blank and "last_name"; a missing part is empty.
    static QString title(const Json &user);
    // A picture drawn round, `size` across.
    static QPixmap round(const QPixmap &picture, int size);

signals:
    void editRequested(const Json &user);

private:
    QPixmap avatarFor(const Json &user);
    RecordTableModel *m_model;
    QHash<QString, NetworkImage *> m_pictures;  // by address; fetched once, never shown themselves
};
