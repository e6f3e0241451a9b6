#pragma once
// What a list shows instead of rows: a centred picture over one or two muted lines ("No
// invoices yet", "No quotations match the filter"), marked as an empty state (LoadStates.h).
#include <QStringList>

class QWidget;

QWidget *emptyListView(char32_t glyph, int iconSize, const QStringList &lines, const char *objectName, QWidget *parent);
