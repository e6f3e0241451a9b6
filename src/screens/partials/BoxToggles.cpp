#include "screens/partials/BoxToggles.h"

#include <QAbstractButton>

namespace {
// Above zero while the program sets a state; one window thread, so a count is enough.
int g_settingQuietly = 0;
} // namespace

void onToggled(QAbstractButton *box, QObject *context, std::function<void(bool on)> changed)
{
    QObject::connect(box, &QAbstractButton::toggled, context, [changed = std::move(changed)](bool on) {
        if (g_settingQuietly == 0)
            changed(on);
    });
}

void setCheckedQuietly(QAbstractButton *box, bool on)
{
    ++g_settingQuietly;
    box->setChecked(on);
    --g_settingQuietly;
}
