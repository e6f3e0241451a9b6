#pragma once
// The assistant card of the home dashboard: a question field with photo and file attachments
// that opens the assistant screen.
#include <QWidget>

class HomeAssistantCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeAssistantCard(QWidget *parent = nullptr);
};
