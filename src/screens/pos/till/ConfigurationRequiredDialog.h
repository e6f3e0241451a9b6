#pragma once
// Stops a checkout while the point of sale's defaults are missing (pos::PosDefaults::missing):
// it lists them, says how to set them up, and offers "Stay Here" or "Go to Configuration".
//
//     if (!defaults.complete()) { QCoro::connect(showConfigurationRequired(this, defaults.missing()), ...); return; }
#include <QDialog>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QPushButton;

class ConfigurationRequiredDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfigurationRequiredDialog(const QStringList &missing, QWidget *parent = nullptr);
    QPushButton *stayButton() const { return m_stay; }
    QPushButton *configureButton() const { return m_configure; }

private:
    QPushButton *m_stay;
    QPushButton *m_configure;
};

// Shows the dialog over the page. "Go to Configuration" closes it and takes the page's navigator
// back to its first route (answers true); "Stay Here" only closes it.
QCoro::Task<bool> showConfigurationRequired(QWidget *page, QStringList missing);
