#pragma once
// The organisations the user belongs to, as rows: a round logo (a building when there is none),
// the name and the id, the current one on a tinted background, and at the right a switch mark
// and a pen. A click on the row or its mark, Enter or Space asks to switch; a click on the pen,
// F2 or the row's context menu asks for the wizard.
#include <QListView>
#include "core/Json.h"
#include "screens/partials/list/CardDelegate.h"

class PictureCache;
class RecordTableModel;

class OrganisationRows : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 72;

    explicit OrganisationRows(QWidget *parent = nullptr);
    void setOrganisations(const QList<Json> &organisations);
    int count() const;
    Json organisationAt(int row) const;

    // "name", or "Unnamed Organization" without one.
    static QString title(const Json &organisation);
    // The switch mark's tooltip: "Current Default Organisation" or "Switch to " and the name.
    static QString switchTip(const Json &organisation);
    // Where the pen sits in a row's rectangle (the rest of the row switches).
    static QRect penArea(const QRect &row);

signals:
    void switchRequested(const QString &id);
    void editRequested(const Json &organisation);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void paintRow(const CardDelegate::Card &card);
    void clickedAt(const QModelIndex &index, const QPoint &position);
    QPixmap avatarFor(const Json &organisation);

    RecordTableModel *m_model;
    PictureCache *m_logos;
    QPoint m_pressedAt;
};

// Pending invitations as rows: "From: " and the inviter, "Organization ID: " and the id, and an
// accept mark at the right. A click on the mark, Enter or Space accepts.
class InvitationRows : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;

    explicit InvitationRows(QWidget *parent = nullptr);
    void setInvitations(const QList<Json> &invitations);
    int count() const;
    Json invitationAt(int row) const;
    static QRect acceptArea(const QRect &row);

signals:
    void acceptRequested(const QString &organisationId);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    RecordTableModel *m_model;
    QPoint m_pressedAt;
};
