#include "screens/partials/list/RowActivation.h"
#include "screens/partials/list/AccessibleRows.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyle>

namespace {
// The view emits `activated` for a double click as well as for Enter; the click before it has
// already opened the row, so the one after a double click is passed over.
class DoubleClickWatch : public QObject {
public:
    explicit DoubleClickWatch(QAbstractItemView *view) : QObject(view)
    {
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }
    bool takeDoubleClick()
    {
        const bool was = m_doubleClick;
        m_doubleClick = false;
        return was;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_doubleClick = true;
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            m_doubleClick = false;
        return false;
    }

private:
    bool m_doubleClick = false;
};
} // namespace

void onRowActivated(QAbstractItemView *view, std::function<void(const QModelIndex &index)> chosen)
{
    auto *watch = new DoubleClickWatch(view);
    auto open = [chosen = std::move(chosen)](const QModelIndex &index) {
        if (index.isValid())
            chosen(index);
    };
    // Where the style already activates on one click, `activated` carries the click too.
    const bool singleClickStyle = view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view);
    if (!singleClickStyle)
        QObject::connect(view, &QAbstractItemView::clicked, view, open);
    QObject::connect(view, &QAbstractItemView::activated, view, [watch, open](const QModelIndex &index) {
        if (!watch->takeDoubleClick())
            open(index);
    });
    pressableRows(view, {.press = open});
}
