#pragma once
// The new records of a kind that heads no list of its own (a partner's extra addresses, a category
// made from a product's form): a form of that kind, when it opens, takes up one left unresolved
// that no other open form holds, so that it is shown and decided there. A second form opened while
// the first still holds it opens empty, as every second new form does.
#include <QObject>
#include <QString>
#include <functional>
#include "api/Writes.h"

namespace helddrafts {

// The first draft of `decl` left unresolved that `fits` and no open form holds, else `own`; the
// draft given back is held by `holder` until it goes.
QString takeUp(const api::WriteDecl &decl, const std::function<bool(const api::Pending &)> &fits, QObject *holder, const QString &own);

} // namespace helddrafts
