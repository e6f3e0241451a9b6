#pragma once
// Precompiled for every test: what the pages use plus the test library.
#include "pch_ui.h"
#include <QSignalSpy>
#include <QTest>
#include "testkit/MoneyText.h"
