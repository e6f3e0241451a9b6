#pragma once
// What the organisation pages share: the title bar with its back arrow and actions, and the
// glyphs the shared icon list lacks.
#include <QFrame>
#include <QList>

class QGridLayout;
class QVBoxLayout;
class QToolButton;

namespace OrganisationGlyph {
inline constexpr char32_t Building = 0xF1AD;
inline constexpr char32_t CircleCheck = 0xF058;  // solid: current; regular: others
inline constexpr char32_t Check = 0xF00C;
inline constexpr char32_t Refresh = 0xF021;
inline constexpr char32_t ChevronRight = 0xF054;
inline constexpr char32_t ScaleBalanced = 0xF24E;
inline constexpr char32_t MapLocation = 0xF279;
inline constexpr char32_t City = 0xF64F;
inline constexpr char32_t LocationDot = 0xF3C5;
inline constexpr char32_t Flag = 0xF024;
inline constexpr char32_t Plus = 0xF067;
inline constexpr char32_t ImageBroken = 0xF03E;
}

// A bar with the page's back arrow (shown while a page lies below), its title and the actions.
QFrame *organisationTitleBar(const QString &title, QWidget *page, const QList<QToolButton *> &actions = {});
// A named icon button for a title bar or a row.
QToolButton *organisationIconButton(char32_t glyph, const QString &name, const QString &objectName, QWidget *parent);

// The two-card grid of the organisation and users pages: 3 columns above 1200 wide, 2 above 500,
// else 1; the cards sit side by side, or one above the other in one column.
int cardGridColumns(int width);
// The scrolling body that holds the grid (inset 16, cells 16 apart), added to `column`.
QGridLayout *addCardGridArea(QWidget *content, QVBoxLayout *column, const QString &objectName);
void placeCardPair(QGridLayout *grid, QWidget *first, QWidget *second, int columns);
