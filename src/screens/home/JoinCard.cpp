/*
 * Lays out a scrolling card for a user without an organisation and turns each way of joining into
 * one signal. Typing an id and accepting an invitation both end with the id in the text field
 * followed by joinRequested, so a listener reads it through typedId in either case. The owner
 * feeds the card from outside: setInvitations fills the rows, showInvitationsSection chooses
 * between list and picture, and setJoinOffered blocks or allows joining. The m_joinOffered flag
 * ties these together, as rows created later and the Enter key consult it too.
 */
#include "screens/home/JoinCard.h"
#include "screens/partials/Theme.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "screens/home/HomeWidgets.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using homeui::errorColor;
using homeui::iconLabel;
using homeui::primaryColor;
using homeui::RowButton;

// The translations are held by reference and used again whenever invitations are set, so they must
// outlive the card.
JoinCard::JoinCard(const Translations &translations, QWidget *parent) : QFrame(parent), m_translations(translations)
{
    auto translate = [this](const QString &key) { return m_translations.translate(key); };
    makeCard(this);
    QFrame *frame = this;
    frame->setObjectName(QStringLiteral("joinCard"));
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);

    // The empty subtitle and the 0 for the trailing icon make RowButton leave both out, giving a
    // one-line row.
    auto *newCompany = new RowButton(0x2B, translate(QStringLiteral("home.new_company")), QString(), 0, inner);
    newCompany->setObjectName(QStringLiteral("newCompany"));
    connect(newCompany, &QPushButton::clicked, this, &JoinCard::newCompanyRequested);
    column->addWidget(newCompany);
    column->addWidget(divider(inner));

    m_invitesSection = new QWidget(inner);
    m_invitesSection->setObjectName(QStringLiteral("invitations"));
    auto *invites = new QVBoxLayout(m_invitesSection);
    invites->setContentsMargins(0, 0, 0, 0);
    auto *heading = plainLabel(QStringLiteral("Pending Invitations"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    invites->addWidget(heading);
    auto *invitesScroll = new QScrollArea(m_invitesSection);
    // The list scrolls within this fixed height, so many invitations do not push the join field
    // far down the card.
    invitesScroll->setFixedHeight(200);
    invitesScroll->setWidgetResizable(true);
    auto *invitesHolder = new QWidget(invitesScroll);
    m_invitesList = new QVBoxLayout(invitesHolder);
    m_invitesList->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the list for good: it keeps the rows at the top, and
    // setInvitations counts on it when clearing and inserting.
    m_invitesList->addStretch();
    invitesScroll->setWidget(invitesHolder);
    invites->addWidget(invitesScroll);
    column->addWidget(m_invitesSection);

    // A heading only: tapping it does nothing.
    auto *joinHeading = new QWidget(inner);
    auto *joinRow = new QHBoxLayout(joinHeading);
    joinRow->setContentsMargins(12, 8, 12, 8);
    joinRow->addWidget(iconLabel(0xF54E, 20, palette().color(QPalette::WindowText)));
    joinRow->addWidget(plainLabel(translate(QStringLiteral("home.join_existing"))), 1);
    column->addWidget(joinHeading);

    m_orgIdField = new QLineEdit(inner);
    m_orgIdField->setObjectName(QStringLiteral("orgIdField"));
    m_orgIdField->setPlaceholderText(translate(QStringLiteral("home.org_id")));
    m_orgIdField->setAccessibleName(translate(QStringLiteral("home.org_id")));
    column->addWidget(m_orgIdField);
    // Enter in the field bypasses the request button, so its disabled state does not help here and
    // the flag is checked instead.
    connect(m_orgIdField, &QLineEdit::returnPressed, this, [this] {
        if (m_joinOffered)
            emit joinRequested();
    });
    m_request = new QPushButton(translate(QStringLiteral("home.request_admin")), inner);
    m_request->setObjectName(QStringLiteral("requestAccess"));
    m_request->setAccessibleName(m_request->text());
    connect(m_request, &QPushButton::clicked, this, &JoinCard::joinRequested);
    column->addWidget(m_request);

    m_joinPicture = new NetworkImage(QSize(240, 200), inner);
    m_joinPicture->setObjectName(QStringLiteral("joinPicture"));
    m_joinPicture->setStyleSheet(QStringLiteral("border-radius: 8px;"));
    m_joinPicture->setAccessibleName(translate(QStringLiteral("home.join_existing")));
    column->addWidget(m_joinPicture, 0, Qt::AlignHCenter);
    m_joinPicture->load(AppConfig::buildApiUrl(QStringLiteral("/static/images/join_organisation.png")).toString(),
                        Icons::pixmap(0xF110, Icons::Style::Solid, 32, Theme::color(Theme::Role::PrimaryText)),
                        Icons::pixmap(0xF06A, Icons::Style::Solid, 32, errorColor()));
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
}

// The list and the picture share the space: one of them is shown and the other hidden. The rows
// themselves are left alone.
void JoinCard::showInvitationsSection(bool hasInvitations)
{
    m_invitesSection->setVisible(hasInvitations);
    m_joinPicture->setVisible(!hasInvitations);
}

// Surrounding white space is dropped, so " 42 " gives "42" and a blank field gives an empty
// string.
QString JoinCard::typedId() const { return m_orgIdField->text().trimmed(); }

void JoinCard::clearTypedId() { m_orgIdField->clear(); }

// Replaces the whole list rather than merging, and leaves the section's visibility to
// showInvitationsSection.
void JoinCard::setInvitations(const Json &invites)
{
    auto translate = [this](const QString &key) { return m_translations.translate(key); };
    // Stops at one item, the closing stretch. takeAt hands over the layout item but not its
    // widget, so both are disposed of; deleteLater keeps a row alive if this call was started by a
    // click on that row's own button.
    while (m_invitesList->count() > 1) {
        QLayoutItem *item = m_invitesList->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    int position = 0;
    for (const Json &invite : invites) {
        QFrame *row = card();
        row->setObjectName(QStringLiteral("invitation"));
        auto *layout = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        const QString inviter = json::textOrEmpty(json::at(invite, "inviter"));
        const QString orgId = json::textOrEmpty(json::at(invite, "organisation"));
        texts->addWidget(plainLabel(QStringLiteral("From: ") + inviter));
        auto *idLabel = plainLabel(QStringLiteral("Organization ID: ") + orgId);
        idLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        texts->addWidget(idLabel);
        layout->addLayout(texts, 1);
        auto *accept = new QToolButton(row);
        accept->setObjectName(QStringLiteral("acceptInvitation"));
        accept->setIcon(Icons::icon(0xF058, Icons::Style::Solid, Theme::color(Theme::Role::Success)));
        accept->setIconSize(QSize(22, 22));
        accept->setAutoRaise(true);
        accept->setToolTip(translate(QStringLiteral("home.accept_invitation")));
        // The id is part of the accessible name so that a screen reader can tell several accept
        // buttons apart.
        accept->setAccessibleName(accept->toolTip() + QStringLiteral(" ") + orgId);
        // A list refreshed while joining is blocked must not bring back enabled buttons.
        accept->setEnabled(m_joinOffered);
        // `orgId` is captured by value because the button outlives this loop pass. The field is
        // filled before the signal so that typedId already returns the invitation's id in the
        // slot.
        connect(accept, &QToolButton::clicked, this, [this, orgId] {
            m_orgIdField->setText(orgId);
            emit joinRequested();
        });
        layout->addWidget(accept);
        // Inserting at 0, 1, 2 and so on keeps the order of `invites` and pushes the stretch
        // along: after three rows it sits at index 3.
        m_invitesList->insertWidget(position++, row);
    }
}

// The flag covers the Enter key and rows built later; the request button and the rows already
// present are switched directly, the latter found by object name.
void JoinCard::setJoinOffered(bool offered)
{
    m_joinOffered = offered;
    m_request->setEnabled(offered);
    for (QToolButton *accept : findChildren<QToolButton *>(QStringLiteral("acceptInvitation")))
        accept->setEnabled(offered);
}
