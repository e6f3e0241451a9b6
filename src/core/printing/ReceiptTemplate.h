#pragma once
// What the printer manager shows and keeps: the receipt header and footer made from the
// organisation, its printer and customer display options, and where it stores both.
#include <QString>
#include "core/Json.h"
#include "core/PreferenceKeys.h"

namespace printing {

// The manager's options as JSON text, and the header and footer as {"header", "footer"}. Read
// by the manager only; printing uses its own settings.
inline const PreferenceKey<QString> managerConfigKey{"printer_manager_config", QString()};
inline const PreferenceKey<QString> receiptTemplateKey{"receipt_template", QString()};

// The organisation's name ("Tarvel Accounting POS" without one), then each present, non-empty
// value on a line of its own: "street1"; "city" (followed by " " and "zip" when a zip is given);
// "Tel: " phone; "Email: " email; "VAT: " taxnumber.
QString templateHeader(const Json &organisation);
// "Thank you for your purchase!", then the website and the first line of the sales notes when
// they are not empty.
QString templateFooter(const Json &organisation);

// The options the manager opens with: paper_size "80mm", paper_width 48, auto_cut true,
// partial_cut false, cash_drawer_kick true, character_encoding "cp437", and the "esc_pos" and
// "hardware" maps that no control shows.
Json managerInitialConfig();
// Characters per line for a paper size: 58mm 32, 110mm 56, else 48.
int paperWidthFor(const QString &paperSize);

} // namespace printing
