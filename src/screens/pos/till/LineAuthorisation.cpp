/*
 * Carries a typed price or discount from the rules' verdict to the cart line. pos::authorise
 * decides first: ignore and refuse end the work, allow goes straight on, and a PIN request
 * suspends until the dialog answers. Only then is the line looked up and changed.
 */
#include "screens/pos/till/LineAuthorisation.h"
#include "api/ApiError.h"
#include "core/pos/Authorisation.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/till/PosPinAuthDialog.h"

#include <QPointer>

namespace {
// The point of sale's bars stay up for 2 s.
constexpr int kBarMs = 2000;
} // namespace

void showPosNotice(QWidget *page, const pos::Notice &notice)
{
    MessageBar::show(page, notice.text, notice.error ? MessageBar::Kind::Error : MessageBar::Kind::Success, kBarMs);
}

QString posErrorText(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const api::ApiError *>(&e))
        return failure->message();
    if (const auto *own = dynamic_cast<const AppError *>(&e))
        return own->message();
    return errorText(e);
}

QCoro::Task<bool> applyLineChange(QWidget *page, pos::Cart *cart, pos::LineChange change, pos::PosConfig config,
                                  QList<pos::PosUser> users)
{
    // Guards for the one suspension below. The change, configuration and users are taken by value,
    // so the coroutine keeps its own copies while it waits.
    QPointer<QWidget> origin(page);
    QPointer<pos::Cart> target(cart);
    const pos::Authorisation rule = pos::authorise(config, change);
    switch (rule.verdict) {
    case pos::Authorisation::Verdict::Ignore:
        co_return false;
    case pos::Authorisation::Verdict::Refuse:
        showPosNotice(page, pos::Notice::failure(rule.refusal));
        co_return false;
    case pos::Authorisation::Verdict::AskPin: {
        const std::optional<pos::PosUser> user = co_await showPinAuthDialog(page, rule.title, rule.subtitle, users);
        if (!origin || !target)
            co_return false;
        if (!user) {
            showPosNotice(origin, pos::Notice::failure(rule.unauthorised));
            co_return false;
        }
        break;
    }
    case pos::Authorisation::Verdict::Allow:
        break;
    }
    // Looked up after the dialog, not before: lines may have come or gone meanwhile, and an
    // earlier row number could then hit another line. A negative row means the line is no longer
    // there.
    const int row = target->rowOf(change);
    if (row < 0)
        co_return false;
    // Any mode other than Discount is applied as a price.
    if (change.mode == pos::EditMode::Discount)
        target->setDiscount(row, change.discount);
    else
        target->setPrice(row, change.price);
    co_return true;
}
