#pragma once
// The dashboard's top bar: the organisation's logo, the title and the refresh button.
#include <QWidget>

class QLabel;
class HomeController;
class NetworkImage;
class Translations;

class HomeAppBar : public QWidget {
    Q_OBJECT
public:
    HomeAppBar(const Translations &translations, QWidget *parent);
    // The organisation's logo, or the app icon when it has none; fetched again only when needed.
    void showLogo(HomeController &controller);

signals:
    void refreshRequested();

private:
    QLabel *m_logo = nullptr;
    NetworkImage *m_logoImage = nullptr;
};
