#pragma once
// Pieces the point of sale's administration pages build alike: a titled section card, a note
// card with an icon, a bold heading and a full-width action button in a theme colour.
#include <QFrame>
#include <QString>
#include "screens/partials/Theme.h"

class ClickableFrame;
class QLabel;
class QMessageBox;
class QPainter;
class QPushButton;
class QRect;
class QToolButton;
class QVBoxLayout;

namespace posadmin {

// A card holding its title, a divider and then the children (add them to `body`).
struct Section {
    QFrame *frame;
    QVBoxLayout *body;
};
Section section(const QString &title, QWidget *parent);
// A card with an icon and a wrapping plain text.
QFrame *note(char32_t glyph, const QString &text, Theme::Role ink, Theme::Role fill, QWidget *parent);
QLabel *heading(const QString &text, QWidget *parent, double scale = 1.2);
// A button named by its text, on a fill colour with light text.
QPushButton *filledButton(char32_t glyph, const QString &text, Theme::Role fill, QWidget *parent,
                          Theme::Role ink = Theme::Role::OnPrimary);
// An entry that opens a page: a round badge in the entry's colour, a title, a subtitle and a
// chevron; named by its title.
ClickableFrame *entry(char32_t glyph, const QString &title, const QString &subtitle, Theme::Role colour, QWidget *parent);
// A round badge in a fill colour with a glyph in the middle, as the cards of a list draw it.
void drawBadge(QPainter *painter, const QRect &badge, Theme::Role fill, char32_t glyph);
// An icon button of a title bar, named by its tool tip.
QToolButton *barButton(char32_t glyph, const QString &name, const char *objectName, QWidget *bar);
// A question with "Cancel" and a confirming button in the error colour; open it and read
// clickedButton() against `confirm`.
struct Confirmation {
    QMessageBox *box;
    QPushButton *confirm;
};
Confirmation confirmation(const QString &title, const QString &text, const QString &confirmText, const char *objectName,
                          QWidget *parent);
// Text in a warning colour, shown where a list is empty.
QLabel *warning(const QString &text, QWidget *parent);

} // namespace posadmin
