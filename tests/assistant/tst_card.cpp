/*
 * Tests the home card's attachment and prompt flow, from picking a file to the request page it
 * opens. Fakes stand in for the pickers, the image compressor and the network hosts, so each test
 * chooses what the picker returns and how large the compressed copy is, then reads the outcome
 * from the card, the message bar or the page on top of the navigator. Fixture files are filled
 * with a predictable byte pattern, which lets a test tell an original from its copy. The later
 * tests skip the card and call the size check, the icon lookup and the real desktop compressor
 * directly.
 */
#include "testkit/TestRegistry.h"
#include "platform/ImagePicker.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/FakeSocketHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "app/Navigator.h"
#include "screens/assistant/AiRequests.h"
#include "screens/home/HomeAssistantCard.h"
#include "screens/partials/MessageBar.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The complete text as the message bar shows it, prefix included; the check itself reports only
// the part after "Error processing file: ".
const QString kDocumentRefusal = QStringLiteral("Error processing file: File size exceeds limit of 120KB");

// Fills the buffer with a run that repeats after 23 bytes: seed 'a' gives 'a' to 'w', then 'a'
// again. Different seeds start differently, so content made with 'k' or 'p' can't be mistaken for
// a file written by makeFile, which uses 'a'.
QByteArray pattern(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 23);
    return bytes;
}
} // namespace

class HomeAssistantCardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<testkit::FakeApiHost> api;
    std::unique_ptr<testkit::FakeSocketHost> socket;
    std::unique_ptr<Navigator> nav;
    HomeAssistantCard *card = nullptr;
    testkit::FakeFilePicker *files = nullptr;
    testkit::FakeImagePicker *photos = nullptr;
    testkit::FakeImageCompressor *compressor = nullptr;

    // Writes a file of exactly the given size into the temporary folder and returns its path. A
    // repeated name overwrites the earlier file. QFile flushes and closes when it goes out of
    // scope, so the full size is on disk once the caller has the path.
    QString makeFile(const QString &name, qint64 size)
    {
        const QString path = dir->filePath(name);
        QFile file(path);
        // QVERIFY can't be used here because it returns without a value, so a failed write aborts
        // the whole run.
        if (!file.open(QIODevice::WriteOnly) || file.write(pattern(size, 'a')) != size)
            qFatal("cannot write the fixture");
        return path;
    }

    // Queues the path in the fake picker first, then blocks until the card's coroutine has
    // finished, so callers can check the result on the next line.
    void pickFile(const QString &path)
    {
        files->next = path;
        QCoro::waitFor(card->_pickFile(false));
    }

    void submit(const QString &prompt)
    {
        card->findChild<QPlainTextEdit *>(QStringLiteral("aiPrompt"))->setPlainText(prompt);
        card->_navigateToAiRequests();
    }

    // Null while the current page is of another type, such as the plain home widget; tests use
    // that to see that no navigation took place.
    AiRequests *assistantPage() { return qobject_cast<AiRequests *>(nav->currentPage()); }

private slots:
    // Runs before each test and each data row, so no attachment or message carries over from one
    // row to the next. The history must be cleared because accepted files are recognised by an
    // empty one.
    void init()
    {
        testkit::freshSignedInSession();
        MessageBar::clearHistory();
        // The fakes are installed before the card is built, and these pointers are renewed for
        // every run.
        files = &testkit::installFakeFilePicker();
        photos = &testkit::installFakeImagePicker();
        compressor = &testkit::installFakeImageCompressor();
        dir = std::make_unique<QTemporaryDir>();
        api = std::make_unique<testkit::FakeApiHost>();
        QVERIFY(api->start());
        socket = std::make_unique<testkit::FakeSocketHost>();
        QVERIFY(socket->start());
        nav = std::make_unique<Navigator>();
        auto *home = new QWidget;
        card = new HomeAssistantCard(home);
        nav->push(home, QStringLiteral("/home"));
        nav->resize(600, 800);
        nav->show();
    }

    // Runs even when a test returned early from a failed check. The widgets go first, while the
    // hosts and the folder they may still be using exist.
    void cleanup()
    {
        nav.reset();
        socket.reset();
        api.reset();
        dir.reset();
    }

    void filesAgainstTheLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");  // empty: accepted
        // The limit is inclusive: 120 * 1024 = 122880 bytes passes and 122881 is refused.
        QTest::newRow("pdf at the limit") << "report.pdf" << qint64(122880) << "";
        QTest::newRow("pdf one byte over") << "report.pdf" << qint64(122881) << kDocumentRefusal;
        QTest::newRow("upper-case extension") << "SCAN.PDF" << qint64(122881) << kDocumentRefusal;
        QTest::newRow("small gif") << "anim.gif" << qint64(4000) << "";
        QTest::newRow("large gif is not shrunk") << "anim.gif" << qint64(300000) << kDocumentRefusal;
    }
    void filesAgainstTheLimit()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        // A small file is attached first, so a refusal can be shown to leave the earlier choice in
        // place.
        pickFile(makeFile(QStringLiteral("keep.txt"), 10));
        QCOMPARE(card->attachment()->name, QStringLiteral("keep.txt"));

        const QString path = makeFile(name, size);
        pickFile(path);
        if (message.isEmpty()) {
            QVERIFY(MessageBar::history().isEmpty());
            QCOMPARE(card->attachment()->name, name);
            QCOMPARE(card->attachment()->file, path);
            QCOMPARE(card->attachment()->content, pattern(size, 'a'));
        } else {
            QCOMPARE(MessageBar::lastText(), message);
            QCOMPARE(card->attachment()->name, QStringLiteral("keep.txt"));  // the previous one stays
        }
        // Neither documents nor gifs may reach the compressor, whatever their size.
        QVERIFY(compressor->calls.isEmpty());
        QCOMPARE(files->offered.size(), 36);
        // Extensions are offered in upper case too.
        QVERIFY(files->offered.contains(QStringLiteral("NUMBERS")));
    }

    void largePicturesAreCompressed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("copySize");
        QTest::addColumn<QString>("message");
        // The source is always 500 KB, so the size of the copy decides: 102400 bytes fits under
        // 122880, while 130 * 1024 = 133120 does not.
        QTest::newRow("png whose copy fits") << "photo.png" << qint64(100 * 1024) << "";
        QTest::newRow("jpg whose copy is still too large")
            << "photo.jpg" << qint64(130 * 1024)
            << "Error processing file: Image too large even after compression. Maximum size is 120KB";
    }
    void largePicturesAreCompressed()
    {
        QFETCH(QString, name);
        QFETCH(qint64, copySize);
        QFETCH(QString, message);
        const QByteArray copy = pattern(copySize, 'k');
        compressor->output = copy;
        pickFile(makeFile(name, 500 * 1024));
        QCOMPARE(compressor->calls.size(), 1);
        // The copy is made in the program's private folder, owner-only, and is gone once read.
        const QString target = compressor->calls.first().second;
        QCOMPARE(QFileInfo(target).absolutePath(), QFileInfo(privateCopiesFolder()).absoluteFilePath());
        // The copy keeps the extension of the picked file.
        QVERIFY(QFileInfo(target).fileName().endsWith(u'.' + QFileInfo(name).suffix()));
        QCOMPARE(QFile::permissions(privateCopiesFolder()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                                | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // Checked before the two outcomes part, so the copy has to be gone after a refusal as well
        // as after a success.
        QVERIFY(!QFileInfo::exists(target));
        if (!message.isEmpty()) {
            QCOMPARE(MessageBar::lastText(), message);
            QVERIFY(!card->attachment());
            return;
        }
        submit(QStringLiteral("Book this receipt"));
        AiRequests *page = assistantPage();
        QVERIFY(page);
        const auto &launch = page->launchArguments();
        QCOMPARE(launch.scope, QStringLiteral("create_record"));
        QCOMPARE(launch.text, QStringLiteral("Book this receipt"));
        // Must come before the dereferences below, since QVERIFY leaves the test when the scope is
        // absent.
        QVERIFY(launch.dataScope);
        QCOMPARE(json::str(*launch.dataScope, "file_base64"), QString::fromLatin1(copy.toBase64()));
        QCOMPARE(json::str(*launch.dataScope, "file_name"), name);
        QVERIFY(!launch.dataTable);
        QVERIFY(socket->waitForQuestions(1));  // the assistant sends the request with the file
        QCOMPARE(json::str(json::at(socket->questions().first(), "data_scope"), "file_base64"),
                 QString::fromLatin1(copy.toBase64()));
    }

    void photoChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("copySize");  // -1: no copy
        QTest::addColumn<QString>("message");
        QTest::newRow("gif") << "snap.gif" << qint64(10) << "Error processing image: Unsupported image format";
        QTest::newRow("small jpg is still compressed") << "snap.jpg" << qint64(500) << "";
        QTest::newRow("no copy") << "snap.png" << qint64(-1)
                                 << "Error processing image: File size exceeds limit after compression";
        QTest::newRow("copy too large") << "snap.JPEG" << qint64(130 * 1024)
                                        << "Error processing image: File size exceeds limit after compression";
    }
    void photoChecks()
    {
        QFETCH(QString, name);
        QFETCH(qint64, copySize);
        QFETCH(QString, message);
        // With -1 the fake's output stays unset, which is how the "no copy" row gets its failure.
        if (copySize >= 0)
            compressor->output = pattern(copySize, 'p');
        // The original has only 1000 bytes, far below the limit, so compression here can't be a
        // result of size, unlike in the file path.
        photos->next = makeFile(name, 1000);
        QCoro::waitFor(card->_pickFile(true));
        // The size is requested from the picker before the format is judged, so this holds for the
        // refused gif too.
        QCOMPARE(photos->askedSize, QSize(1024, 1024));
        if (!message.isEmpty()) {
            QCOMPARE(MessageBar::lastText(), message);
            QVERIFY(!card->attachment());
            return;
        }
        QCOMPARE(compressor->calls.size(), 1);
        QCOMPARE(card->attachment()->content, pattern(copySize, 'p'));  // the copy, not the original
        QCOMPARE(card->attachment()->name, name);
    }

    void handOff()
    {
        pickFile(makeFile(QStringLiteral("memo.txt"), 20));
        // An attachment doesn't make up for a missing prompt: the card stays on the home page and
        // asks for text.
        submit(QString());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please type a request first"));
        QVERIFY(!assistantPage());

        card->findChild<QPushButton *>(QStringLiteral("removeAttachment"))->click();
        QVERIFY(!card->attachment());
        submit(QStringLiteral(" "));  // blanks are a request
        AiRequests *page = assistantPage();
        QVERIFY(page);
        // Once the attachment is removed, the request carries no data scope at all, rather than
        // one with empty fields.
        QVERIFY(!page->launchArguments().dataScope);
        QCOMPARE(page->launchArguments().text, QStringLiteral(" "));
    }

    void pickerFailureIsShown()
    {
        files->failure = QStringLiteral("No file chooser available");
        QCoro::waitFor(card->_pickFile(false));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error picking file: No file chooser available"));
    }

    void oversizedFilesAreNeverRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("document") << "huge.pdf" << "File size exceeds limit of 120KB";
        QTest::newRow("picture without a copy") << "huge.png"
                                                << "Image too large even after compression. Maximum size is 120KB";
    }
    // Passes a counting reader to the check. A count of zero proves that the size was judged
    // without loading the content, for a document as well as for a picture whose compression gave
    // nothing.
    void oversizedFilesAreNeverRead()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        QFile huge(dir->filePath(name));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The cast keeps the shift in 64 bits; the result is 1 GiB.
        QVERIFY(huge.resize(qint64(1) << 30));  // sparse: takes no disk space
        huge.close();
        int reads = 0;
        const AttachmentCheck check([&reads](const QString &path, qint64 max) {
            ++reads;
            return AttachmentCheck::readCapped(path, max);
        });
        const auto outcome = check.processFile(huge.fileName());
        QVERIFY(!outcome.attachment);
        // This is the bare problem text, without the prefix seen in the message bar.
        QCOMPARE(outcome.problem, problem);
        QCOMPARE(reads, 0);
    }

    void typeIcons_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<uint>("glyph");
        QTest::newRow("pdf") << "pdf" << 0xF1C1u;
        QTest::newRow("word") << "docx" << 0xF1C2u;
        QTest::newRow("numbers") << "numbers" << 0xF1C3u;
        // A type without an icon of its own is a plain file, not a folder.
        QTest::newRow("unlisted") << "csv" << 0xF15Bu;
        QTest::newRow("no extension") << "" << 0xF15Bu;
    }
    void typeIcons()
    {
        QFETCH(QString, type);
        QFETCH(uint, glyph);
        // Both sides are converted to uint because QCOMPARE needs matching types.
        QCOMPARE(uint(AttachmentCheck::typeIcon(type)), glyph);
    }

    // Uses the real compressor; the local variable hides the fake member of the same name.
    void desktopCompressorShrinksPictures()
    {
        QImage photo(2400, 1600, QImage::Format_RGB32);
        // A varied picture keeps the PNG large. A single flat colour would pack so tightly that
        // the size comparison below would mean little.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QString source = dir->filePath(QStringLiteral("big.png"));
        QVERIFY(photo.save(source));
        DesktopImageCompressor compressor;
        const QString target = dir->filePath(QStringLiteral("small.jpg"));
        QCOMPARE(compressor.compress(source, target), std::optional<QString>(target));
        const QImage copy(target);
        QCOMPARE(copy.width(), 1024);
        // Keeping the proportions gives 1600 * 1024 / 2400 = 682.67, so 683, with one pixel
        // allowed for rounding.
        QVERIFY(qAbs(copy.height() - 683) <= 1);
        QVERIFY(QFileInfo(target).size() < QFileInfo(source).size());
        // The file has a png name but holds only pattern bytes, so it can't be decoded and no path
        // comes back.
        QVERIFY(!compressor.compress(makeFile(QStringLiteral("fake.png"), 50), dir->filePath(QStringLiteral("x.png"))));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below, after
// the full declaration.
TARVEL_TEST(HomeAssistantCardTest)
#include "tst_card.moc"
