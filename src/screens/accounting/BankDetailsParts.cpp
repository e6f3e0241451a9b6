/*
 * Loads what the bank account page shows and builds two of its widgets. The load runs in order:
 * session refresh, account details, chart of accounts. Its result travels in one AccountLoad, so a
 * caller has to look at `failed` as well as at which parts are filled.
 */
#include "screens/accounting/BankDetailsParts.h"

#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace api::accounting;

namespace bankdetails {
QCoro::Task<AccountLoad> accountLoad(QPointer<QObject> origin, Id accountId)
{
    AccountLoad load;
    try {
        // A failed refresh is only logged, and the account is still asked for.
        co_await StandardOrg(origin).loadUserData();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Bank account session refresh failed:" << errorText(e);
    }
    // The origin can be destroyed during the await. The load then comes back empty with `failed`
    // still false, since nothing went wrong.
    if (!origin)
        co_return load;
    bool stopped = false;
    try {
        load.details = co_await api::accounting::accountDetails(accountId);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading bank account:" << errorText(e);
        stopped = true;
    }
    // Without the account the chart is not requested.
    if (stopped) {
        load.failed = true;
        co_return load;
    }
    try {
        load.chart = co_await api::accounting::loadChart();
    } catch (const std::exception &e) {
        // A refused chart changes nothing; anything else ends the load as a failure.
        const auto *refusal = dynamic_cast<const api::ApiError *>(&e);
        // A refusal leaves `failed` false and the chart empty; a lost connection, say, sets it.
        // The details already loaded stay in both cases.
        load.failed = !refusal || refusal->kind() != api::Failure::Refused;
        qDebug().noquote() << "Error loading chart of accounts:" << errorText(e);
    }
    co_return load;
}

QPushButton *filledButton(char32_t icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(Icons::icon(icon, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)), text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 8px 12px; }"
                                         " QPushButton:disabled { background: %3; }")
                              .arg(Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::OnPrimary), Theme::css(Theme::Role::Border)));
    return button;
}

QWidget *tabEmptyState(char32_t icon, const QColor &colour, const QString &text, QWidget *action, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    // Equal stretches above and below keep the content vertically centred.
    column->addStretch(1);
    auto *picture = new QLabel(box);
    picture->setPixmap(Icons::pixmap(icon, Icons::Style::Solid, 64, colour));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(text, box), 0, Qt::AlignHCenter);
    // Adding the action to the layout makes `box` its parent, so it is deleted with the box.
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

} // namespace bankdetails
