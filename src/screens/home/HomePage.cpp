#include "screens/home/HomePage.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "core/SecretStore.h"
#include "core/StandardOrg.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/HomeAssistantCard.h"
#include "screens/home/OrganisationSetup.h"
#include "screens/home/QuickActionView.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QStyle>
#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QColor primaryColor() { return Theme::color(Theme::Role::Primary); }
QColor errorColor() { return Theme::color(Theme::Role::Error); }

QString rgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel *iconLabel(char32_t codePoint, int size, const QColor &color, Icons::Style style = Icons::Style::Solid,
                  QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(codePoint, style, size, color));
    label->setFixedSize(size, size);
    return label;
}

// Request bodies, built outside the coroutines that send them.
Json joinBody(const QString &orgId, const QString &email)
{
    Json body = Json::object();
    body["org_id"] = orgId.toStdString();
    body["useremail"] = email.toStdString();
    return body;
}

Json confirmEmailBody(const QString &email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    return body;
}

// The reply's "message" as text, or the fallback when there is none.
QString messageOr(const std::optional<Json> &reply, const QString &fallback)
{
    if (!reply)
        return fallback;
    const Json &message = json::at(*reply, "message");
    const QString text = json::textOrEmpty(message);
    return text.isEmpty() ? fallback : text;
}

// A bouncing ball while the page waits for its data.
class BouncingBall : public QWidget {
public:
    explicit BouncingBall(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(80, 80);
        setAccessibleName(QStringLiteral("Loading"));
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        m_animation.setDuration(600);
        m_animation.setLoopCount(-1);
        m_animation.setEasingCurve(QEasingCurve::OutQuad);
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void showEvent(QShowEvent *) override { m_animation.start(); }
    void hideEvent(QHideEvent *) override { m_animation.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = m_animation.currentValue().toDouble();
        const double bounce = 1.0 - 4.0 * (t - 0.5) * (t - 0.5);  // 0 at the floor, 1 at the top
        const double r = 12;
        const double y = height() - r - bounce * (height() - 2 * r);
        p.setPen(Qt::NoPen);
        p.setBrush(primaryColor());
        p.drawEllipse(QPointF(width() / 2.0, y), r, r);
    }

private:
    QVariantAnimation m_animation;
};

// A push button that lays out an icon, a title and a subtitle like a list row.
class RowButton : public QPushButton {
public:
    RowButton(char32_t leading, const QString &title, const QString &subtitle, char32_t trailing, QWidget *parent)
        : QPushButton(parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        const QColor text = palette().color(QPalette::WindowText);
        row->addWidget(iconLabel(leading, 20, text));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = plainLabel(title);
        m_title->setObjectName(QStringLiteral("rowTitle"));
        m_title->setWordWrap(true);
        texts->addWidget(m_title);
        if (!subtitle.isEmpty()) {
            auto *sub = plainLabel(subtitle);
            sub->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(Theme::css(Theme::Role::MutedText)));
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
        if (trailing)
            row->addWidget(iconLabel(trailing, 18, text));
        for (QLabel *l : findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTitle(const QString &title)
    {
        m_title->setText(title);
        setAccessibleName(title);
    }
    QLabel *titleLabel() const { return m_title; }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

private:
    QLabel *m_title;
};

// The organisation prompt may not be closed without its one action.
class NonDismissableDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_allowClose)
            event->ignore();
    }

public:
    void closeForAction()
    {
        m_allowClose = true;
        accept();
    }

private:
    bool m_allowClose = false;
};

// Calls back whenever the watched widget changes size.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget *watched, std::function<void(const QSize &)> onResize)
        : QObject(watched), m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize(static_cast<QResizeEvent *>(event)->size());
        return false;
    }

private:
    std::function<void(const QSize &)> m_onResize;
};

} // namespace

// ---------------------------------------------------------------------------------------------

ResponsiveGrid::ResponsiveGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ResponsiveGrid::addCell(QWidget *cell)
{
    cell->setParent(this);
    m_cells << cell;
    updateGeometry();
}

int ResponsiveGrid::visibleCount() const
{
    int n = 0;
    for (QWidget *c : m_cells)
        n += c->isHidden() ? 0 : 1;
    return n;
}

int ResponsiveGrid::heightForWidth(int width) const
{
    const int count = visibleCount();
    if (count == 0)
        return 0;
    const int cols = HomePage::joinColumnsForWidth(width);
    const int cellWidth = (width - spacing * (cols - 1)) / cols;
    const int cellHeight = qRound(cellWidth / aspectRatio);
    const int rows = (count + cols - 1) / cols;
    return rows * cellHeight + (rows - 1) * spacing;
}

QSize ResponsiveGrid::sizeHint() const { return QSize(400, heightForWidth(400)); }

void ResponsiveGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cols = columns();
    const int cellWidth = (width() - spacing * (cols - 1)) / cols;
    const int cellHeight = qRound(cellWidth / aspectRatio);
    int i = 0;
    for (QWidget *c : m_cells) {
        if (c->isHidden())
            continue;
        const int row = i / cols, col = i % cols;
        c->setGeometry(col * (cellWidth + spacing), row * (cellHeight + spacing), cellWidth, cellHeight);
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------

HomePage::OrganisationWizardFactory &HomePage::newOrganisationPageFactory()
{
    static OrganisationWizardFactory factory;
    return factory;
}

HomePage::MeetingFormFactory &HomePage::meetingFormPageFactory()
{
    static MeetingFormFactory factory;
    return factory;
}

int HomePage::joinColumnsForWidth(int width)
{
    if (width > 1200)
        return 3;
    if (width > 500)
        return 2;
    return 1;
}

HomePage::HomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homePage"));
    Icons::load();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_loadingView = new QWidget(m_stack);
    m_loadingView->setObjectName(QStringLiteral("loadingView"));
    auto *loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new BouncingBall(m_loadingView), 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    m_stack->addWidget(m_loadingView);

    // The three opening tasks run independently; each redraws when it is done. The session
    // pass starts once the page has been placed, so that it can replace itself.
    _loadTranslations();
    QTimer::singleShot(0, this, [this] { _initializeData(); });
    _loadQuickActions();
}

void HomePage::_loadTranslations()
{
    m_translations.loadCurrent();
    redraw();
}

void HomePage::_loadQuickActions()
{
    const QStringList texts = Preferences::instance()
                                  .getStringList(QLatin1String(QuickActions::preferenceKey))
                                  .value_or(QStringList());
    m_quickActions = QuickActions::readForDashboard(texts);
    rebuildShortcuts();
}

void HomePage::setLoading(bool loading)
{
    m_loading = loading;
    redraw();
}

QCoro::Task<void> HomePage::_initializeData()
{
    QPointer<HomePage> self(this);
    setLoading(true);
    // The session gate and the refresh run together; neither relies on the other finishing first.
    QCoro::Task<void> gate = _isLoggedin();
    QCoro::Task<void> load = _loadUserData();
    try {
        co_await gate;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error initializing data:" << errorText(e);
    }
    try {
        co_await load;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error initializing data:" << errorText(e);
    }
    if (!self)
        co_return;
    setLoading(false);
}

QCoro::Task<void> HomePage::_isLoggedin()
{
    QPointer<HomePage> self(this);
    bool found = false;
    try {
        User user = co_await DatabaseHelper::instance().fetchUserbyid();
        if (!self)
            co_return;
        m_currentUser = user;
        found = true;
    } catch (const std::exception &) {
    }
    if (found)
        co_return;
    if (self) {
        m_sessionEnded = true;
        redraw();
    }
    co_await clearAppData();
    if (!self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->replaceNamed(QStringLiteral("/login"));
}

QCoro::Task<void> HomePage::clearAppData()
{
    try {
        Preferences::instance().clear();
        co_await SecretStore::instance().remove(QStringLiteral("password"));
        // The web sign-in's own entries must not outlive the session either.
        co_await SecretStore::instance().remove(QStringLiteral("token"));
        co_await SecretStore::instance().remove(QStringLiteral("token_refresh"));
        co_await DatabaseHelper::instance().deleteAllUsers();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error clearing app data:" << errorText(e);
    }
}

QCoro::Task<void> HomePage::_loadUserData()
{
    QPointer<HomePage> self(this);
    StandardOrg standardOrg(this);
    const std::optional<Json> reply = co_await standardOrg.loadUserData();
    if (!self)
        co_return;
    Preferences &prefs = Preferences::instance();
    if (!prefs.containsKey(QStringLiteral("email_confirmed")))
        prefs.setBool(QStringLiteral("email_confirmed"), false);
    if (!reply || m_sessionEnded)
        co_return;
    const Json &organisation = json::at(*reply, "organisation");
    m_organisation = organisation.is_object() ? organisation : Json::object();
    m_invites = Json::array();
    const Json &invites = json::at(*reply, "invites");
    if (invites.is_array())
        for (const Json &invite : invites)
            if (invite.is_object())
                m_invites.push_back(invite);
    m_invitesChanged = true;
    m_logoKnown = false;
    setLoading(false);
    if (organisationIsEmpty())
        _checkOrganizationSetup();
    else
        _checkSetupCompletion();
}

void HomePage::showPrompt(QDialog *dialog)
{
    // A newer reply replaces a prompt that is still open.
    if (m_prompt)
        m_prompt->deleteLater();
    m_prompt = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

QWidget *HomePage::_buildSetupItem(char32_t icon, const QString &text, const char *name)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("setupItem"));
    row->setProperty("item", QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(iconLabel(icon, 16, primaryColor()));
    auto *label = plainLabel(text);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

void HomePage::_checkOrganizationSetup()
{
    if (!organisationIsEmpty() || m_sessionEnded)
        return;
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [this, self] {
        if (!self || !organisationIsEmpty() || m_sessionEnded)
            return;
        auto *dialog = new NonDismissableDialog(this);
        dialog->setObjectName(QStringLiteral("organisationPrompt"));
        dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
        dialog->setWindowTitle(translate(QStringLiteral("home.org_setup_required")));
        auto *layout = new QVBoxLayout(dialog);
        auto *title = new QHBoxLayout;
        title->addWidget(iconLabel(0xF1AD, 24, errorColor()));
        auto *titleText = plainLabel(translate(QStringLiteral("home.org_setup_required")));
        titleText->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
        title->addWidget(titleText, 1);
        layout->addLayout(title);
        auto *prompt = plainLabel(translate(QStringLiteral("home.org_setup_prompt")));
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
        layout->addWidget(_buildSetupItem(0xF0B1, translate(QStringLiteral("home.setup_items.organization_details")),
                                          "organisation"));
        auto *description = plainLabel(translate(QStringLiteral("home.org_setup_description")));
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(Theme::css(Theme::Role::MutedText)));
        layout->addWidget(description);
        auto *create = new QPushButton(Icons::icon(0xF061), translate(QStringLiteral("home.create_organization")), dialog);
        create->setObjectName(QStringLiteral("createOrganisation"));
        create->setAccessibleName(create->text());
        create->setDefault(true);
        layout->addWidget(create, 0, Qt::AlignRight);
        connect(create, &QPushButton::clicked, this, [this, dialog] {
            dialog->closeForAction();
            _openNewOrganisation(std::nullopt, false);
        });
        showPrompt(dialog);
    });
}

void HomePage::_checkSetupCompletion()
{
    if (!m_organisation || !m_organisation->is_object() || m_sessionEnded)
        return;
    const QList<OrganisationSetup::Item> missing = OrganisationSetup::missingItems(*m_organisation);
    if (missing.isEmpty())
        return;
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [this, self, missing] {
        if (!self || !m_organisation || m_sessionEnded)
            return;
        auto *dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("setupCompletionDialog"));
        dialog->setWindowTitle(translate(QStringLiteral("home.complete_setup")));
        auto *layout = new QVBoxLayout(dialog);
        auto *title = new QHBoxLayout;
        QColor warning = errorColor();
        warning.setAlphaF(0.8f);
        title->addWidget(iconLabel(0xF071, 24, warning));
        auto *titleText = plainLabel(translate(QStringLiteral("home.complete_setup")));
        titleText->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
        title->addWidget(titleText, 1);
        layout->addLayout(title);
        auto *prompt = plainLabel(translate(QStringLiteral("home.complete_setup_prompt")));
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
        for (OrganisationSetup::Item item : missing) {
            using I = OrganisationSetup::Item;
            const char *name = OrganisationSetup::name(item);
            switch (item) {
            case I::Contact:
                layout->addWidget(_buildSetupItem(0xF2BB, translate(QStringLiteral("home.setup_items.contact_information")), name));
                break;
            case I::Address:
                layout->addWidget(_buildSetupItem(0xF3C5, translate(QStringLiteral("home.setup_items.address")), name));
                break;
            case I::Logo:
                layout->addWidget(_buildSetupItem(0xF03E, translate(QStringLiteral("home.setup_items.company_logo")), name));
                break;
            case I::Tax:
                layout->addWidget(_buildSetupItem(0xF543, translate(QStringLiteral("home.setup_items.tax_information")), name));
                break;
            }
        }
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *later = new QPushButton(translate(QStringLiteral("home.maybe_later")), dialog);
        later->setObjectName(QStringLiteral("maybeLater"));
        later->setAccessibleName(later->text());
        auto *complete = new QPushButton(Icons::icon(0xF061), translate(QStringLiteral("home.complete_setup_button")), dialog);
        complete->setObjectName(QStringLiteral("completeSetup"));
        complete->setAccessibleName(complete->text());
        complete->setDefault(true);
        buttons->addWidget(later);
        buttons->addWidget(complete);
        layout->addLayout(buttons);
        connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(complete, &QPushButton::clicked, this, [this, dialog] {
            dialog->accept();
            _openNewOrganisation(m_organisation, false);
        });
        showPrompt(dialog);
    });
}

QCoro::Task<void> HomePage::_openNewOrganisation(std::optional<Json> organisation, bool reloadOnSuccess)
{
    QPointer<HomePage> self(this);
    const auto &factory = newOrganisationPageFactory();
    if (!factory) {
        qDebug() << "The organisation wizard is not available in this build";
        co_return;
    }
    QWidget *page = factory(organisation);
    Navigator *nav = Navigator::of(this);
    if (!page || !nav)
        co_return;
    const QVariant result = co_await nav->pushForResult(page);
    if (!self)
        co_return;
    if (reloadOnSuccess && result.typeId() == QMetaType::Bool && result.toBool()) {
        try {
            co_await _loadUserData();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error loading user data:" << errorText(e);
        }
    }
}

QCoro::Task<void> HomePage::_requestAccess()
{
    QPointer<HomePage> self(this);
    const QString orgId = m_orgIdField->text().trimmed();
    if (orgId.isEmpty()) {
        MessageBar::show(this, translate(QStringLiteral("home.enter_org_id")));
        co_return;
    }
    setLoading(true);
    try {
        const HttpReply reply = co_await RequestHelper::makeRequest(
            AppConfig::buildApiUrl(QStringLiteral("/organisation/users/acceptinvitation")),
            joinBody(orgId, m_currentUser.username));
        if (!self)
            co_return;
        const std::optional<Json> decoded = reply.json();
        if (reply.status != 200)
            throw AppError(messageOr(decoded, QStringLiteral("Failed to accept invitation")));
        if (!decoded)
            throw AppError(QStringLiteral("The reply is not JSON"));
        m_orgIdField->clear();
        MessageBar::show(this, messageOr(decoded, translate(QStringLiteral("home.request_success"))));
        co_await _initializeData();
    } catch (const std::exception &e) {
        if (self)
            MessageBar::show(this, translate(QStringLiteral("common.error")) + QStringLiteral(": ") + errorText(e));
    }
    if (!self)
        co_return;
    setLoading(false);
}

bool HomePage::_shouldShowEmailReminder() const
{
    const Preferences &prefs = Preferences::instance();
    return prefs.getString(QStringLiteral("social_provider")).value_or(QString()).isEmpty()
           && !prefs.getBool(QStringLiteral("email_confirmed")).value_or(false)
           && !prefs.getBool(QStringLiteral("email_reminder_dismissed")).value_or(false);
}

void HomePage::_dismissEmailReminder()
{
    Preferences::instance().setBool(QStringLiteral("email_reminder_dismissed"), true);
    redraw();
}

QCoro::Task<void> HomePage::_sendEmailConfirmation()
{
    QPointer<HomePage> self(this);
    setLoading(true);
    try {
        const HttpReply reply = co_await RequestHelper::makeRequest(
            AppConfig::buildApiUrl(QStringLiteral("/auth/confirm-email")), confirmEmailBody(m_currentUser.username));
        if (!self)
            co_return;
        const std::optional<Json> decoded = reply.json();
        if (reply.status != 200)
            throw AppError(messageOr(decoded, QStringLiteral("Failed to send confirmation email")));
        if (!decoded)
            throw AppError(QStringLiteral("The reply is not JSON"));
        Preferences::instance().setBool(QStringLiteral("email_confirmed"), true);
        MessageBar::showSuccess(this, messageOr(decoded, translate(QStringLiteral("email_confirmation.sent_success"))));
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, translate(QStringLiteral("common.error")) + QStringLiteral(": ") + errorText(e));
    }
    if (!self)
        co_return;
    setLoading(false);
}

void HomePage::_runQuickAction(const QuickAction &action)
{
    const QuickActions::Target target = QuickActions::targetOf(action);
    Navigator *nav = Navigator::of(this);
    switch (target.kind) {
    case QuickActions::Target::Route:
    case QuickActions::Target::CustomRoute:
        // Stored records come from the server: only names of the route table open, never a
        // generated link such as a sign-in callback.
        if (nav && RouteTable::instance().contains(target.name))
            nav->pushNamed(target.name);
        else
            qDebug().noquote() << "Quick action names no page:" << QUrl(target.name).path();
        break;
    case QuickActions::Target::Action:
        _performNamedAction(target.name);
        break;
    case QuickActions::Target::None:
        break;
    }
}

void HomePage::_performNamedAction(const QString &name)
{
    if (name == QLatin1String(QuickActions::meetingFormAction))
        _openMeetingForm();
}

QCoro::Task<void> HomePage::_openMeetingForm()
{
    const auto &factory = meetingFormPageFactory();
    if (!factory) {
        qDebug() << "The meeting form is not available in this build";
        co_return;
    }
    QWidget *page = factory();
    Navigator *nav = Navigator::of(this);
    if (!page || !nav)
        co_return;
    co_await nav->pushForResult(page);  // its result is not used
}

// ---------------------------------------------------------------------------------------------
// The dashboard

void HomePage::buildDashboard()
{
    m_dashboard = new QWidget(m_stack);
    m_dashboard->setObjectName(QStringLiteral("dashboard"));
    auto *layout = new QVBoxLayout(m_dashboard);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // App bar: logo, title, refresh.
    auto *appBar = new QWidget(m_dashboard);
    appBar->setObjectName(QStringLiteral("appBar"));
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(12, 8, 8, 8);
    m_logo = new QLabel(appBar);
    m_logo->setFixedSize(16, 16);
    m_logoImage = new NetworkImage(QSize(16, 16), appBar);
    m_logoImage->setObjectName(QStringLiteral("organisationLogo"));
    bar->addWidget(m_logo);
    bar->addWidget(m_logoImage);
    auto *title = plainLabel(translate(QStringLiteral("menu.dashboard")), appBar);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 500;"));
    bar->addSpacing(8);
    bar->addWidget(title, 1);
    auto *refresh = new QToolButton(appBar);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setIcon(Icons::icon(0xF021));
    refresh->setToolTip(translate(QStringLiteral("home.refresh")));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] { _initializeData(); });
    bar->addWidget(refresh);
    layout->addWidget(appBar);
    layout->addWidget(divider(m_dashboard));

    auto *scroll = new QScrollArea(m_dashboard);
    scroll->setObjectName(QStringLiteral("body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    column->addWidget(buildGreeting());
    column->addSpacing(18);  // 30 px below the banner with the column's own spacing
    column->addWidget(buildOrganisationCard());
    m_joinGrid = new ResponsiveGrid(content);
    m_joinGrid->setObjectName(QStringLiteral("joinGrid"));
    m_joinCard = buildJoinCard();
    m_joinGrid->addCell(m_joinCard);
    column->addWidget(m_joinGrid);
    column->addWidget(buildEmailReminder());
    column->addWidget(buildShortcutsCard());
    m_assistantCard = new HomeAssistantCard(content);
    m_assistantCard->setObjectName(QStringLiteral("assistantCard"));
    column->addWidget(m_assistantCard);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_bottomBar = new BottomMenuBar(m_barIndex, this);
    connect(m_bottomBar, &BottomMenuBar::tapped, this, [this](int index) {
        m_barIndex = index;
        m_bottomBar->setSelectedIndex(index);
    });
    layout->addWidget(m_bottomBar);
    m_stack->addWidget(m_dashboard);
    rebuildShortcuts();
}

QWidget *HomePage::buildGreeting()
{
    const QColor primary = primaryColor();
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("greeting"));
    banner->setStyleSheet(QStringLiteral("QFrame#greeting { border-radius: 16px; background: qlineargradient("
                                         "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:0.5 %2, stop:1 %3); }")
                              .arg(rgba(primary, 1.0), rgba(primary, 0.8), rgba(primary, 0.6)));
    auto *shadow = new QGraphicsDropShadowEffect(banner);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(Theme::color(Theme::Role::Shadow));
    banner->setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(20, 20, 20, 20);
    auto *texts = new QVBoxLayout;
    const QString onPrimary = QStringLiteral("color: %1; background: transparent;").arg(Theme::css(Theme::Role::OnPrimary));
    auto *hello = plainLabel(translate(QStringLiteral("home.hello")));
    hello->setObjectName(QStringLiteral("hello"));
    hello->setStyleSheet(onPrimary + QStringLiteral("font-size: 14px;"));
    m_firstName = plainLabel(QString());
    m_firstName->setObjectName(QStringLiteral("firstName"));
    m_firstName->setStyleSheet(onPrimary + QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto *welcome = plainLabel(translate(QStringLiteral("home.welcome_back")));
    welcome->setStyleSheet(onPrimary + QStringLiteral("font-size: 12px;"));
    texts->addWidget(hello);
    texts->addWidget(m_firstName);
    texts->addWidget(welcome);
    row->addLayout(texts, 1);
    // Two faint clouds as decoration.
    const QColor cloud = Theme::withAlpha(Theme::Role::OnPrimary, 0.25);
    auto *clouds = new QVBoxLayout;
    auto *big = iconLabel(0xF0C2, 40, cloud);
    auto *small = iconLabel(0xF0C2, 24, cloud);
    big->setStyleSheet(QStringLiteral("background: transparent;"));
    small->setStyleSheet(QStringLiteral("background: transparent;"));
    clouds->addWidget(big, 0, Qt::AlignRight);
    clouds->addWidget(small, 0, Qt::AlignLeft);
    row->addLayout(clouds);
    return banner;
}

QWidget *HomePage::buildOrganisationCard()
{
    auto *button = new RowButton(0xF1AD, QString(), translate(QStringLiteral("home.manage_company")), 0xF362, nullptr);
    button->setObjectName(QStringLiteral("organisationCard"));
    m_organisationCard = button;
    m_organisationName = button->titleLabel();
    m_organisationName->setObjectName(QStringLiteral("organisationName"));
    m_organisationName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    connect(button, &QPushButton::clicked, this, [this] {
        if (!m_organisation)
            return;
        if (!json::at(*m_organisation, "name").is_null()) {
            if (Navigator *nav = Navigator::of(this))
                nav->pushNamed(QStringLiteral("/organisations"));
        } else {
            _openNewOrganisation(std::nullopt, false);
        }
    });
    return button;
}

QWidget *HomePage::buildJoinCard()
{
    QFrame *frame = card();
    frame->setObjectName(QStringLiteral("joinCard"));
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);

    auto *newCompany = new RowButton(0x2B, translate(QStringLiteral("home.new_company")), QString(), 0, inner);
    newCompany->setObjectName(QStringLiteral("newCompany"));
    connect(newCompany, &QPushButton::clicked, this, [this] { _openNewOrganisation(std::nullopt, true); });
    column->addWidget(newCompany);
    column->addWidget(divider(inner));

    m_invitesSection = new QWidget(inner);
    m_invitesSection->setObjectName(QStringLiteral("invitations"));
    auto *invites = new QVBoxLayout(m_invitesSection);
    invites->setContentsMargins(0, 0, 0, 0);
    auto *heading = plainLabel(QStringLiteral("Pending Invitations"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    invites->addWidget(heading);
    auto *invitesScroll = new QScrollArea(m_invitesSection);
    invitesScroll->setFixedHeight(200);
    invitesScroll->setWidgetResizable(true);
    auto *invitesHolder = new QWidget(invitesScroll);
    m_invitesList = new QVBoxLayout(invitesHolder);
    m_invitesList->setContentsMargins(0, 0, 0, 0);
    m_invitesList->addStretch();
    invitesScroll->setWidget(invitesHolder);
    invites->addWidget(invitesScroll);
    column->addWidget(m_invitesSection);

    // A heading only: tapping it does nothing.
    auto *joinHeading = new QWidget(inner);
    auto *joinRow = new QHBoxLayout(joinHeading);
    joinRow->setContentsMargins(12, 8, 12, 8);
    joinRow->addWidget(iconLabel(0xF54E, 20, palette().color(QPalette::WindowText)));
    joinRow->addWidget(plainLabel(translate(QStringLiteral("home.join_existing"))), 1);
    column->addWidget(joinHeading);

    m_orgIdField = new QLineEdit(inner);
    m_orgIdField->setObjectName(QStringLiteral("orgIdField"));
    m_orgIdField->setPlaceholderText(translate(QStringLiteral("home.org_id")));
    m_orgIdField->setAccessibleName(translate(QStringLiteral("home.org_id")));
    column->addWidget(m_orgIdField);
    connect(m_orgIdField, &QLineEdit::returnPressed, this, [this] { _requestAccess(); });
    auto *request = new QPushButton(translate(QStringLiteral("home.request_admin")), inner);
    request->setObjectName(QStringLiteral("requestAccess"));
    request->setAccessibleName(request->text());
    connect(request, &QPushButton::clicked, this, [this] { _requestAccess(); });
    column->addWidget(request);

    m_joinPicture = new NetworkImage(QSize(240, 200), inner);
    m_joinPicture->setObjectName(QStringLiteral("joinPicture"));
    m_joinPicture->setStyleSheet(QStringLiteral("border-radius: 8px;"));
    m_joinPicture->setAccessibleName(translate(QStringLiteral("home.join_existing")));
    column->addWidget(m_joinPicture, 0, Qt::AlignHCenter);
    m_joinPicture->load(AppConfig::buildApiUrl(QStringLiteral("/static/images/join_organisation.png")).toString(),
                        Icons::pixmap(0xF110, Icons::Style::Solid, 32, primaryColor()),
                        Icons::pixmap(0xF06A, Icons::Style::Solid, 32, errorColor()));
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return frame;
}

void HomePage::rebuildInvites()
{
    if (!m_invitesList)
        return;
    while (m_invitesList->count() > 1) {
        QLayoutItem *item = m_invitesList->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    int position = 0;
    for (const Json &invite : m_invites) {
        QFrame *row = card();
        row->setObjectName(QStringLiteral("invitation"));
        auto *layout = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        const QString inviter = json::textOrEmpty(json::at(invite, "inviter"));
        const QString orgId = json::textOrEmpty(json::at(invite, "organisation"));
        texts->addWidget(plainLabel(QStringLiteral("From: ") + inviter));
        auto *idLabel = plainLabel(QStringLiteral("Organization ID: ") + orgId);
        idLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        texts->addWidget(idLabel);
        layout->addLayout(texts, 1);
        auto *accept = new QToolButton(row);
        accept->setObjectName(QStringLiteral("acceptInvitation"));
        accept->setIcon(Icons::icon(0xF058, Icons::Style::Solid, Theme::color(Theme::Role::Success)));
        accept->setIconSize(QSize(22, 22));
        accept->setAutoRaise(true);
        accept->setToolTip(translate(QStringLiteral("home.accept_invitation")));
        accept->setAccessibleName(accept->toolTip() + QStringLiteral(" ") + orgId);
        connect(accept, &QToolButton::clicked, this, [this, orgId] {
            m_orgIdField->setText(orgId);
            _requestAccess();
        });
        layout->addWidget(accept);
        m_invitesList->insertWidget(position++, row);
    }
}

QWidget *HomePage::buildEmailReminder()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("emailReminder"));
    frame->setStyleSheet(QStringLiteral("QFrame#emailReminder { background: %1; border: 1px solid %2;"
                                        " border-radius: 12px; } QLabel { background: transparent; color: %3; }")
                             .arg(Theme::css(Theme::Role::WarningSurface), Theme::css(Theme::Role::WarningFill),
                                  Theme::css(Theme::Role::OnWarningSurface)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(iconLabel(0xF0E0, 24, Theme::color(Theme::Role::Warning)), 0, Qt::AlignTop);
    // The buttons sit at the right end of the text, or below it when the card is narrow.
    auto *body = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(translate(QStringLiteral("email_confirmation.title")));
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Theme::css(Theme::Role::Warning)));
    title->setWordWrap(true);
    auto *message = plainLabel(translate(QStringLiteral("email_confirmation.message")));
    message->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(message);
    body->addLayout(texts, 1);
    auto *dismiss = new QPushButton(translate(QStringLiteral("email_confirmation.dismiss")), frame);
    dismiss->setObjectName(QStringLiteral("dismissReminder"));
    dismiss->setAccessibleName(dismiss->text());
    dismiss->setFlat(true);
    dismiss->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }"
                                          " QPushButton:focus { text-decoration: underline; }")
                               .arg(Theme::css(Theme::Role::WarningText)));
    auto *send = new QPushButton(Icons::icon(0xF1D8, Icons::Style::Solid, Theme::color(Theme::Role::OnWarningFill)),
                                 translate(QStringLiteral("email_confirmation.confirm_button")), frame);
    send->setObjectName(QStringLiteral("sendConfirmation"));
    send->setAccessibleName(send->text());
    send->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px;"
                                       " padding: 6px 12px; }")
                            .arg(Theme::css(Theme::Role::WarningFill), Theme::css(Theme::Role::OnWarningFill)));
    connect(dismiss, &QPushButton::clicked, this, [this] { _dismissEmailReminder(); });
    connect(send, &QPushButton::clicked, this, [this] { _sendEmailConfirmation(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(dismiss);
    buttons->addWidget(send);
    body->addLayout(buttons);
    row->addLayout(body, 1);
    new ResizeWatcher(frame, [body](const QSize &size) {
        body->setDirection(size.width() > 560 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
    m_emailReminder = frame;
    return frame;
}

QWidget *HomePage::buildShortcutsCard()
{
    QFrame *frame = card();
    frame->setObjectName(QStringLiteral("shortcutsCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *heading = plainLabel(translate(QStringLiteral("home.shortcuts")));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    header->addWidget(heading, 1);
    auto *edit = new QToolButton(frame);
    edit->setObjectName(QStringLiteral("editShortcuts"));
    edit->setIcon(Icons::icon(0xF303));
    edit->setAutoRaise(true);
    edit->setToolTip(translate(QStringLiteral("home.edit_shortcuts")));
    edit->setAccessibleName(edit->toolTip());
    connect(edit, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pushNamed(QStringLiteral("/settings"));
    });
    header->addWidget(edit);
    column->addLayout(header);
    column->addSpacing(16);
    auto *scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One row of items plus room for the horizontal scroll bar.
    scroll->setFixedHeight(84 + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_shortcutsRow = new QWidget(scroll);
    m_shortcutsRow->setObjectName(QStringLiteral("shortcuts"));
    auto *row = new QHBoxLayout(m_shortcutsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    scroll->setWidget(m_shortcutsRow);
    column->addWidget(scroll);
    m_shortcutsCard = frame;
    return frame;
}

QWidget *HomePage::_buildQuickMenuItem(const QuickAction &action)
{
    const QString text = QuickActionView::dashboardText(action, m_translations);
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("quickAction"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    button->setToolTip(plainToolTip(text));
    button->setFixedWidth(96);  // 80 px of label and 8 px on each side
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    const QColor primary = primaryColor();
    auto *circle = new QLabel(button);
    circle->setObjectName(QStringLiteral("quickActionIcon"));
    circle->setFixedSize(44, 44);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(QuickActionView::pixmap(action, 20, primary));
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(rgba(primary, 0.08)));
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    auto *label = plainLabel(QString(), button);
    label->setObjectName(QStringLiteral("quickActionLabel"));
    label->setFixedWidth(80);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 80));
    label->setProperty("fullText", text);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setMinimumHeight(layout->sizeHint().height());
    connect(button, &QPushButton::clicked, this, [this, action] { _runQuickAction(action); });
    return button;
}

void HomePage::rebuildShortcuts()
{
    if (!m_shortcutsRow)
        return;
    auto *row = static_cast<QHBoxLayout *>(m_shortcutsRow->layout());
    while (row->count() > 1) {
        QLayoutItem *item = row->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    int position = 0;
    for (const QuickAction &action : m_quickActions)
        row->insertWidget(position++, _buildQuickMenuItem(action));
}

void HomePage::updateLogo()
{
    const QString address = m_organisation ? json::textOrEmpty(json::at(*m_organisation, "logo_url")) : QString();
    const bool hasLogo = m_organisation && m_organisation->is_object() && m_organisation->contains("logo_url")
                         && !json::at(*m_organisation, "logo_url").is_null();
    if (!hasLogo) {
        QPixmap icon(Assets::path(QStringLiteral("images/olmar_app_icon.png")));
        m_logo->setPixmap(icon.isNull() ? Icons::pixmap(0xF1AD, Icons::Style::Solid, 16, primaryColor())
                                        : icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_logo->show();
        m_logoImage->hide();
        return;
    }
    m_logo->hide();
    m_logoImage->show();
    if (m_logoKnown && address == m_logoAddress)
        return;
    m_logoKnown = true;
    m_logoAddress = address;
    const QPixmap building = Icons::pixmap(0xF1AD, Icons::Style::Solid, 16, palette().color(QPalette::WindowText));
    m_logoImage->load(address, building, building);
}

void HomePage::redraw()
{
    if (m_loading || m_sessionEnded) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (!m_dashboard)
        buildDashboard();
    updateLogo();
    m_firstName->setText(Preferences::instance().getString(QStringLiteral("first_name"))
                             .value_or(translate(QStringLiteral("common.user"))));

    const bool hasOrganisation = m_organisation.has_value();
    const bool empty = organisationIsEmpty();
    m_organisationCard->setVisible(hasOrganisation);
    if (hasOrganisation) {
        const Json &name = json::at(*m_organisation, "name");
        static_cast<RowButton *>(m_organisationCard)
            ->setTitle(name.is_null() ? translate(QStringLiteral("home.finish_setup")) : json::text(name));
    }
    m_joinCard->setVisible(empty);
    m_joinGrid->setVisible(empty);
    m_joinGrid->updateGeometry();
    m_invitesSection->setVisible(!m_invites.empty());
    m_joinPicture->setVisible(m_invites.empty());
    if (m_invitesChanged) {
        m_invitesChanged = false;
        rebuildInvites();
    }
    m_emailReminder->setVisible(!empty && _shouldShowEmailReminder());
    m_shortcutsCard->setVisible(!empty);
    m_assistantCard->setVisible(!empty);
    m_stack->setCurrentWidget(m_dashboard);
}
