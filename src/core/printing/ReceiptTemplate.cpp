/*
 * Turns an organisation's JSON map into receipt header and footer text, and supplies the printer
 * manager's starting options. Both texts grow by appending, and each optional value brings its own
 * leading line feed, so a missing one leaves no blank line. filled() folds missing, null and empty
 * values into one empty string, which the callers test. The functions keep no state, so their
 * results depend only on their arguments.
 */
#include "core/printing/ReceiptTemplate.h"

namespace printing {
namespace {

// The text form of a value that is present and not empty; empty otherwise.
QString filled(const Json &organisation, const char *key)
{
    const Json &value = json::at(organisation, key);
    return value.is_null() ? QString() : json::text(value);
}

} // namespace

QString templateHeader(const Json &organisation)
{
    const Json &name = json::at(organisation, "name");
    // The fallback covers a missing or null name only; an empty name stays as an empty first line.
    QString header = name.is_null() ? QStringLiteral("Tarvel Accounting POS") : json::text(name);
    if (const QString street = filled(organisation, "street1"); !street.isEmpty())
        header += QLatin1Char('\n') + street;
    if (const QString city = filled(organisation, "city"); !city.isEmpty()) {
        header += QLatin1Char('\n') + city;
        // The zip is read only inside the city's branch, so a zip without a city is not printed.
        // City "Bern" with zip "3000" gives the line "Bern 3000".
        if (const Json &zip = json::at(organisation, "zip"); !zip.is_null())
            header += QLatin1Char(' ') + json::text(zip);
    }
    if (const QString phone = filled(organisation, "phone"); !phone.isEmpty())
        header += QStringLiteral("\nTel: ") + phone;
    if (const QString email = filled(organisation, "email"); !email.isEmpty())
        header += QStringLiteral("\nEmail: ") + email;
    if (const QString vat = filled(organisation, "taxnumber"); !vat.isEmpty())
        header += QStringLiteral("\nVAT: ") + vat;
    return header;
}

QString templateFooter(const Json &organisation)
{
    QString footer = QStringLiteral("Thank you for your purchase!");
    if (const QString website = filled(organisation, "website"); !website.isEmpty())
        footer += QLatin1Char('\n') + website;
    if (const QString notes = filled(organisation, "sales_notes"); !notes.isEmpty()) {
        // Notes of "Open Monday\nClosed Sunday" add only "Open Monday". Notes that begin with a
        // line feed have an empty first line and add nothing.
        const QString firstLine = notes.section(QLatin1Char('\n'), 0, 0);
        if (!firstLine.isEmpty())
            footer += QLatin1Char('\n') + firstLine;
    }
    return footer;
}

Json managerInitialConfig()
{
    Json escPos = Json::object();
    escPos["cut"] = true;
    escPos["partial_cut"] = false;
    escPos["cash_drawer_pin"] = 2;
    escPos["pulse_on_ms"] = 120;
    escPos["pulse_off_ms"] = 240;
    Json hardware = Json::object();
    hardware["supports_images"] = true;
    hardware["max_columns"] = 48;
    Json config = Json::object();
    config["paper_size"] = "80mm";
    // The same width that paperWidthFor() gives for "80mm", and the same as max_columns above; a
    // change to one needs the others changed too.
    config["paper_width"] = 48;
    config["auto_cut"] = true;
    config["partial_cut"] = false;
    config["cash_drawer_kick"] = true;
    config["character_encoding"] = "cp437";
    // Assignment copies the map, so it has to be complete by now: later changes to the local value
    // would not reach the configuration.
    config["esc_pos"] = escPos;
    config["hardware"] = hardware;
    return config;
}

// The comparison is exact, so "58 mm" or "58MM" gets the general width of 48, as does an empty
// text.
int paperWidthFor(const QString &paperSize)
{
    if (paperSize == QLatin1String("58mm"))
        return 32;
    if (paperSize == QLatin1String("110mm"))
        return 56;
    return 48;
}

} // namespace printing
