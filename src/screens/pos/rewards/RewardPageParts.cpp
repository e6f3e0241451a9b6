#include "screens/pos/rewards/RewardPageParts.h"

#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/EmptyListView.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace rewards {

LoadingBody::LoadingBody(QWidget *content, QWidget *parent) : QStackedWidget(parent)
{
    auto *loading = loadingView(this);
    addWidget(loading);
    addWidget(content);
}

QLineEdit *searchField(const QString &label, const QString &hint, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    field->setToolTip(label);
    field->setClearButtonEnabled(true);
    field->addAction(Icons::icon(Icons::MagnifyingGlass), QLineEdit::LeadingPosition);
    return field;
}

CardListStack::CardListStack(QListView *list, char32_t glyph, const QStringList &noneYet, const QStringList &noneFound,
                             QWidget *parent)
    : QStackedWidget(parent), m_noneYet(noneYet), m_noneFound(noneFound)
{
    addWidget(list);
    addWidget(emptyListView(glyph, 64, noneYet, "noneYet", this));
    addWidget(emptyListView(glyph, 64, noneFound, "noneFound", this));
}

void CardListStack::showState(int shown, int total)
{
    setCurrentIndex(shown > 0 ? 0 : total == 0 ? 1 : 2);
}

QString CardListStack::emptyText() const
{
    switch (currentIndex()) {
    case 1: return m_noneYet.join(u'\n');
    case 2: return m_noneFound.join(u'\n');
    default: return {};
    }
}

} // namespace rewards
