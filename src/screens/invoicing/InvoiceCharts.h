#pragma once
// The invoice charts' status colours.
#include <QColor>
#include "core/invoicing/AnalyticsData.h"

namespace invoiceCharts {

QColor toneColor(invoicing::analytics::StatusTone tone);

} // namespace invoiceCharts
