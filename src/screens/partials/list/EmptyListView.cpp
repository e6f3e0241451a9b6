/*
 * Builds a column of one icon and a muted label per line, kept in the vertical middle by equal
 * stretches above and below.
 */
#include "screens/partials/list/EmptyListView.h"

#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *emptyListView(char32_t glyph, int iconSize, const QStringList &lines, const char *objectName, QWidget *parent)
{
    // The parent owns the panel and the panel owns its labels; with a null parent the caller must
    // delete it.
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(objectName));
    // The same mark RecordList sets on its own empty panel.
    panel->setProperty(loadstates::emptyMark, true);
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    auto *icon = new QLabel(panel);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, iconSize, Theme::color(Theme::Role::MutedText)));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    for (const QString &line : lines) {
        QLabel *label = plainLabel(line, panel);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return panel;
}
