#pragma once
// Files the program keeps beside its preferences that hold the business's data (a count being
// typed, writes whose outcome is not known yet): readable and writable by the user alone, and
// written whole or not at all.
#include <QByteArray>
#include <QString>
#include <optional>

namespace privatefiles {

// Writes the file whole (through a temporary one) with rights for the user alone; a file written
// earlier with wider rights is narrowed. False, with a line in the log naming `what`, on failure;
// `why`, when given, is then set to what failed.
bool write(const QString &path, const QByteArray &text, const char *what, QString *why = nullptr);
// The file's bytes; nothing when it cannot be read.
std::optional<QByteArray> read(const QString &path);
// A name beside `path`, free now, to keep a damaged file under instead of writing over it (what it
// held may still be read by hand): "<path>.damaged-<UTC time>", numbered when taken.
QString damagedName(const QString &path);

} // namespace privatefiles
