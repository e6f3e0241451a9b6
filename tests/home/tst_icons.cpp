/*
 * Checks that the bundled icon fonts hold a glyph for the code points the program draws, each in
 * its own style. The first test asks the tables that screens and quick actions are built from,
 * then goes through hand-written lists of code points. The second reads the source text itself and
 * looks up what it finds there, so an icon that no table lists is still caught. Both load the
 * fonts before the first lookup. The last test turns two glyphs into pictures.
 */
#include "testkit/TestRegistry.h"
#include "core/AppConfig.h"
#include "core/QuickActions.h"
#include "screens/assistant/AiRequests.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/partials/Icons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

// The shipped icon font must draw every code point the program names.
class IconFontTest : public QObject {
    Q_OBJECT
private slots:
    void everyNamedIconHasAGlyph()
    {
        // A failed load ends the test here, instead of showing up further down as a glyph that
        // seems to be missing.
        QVERIFY(Icons::load());
        for (const QuickAction &a : QuickActions::catalogue()) {
            // The code point is optional and is dereferenced unchecked, so each catalogue record
            // has to carry an icon.
            const auto style = a.regularIcon ? Icons::Style::Regular : Icons::Style::Solid;
            QVERIFY2(Icons::hasGlyph(*a.iconCodePoint(), style), qPrintable(a.identity()));
            // The style is not part of a stored record, so a regular icon comes back as solid. The
            // same code point therefore needs a glyph in both styles.
            QVERIFY(Icons::hasGlyph(*a.iconCodePoint(), Icons::Style::Solid));  // as read back
        }
        for (const BottomMenuBar::Item &item : BottomMenuBar::items())
            QVERIFY2(Icons::hasGlyph(item.icon, item.style), item.label);
        for (const MoreMenuPage::MenuSection &section : MoreMenuPage::sections())
            for (const MoreMenuPage::MenuItem &item : section.items)
                QVERIFY2(Icons::hasGlyph(item.icon, item.style), qPrintable(item.label));
        // The pages' own icons (settings, more menu, dashboard).
        for (char32_t cp : {0xF0AC, 0xF186, 0xF19C, 0xF0E8, 0xF0C0, 0xF054, 0xF0F3, 0xF060, 0xF625, 0xF508, 0xF2F5})
            QVERIFY2(Icons::hasGlyph(cp), qPrintable(QString::number(cp, 16)));
        // The last entry, 0x2B, is the plain plus sign. The source scan below looks for four-digit
        // values only, so this list is where it gets checked.
        for (char32_t cp : {0xF015, 0xF570, 0xF56C, 0xF141, 0xF111, 0xF1AD, 0xF0B1, 0xF2BB, 0xF3C5, 0xF03E, 0xF543,
                            0xF0C2, 0xF0E0, 0xF303, 0xF021, 0xF058, 0xF061, 0xF056, 0xF009, 0xF2EA, 0xF54E, 0x2B})
            QVERIFY2(Icons::hasGlyph(cp), qPrintable(QString::number(cp, 16)));
        // The named code points of the help, ticket, sign-in and assistant pages.
        for (char32_t cp : {Icons::ArrowLeft, Icons::ArrowRight, Icons::OpenOutside, Icons::Bars, Icons::Book,
                            Icons::BuildingColumns, Icons::Camera, Icons::ChartBar, Icons::ChartLine,
                            Icons::CircleQuestion, Icons::Comment, Icons::Envelope, Icons::Eye, Icons::EyeSlash,
                            Icons::File, Icons::FileCode, Icons::FileContract, Icons::FileExcel, Icons::FileLines,
                            Icons::FilePdf, Icons::FilePowerpoint, Icons::FileWord, Icons::Fingerprint,
                            Icons::Folder, Icons::Globe, Icons::Headset, Icons::Lightbulb, Icons::Link, Icons::List, Icons::SupportAgent,
                            Icons::LinkSlash, Icons::Lock, Icons::Newspaper, Icons::Paperclip, Icons::PaperPlane,
                            Icons::Pen, Icons::Plus, Icons::Receipt, Icons::RotateRight, Icons::ShieldHalved,
                            Icons::Ticket, Icons::TrashCan, Icons::TriangleExclamation, Icons::User,
                            Icons::UserPlus, Icons::Xmark})
            QVERIFY2(Icons::hasGlyph(cp), qPrintable(QString::number(cp, 16)));
        for (char32_t cp : {Icons::Google, Icons::Instagram, Icons::Linkedin, Icons::Youtube})
            QVERIFY2(Icons::hasGlyph(cp, Icons::Style::Brands), qPrintable(QString::number(cp, 16)));
        QVERIFY(Icons::hasGlyph(Icons::Comment, Icons::Style::Regular));  // suggestion chips
        for (const AiRequests::Topic &topic : AiRequests::topics())
            QVERIFY2(Icons::hasGlyph(topic.icon), qPrintable(topic.key));
        QVERIFY(Icons::hasGlyph(0xF2B5, Icons::Style::Regular));
        QVERIFY(!Icons::hasGlyph(0xF570, Icons::Style::Regular));  // solid only: the styles are told apart
        QVERIFY(Icons::hasGlyph(0xF09B, Icons::Style::Brands));  // github
        // The counterpart of the line above: a lookup that fell back to another style's font would
        // find the glyph and fail here.
        QVERIFY(!Icons::hasGlyph(0xF09B, Icons::Style::Solid));
    }

    // Every code point written in the program's sources, in the style its line names (solid
    // unless it says regular or brands), exists in the bundled font: a missing one draws a box.
    void everyGlyphInTheSourcesIsInTheFont()
    {
        QVERIFY(Icons::load());
        // The path is cleaned of its ".." so that its length can be cut off the file names in the
        // report further down.
        const QString sources = QDir::cleanPath(Assets::sourceFolder() + QStringLiteral("/../src"));
        // Matches exactly four hex digits starting with E or F. 0xF570 is taken, while a colour
        // such as 0xFF2196F3 is not, because the word goes on after the fourth digit.
        static const QRegularExpression codePoint(QStringLiteral("\\b0x[EF][0-9A-Fa-f]{3}\\b"));
        QStringList missing;
        int checked = 0;
        QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            int lineNumber = 0;
            // A comment line naming a style ("// Brands style.") starts a block of that style.
            Icons::Style blockStyle = Icons::Style::Solid;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++lineNumber;
                // Only the part before the first "//" is searched for code points, so one
                // mentioned in a comment is not counted. The style is still looked up in the whole
                // line.
                const QString code = line.section(QStringLiteral("//"), 0, 0);
                // The match is case-sensitive and needs a line with no code on it. Nothing sets
                // the style back before the next file, so solid icons written below such a line
                // would be looked up as brands.
                if (code.trimmed().isEmpty() && line.contains(QLatin1String("Brands style")))
                    blockStyle = Icons::Style::Brands;
                for (auto it = codePoint.globalMatch(code); it.hasNext();) {
                    const char32_t cp = char32_t(it.next().captured().toUInt(nullptr, 16));
                    // The style named on the line (in the code, a constant's name or its comment).
                    const Icons::Style style = line.contains(QLatin1String("brand"), Qt::CaseInsensitive) ? Icons::Style::Brands
                        : line.contains(QLatin1String("regular"), Qt::CaseInsensitive)                    ? Icons::Style::Regular
                                                                                                            : blockStyle;
                    ++checked;
                    // Misses are gathered rather than failing at once, so one run reports all of
                    // them with file, line and code point.
                    if (!Icons::hasGlyph(cp, style))
                        missing << QStringLiteral("%1:%2 U+%3").arg(file.fileName().mid(sources.size() + 1)).arg(lineNumber)
                                       .arg(uint(cp), 0, 16);
                }
            }
        }
        // Guards against a scan that found nothing: with a wrong folder the list of misses would
        // be empty and the test would pass.
        QVERIFY(checked > 100);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void pixmapsAreDrawn()
    {
        // The middle pixel lies well inside the shape, away from its softened edge, so it has the
        // full red of the requested colour.
        const QImage image = Icons::pixmap(0xF111, Icons::Style::Solid, 24, Qt::red).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        QCOMPARE(QColor(image.pixel(12, 12)).red(), 255);  // the middle of the filled circle
        QVERIFY(!Icons::icon(0xF015).pixmap(16, 16).isNull());
    }
};
TARVEL_TEST(IconFontTest)

#include "tst_icons.moc"
