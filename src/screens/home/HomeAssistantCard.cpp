#include "screens/home/HomeAssistantCard.h"

HomeAssistantCard::HomeAssistantCard(QWidget *parent) : QWidget(parent) {}
