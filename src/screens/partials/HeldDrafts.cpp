/*
 * Gives an opening form a stored draft or its own, recording the choice in one set shared by the
 * whole process until the form's holder is destroyed.
 */
#include "screens/partials/HeldDrafts.h"

#include <QSet>

namespace helddrafts {

namespace {
QSet<QString> &held()
{
    static QSet<QString> drafts;
    return drafts;
}
} // namespace

QString takeUp(const api::WriteDecl &decl, const std::function<bool(const api::Pending &)> &fits, QObject *holder, const QString &own)
{
    QString taken = own;
    api::PendingWrites &store = api::PendingWrites::instance();
    for (const QString &record : store.records(decl)) {
        const QString draft = api::draftOf(record);
        if (draft.isEmpty() || held().contains(draft))
            continue;
        const std::optional<api::Pending> pending = store.pending(decl, record);
        if (pending && (!fits || fits(*pending))) {
            taken = draft;
            break;
        }
    }
    // The form's own draft is entered too, so once stored it is not offered to a second form while
    // this holder lives.
    held().insert(taken);
    QObject::connect(holder, &QObject::destroyed, [taken] { held().remove(taken); });
    return taken;
}

} // namespace helddrafts
