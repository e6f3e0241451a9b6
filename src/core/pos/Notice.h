#pragma once
// A message the point of sale's logic hands to its screen for the message bar: red for errors,
// green for what went well.
#include <QString>

namespace pos {

struct Notice {
    QString text;
    bool error = true;

    static Notice failure(const QString &text) { return {text, true}; }
    static Notice success(const QString &text) { return {text, false}; }
};

} // namespace pos
