#pragma once
// The page stack and the named routes. Pages are widgets; a route builder makes one from the
// route argument. Unknown names open nothing and the current page stays.
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <functional>
#include <utility>
#include <qcoro/qcorotask.h>

// What a builder receives: the route's name (with any query) and its argument.
struct RouteSettings {
    QString name;
    QVariant argument;
};

// Returns the page, or nullptr when the argument is refused (missing or of the wrong type).
using PageBuilder = std::function<QWidget *(const RouteSettings &)>;

class RouteTable {
public:
    static RouteTable &instance();
    void add(const QString &name, PageBuilder builder);
    void remove(const QString &name);
    bool contains(const QString &name) const { return m_builders.contains(name); }
    QStringList names() const { return m_builders.keys(); }
    // Links whose path is exactly "/social_callback" (any query) open this page.
    void setSocialCallbackBuilder(PageBuilder builder) { m_socialCallback = std::move(builder); }
    // Builds the page of a route; nullptr when there is none or the builder refused.
    QWidget *build(const RouteSettings &settings) const;
    // Why the last build gave nothing, in words for the user; a builder that refuses notes it.
    void noteRefusal(const QString &reason) { m_refusal = reason; }
    QString takeRefusal() { return std::exchange(m_refusal, QString()); }

private:
    QHash<QString, PageBuilder> m_builders;
    PageBuilder m_socialCallback;
    QString m_refusal;
};

// Carries the result of a page to whoever pushed it.
class PageResult : public QObject {
    Q_OBJECT
signals:
    void done(const QVariant &result);
};

class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    // The navigator a widget lives in (its nearest ancestor), else the application's.
    static Navigator *of(QWidget *widget);
    static Navigator *application();
    static void setApplication(Navigator *navigator);

    bool pushNamed(const QString &name, const QVariant &argument = {});
    // Waits until the pushed page is popped; its result, or an invalid QVariant
    // (also when the route opened nothing).
    QCoro::Task<QVariant> pushNamedForResult(QString name, QVariant argument = {});
    bool replaceNamed(const QString &name, const QVariant &argument = {});
    // Pushes and removes the pages below for which keep() is false (all, by default).
    bool pushNamedAndRemoveUntil(const QString &name, const QVariant &argument = {},
                                 const std::function<bool(const QString &)> &keep = {});

    // Pages made directly rather than by name.
    void push(QWidget *page, const QString &name = {});
    QCoro::Task<QVariant> pushForResult(QWidget *page, QString name = {});
    void replace(QWidget *page, const QString &name = {});

    // Closes the top page with a result; the last page stays.
    bool pop(const QVariant &result = {});
    // Pops the page holding this widget (a page closing itself).
    bool popPage(QWidget *page, const QVariant &result = {});
    // Closes every page above this one, without results, so that it shows again. Refuses (false)
    // when the page is not on the stack or a page above may not be left now.
    bool popUntil(QWidget *page);

    QList<QWidget *> pages() const;  // bottom to top

    QStringList routeNames() const;  // bottom to top
    QWidget *currentPage() const;
    QString currentRouteName() const;
    QVariant currentArgument() const;

signals:
    void routeChanged(const QString &name);
    // Nothing opened; the user has been told why in the message bar.
    void routeRefused(const QString &name);

private:
    struct Entry {
        QPointer<QWidget> page;
        RouteSettings settings;
        QPointer<PageResult> result;
    };
    QWidget *buildOrRefuse(const RouteSettings &settings);
    void pushEntry(QWidget *page, const RouteSettings &settings);
    void removeEntry(int index, const QVariant &result);
    void showTop();
    QList<Entry> m_stack;
};
