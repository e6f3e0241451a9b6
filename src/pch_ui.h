#pragma once
// The core's precompiled headers plus the widgets most pages use.
#include "pch_core.h"
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
