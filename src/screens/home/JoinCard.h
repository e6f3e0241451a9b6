#pragma once
// The card shown while the user has no organisation: start a new company, accept a pending
// invitation, or ask to join an organisation by its id.
#include <QFrame>
#include "core/Json.h"

class QPushButton;

class QLineEdit;
class QVBoxLayout;
class NetworkImage;
class Translations;

class JoinCard : public QFrame {
    Q_OBJECT
public:
    JoinCard(const Translations &translations, QWidget *parent);

    // The invitations list, or the picture when there are none.
    void showInvitationsSection(bool hasInvitations);
    void setInvitations(const Json &invites);
    QString typedId() const;
    void clearTypedId();
    // Whether Request Access and the invitations' accept are offered (not while a request to join
    // waits on an unknown outcome).
    void setJoinOffered(bool offered);

signals:
    void newCompanyRequested();
    // The id field holds the organisation to join (typed, or set from an invitation).
    void joinRequested();

private:
    const Translations &m_translations;
    QWidget *m_invitesSection = nullptr;
    QVBoxLayout *m_invitesList = nullptr;
    NetworkImage *m_joinPicture = nullptr;
    QLineEdit *m_orgIdField = nullptr;
    QPushButton *m_request = nullptr;
    bool m_joinOffered = true;
};
