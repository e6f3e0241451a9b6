/*
 * Turns a time zone name into an offset from UTC for display, and lists and searches the names on
 * offer. An offset is sought in stages, each tried only when the one before finds nothing: the
 * system's data at the given moment, the fixed table, the same two again for a long name cut to
 * its first and last parts, and finally a guess from the region. The label is that offset,
 * formatted, put after the name. Offsets are seconds throughout, positive east of UTC. The only
 * state kept is the name list, built on first use and not changed afterwards.
 */
#include "core/organisation/TimeZones.h"

#include <QTimeZone>
#include <array>

namespace timezones {

namespace {

// The order here is the order zoneList returns and search reports, so a new name belongs in its
// region's block. Names must stay plain ASCII, because zoneList reads them as Latin-1. A name that
// neither the system's data nor kExact knows still gets an offset, but only the guess of
// heuristicOffset: Asia/Omsk would then show as UTC+08:00.
const char *const kZones[] = {
    "UTC",
    // Africa
    "Africa/Abidjan", "Africa/Accra", "Africa/Addis_Ababa", "Africa/Algiers", "Africa/Asmara",
    "Africa/Bamako", "Africa/Bangui", "Africa/Banjul", "Africa/Bissau", "Africa/Blantyre",
    "Africa/Brazzaville", "Africa/Bujumbura", "Africa/Cairo", "Africa/Casablanca", "Africa/Ceuta",
    "Africa/Conakry", "Africa/Dakar", "Africa/Dar_es_Salaam", "Africa/Djibouti", "Africa/Douala",
    "Africa/El_Aaiun", "Africa/Freetown", "Africa/Gaborone", "Africa/Harare", "Africa/Johannesburg",
    "Africa/Juba", "Africa/Kampala", "Africa/Khartoum", "Africa/Kigali", "Africa/Kinshasa", "Africa/Lagos",
    "Africa/Libreville", "Africa/Lome", "Africa/Luanda", "Africa/Lubumbashi", "Africa/Lusaka",
    "Africa/Malabo", "Africa/Maputo", "Africa/Maseru", "Africa/Mbabane", "Africa/Mogadishu",
    "Africa/Monrovia", "Africa/Nairobi", "Africa/Ndjamena", "Africa/Niamey", "Africa/Nouakchott",
    "Africa/Ouagadougou", "Africa/Porto-Novo", "Africa/Sao_Tome", "Africa/Tripoli", "Africa/Tunis",
    "Africa/Windhoek",
    // America
    "America/Adak", "America/Anchorage", "America/Anguilla", "America/Antigua", "America/Araguaina",
    "America/Argentina/Buenos_Aires", "America/Argentina/Cordoba", "America/Argentina/Salta",
    "America/Argentina/Jujuy", "America/Argentina/Tucuman", "America/Argentina/Catamarca",
    "America/Argentina/La_Rioja", "America/Argentina/Rio_Gallegos", "America/Argentina/Ushuaia",
    "America/Aruba", "America/Asuncion", "America/Atikokan", "America/Bahia", "America/Bahia_Banderas",
    "America/Barbados", "America/Belem", "America/Belize", "America/Blanc-Sablon", "America/Boa_Vista",
    "America/Bogota", "America/Boise", "America/Cambridge_Bay", "America/Campo_Grande", "America/Cancun",
    "America/Caracas", "America/Cayenne", "America/Cayman", "America/Chicago", "America/Chihuahua",
    "America/Costa_Rica", "America/Creston", "America/Cuiaba", "America/Curacao", "America/Danmarkshavn",
    "America/Dawson", "America/Dawson_Creek", "America/Denver", "America/Detroit", "America/Dominica",
    "America/Edmonton", "America/Eirunepe", "America/El_Salvador", "America/Fort_Nelson", "America/Fortaleza",
    "America/Glace_Bay", "America/Godthab", "America/Goose_Bay", "America/Grand_Turk", "America/Grenada",
    "America/Guadeloupe", "America/Guatemala", "America/Guayaquil", "America/Guyana", "America/Halifax",
    "America/Havana", "America/Hermosillo", "America/Indiana/Indianapolis", "America/Indiana/Knox",
    "America/Indiana/Marengo", "America/Indiana/Petersburg", "America/Indiana/Tell_City",
    "America/Indiana/Vevay", "America/Indiana/Vincennes", "America/Indiana/Winamac", "America/Inuvik",
    "America/Iqaluit", "America/Jamaica", "America/Juneau", "America/Kentucky/Louisville",
    "America/Kentucky/Monticello", "America/Kralendijk", "America/La_Paz", "America/Lima",
    "America/Los_Angeles", "America/Lower_Princes", "America/Maceio", "America/Managua", "America/Manaus",
    "America/Marigot", "America/Martinique", "America/Matamoros", "America/Mazatlan", "America/Menominee",
    "America/Merida", "America/Metlakatla", "America/Mexico_City", "America/Miquelon", "America/Moncton",
    "America/Monterrey", "America/Montevideo", "America/Montreal", "America/Montserrat", "America/Nassau",
    "America/New_York", "America/Nipigon", "America/Nome", "America/Noronha", "America/North_Dakota/Beulah",
    "America/North_Dakota/Center", "America/North_Dakota/New_Salem", "America/Ojinaga", "America/Panama",
    "America/Pangnirtung", "America/Paramaribo", "America/Phoenix", "America/Port-au-Prince",
    "America/Port_of_Spain", "America/Porto_Velho", "America/Puerto_Rico", "America/Punta_Arenas",
    "America/Rainy_River", "America/Rankin_Inlet", "America/Recife", "America/Regina", "America/Resolute",
    "America/Rio_Branco", "America/Santarem", "America/Santiago", "America/Santo_Domingo",
    "America/Sao_Paulo", "America/Scoresbysund", "America/Sitka", "America/St_Barthelemy", "America/St_Johns",
    "America/St_Kitts", "America/St_Lucia", "America/St_Thomas", "America/St_Vincent",
    "America/Swift_Current", "America/Tegucigalpa", "America/Thule", "America/Thunder_Bay", "America/Tijuana",
    "America/Toronto", "America/Tortola", "America/Vancouver", "America/Whitehorse", "America/Winnipeg",
    "America/Yakutat", "America/Yellowknife",
    // Antarctica
    "Antarctica/Casey", "Antarctica/Davis", "Antarctica/DumontDUrville", "Antarctica/Mawson",
    "Antarctica/McMurdo", "Antarctica/Palmer", "Antarctica/Rothera", "Antarctica/South_Pole",
    "Antarctica/Syowa", "Antarctica/Troll", "Antarctica/Vostok",
    // Asia
    "Asia/Aden", "Asia/Almaty", "Asia/Amman", "Asia/Anadyr", "Asia/Aqtau", "Asia/Aqtobe", "Asia/Ashgabat",
    "Asia/Atyrau", "Asia/Baghdad", "Asia/Bahrain", "Asia/Baku", "Asia/Bangkok", "Asia/Barnaul", "Asia/Beirut",
    "Asia/Bishkek", "Asia/Brunei", "Asia/Chita", "Asia/Choibalsan", "Asia/Colombo", "Asia/Damascus",
    "Asia/Dhaka", "Asia/Dili", "Asia/Dubai", "Asia/Dushanbe", "Asia/Famagusta", "Asia/Gaza", "Asia/Hebron",
    "Asia/Ho_Chi_Minh", "Asia/Hong_Kong", "Asia/Hovd", "Asia/Irkutsk", "Asia/Jakarta", "Asia/Jayapura",
    "Asia/Jerusalem", "Asia/Kabul", "Asia/Kamchatka", "Asia/Karachi", "Asia/Kathmandu", "Asia/Khandyga",
    "Asia/Kolkata", "Asia/Krasnoyarsk", "Asia/Kuala_Lumpur", "Asia/Kuching", "Asia/Kuwait", "Asia/Macau",
    "Asia/Magadan", "Asia/Makassar", "Asia/Manila", "Asia/Muscat", "Asia/Nicosia", "Asia/Novokuznetsk",
    "Asia/Novosibirsk", "Asia/Omsk", "Asia/Oral", "Asia/Phnom_Penh", "Asia/Pontianak", "Asia/Pyongyang",
    "Asia/Qatar", "Asia/Qostanay", "Asia/Qyzylorda", "Asia/Riyadh", "Asia/Sakhalin", "Asia/Samarkand",
    "Asia/Seoul", "Asia/Shanghai", "Asia/Singapore", "Asia/Srednekolymsk", "Asia/Taipei", "Asia/Tashkent",
    "Asia/Tbilisi", "Asia/Tehran", "Asia/Thimphu", "Asia/Tokyo", "Asia/Tomsk", "Asia/Ulaanbaatar",
    "Asia/Urumqi", "Asia/Ust-Nera", "Asia/Vientiane", "Asia/Vladivostok", "Asia/Yakutsk", "Asia/Yangon",
    "Asia/Yekaterinburg", "Asia/Yerevan",
    // Europe
    "Europe/Amsterdam", "Europe/Andorra", "Europe/Astrakhan", "Europe/Athens", "Europe/Belgrade",
    "Europe/Berlin", "Europe/Bratislava", "Europe/Brussels", "Europe/Bucharest", "Europe/Budapest",
    "Europe/Busingen", "Europe/Chisinau", "Europe/Copenhagen", "Europe/Dublin", "Europe/Gibraltar",
    "Europe/Guernsey", "Europe/Helsinki", "Europe/Isle_of_Man", "Europe/Istanbul", "Europe/Jersey",
    "Europe/Kaliningrad", "Europe/Kiev", "Europe/Kirov", "Europe/Lisbon", "Europe/Ljubljana", "Europe/London",
    "Europe/Luxembourg", "Europe/Madrid", "Europe/Malta", "Europe/Mariehamn", "Europe/Minsk", "Europe/Monaco",
    "Europe/Moscow", "Europe/Oslo", "Europe/Paris", "Europe/Prague", "Europe/Riga", "Europe/Rome",
    "Europe/Samara", "Europe/San_Marino", "Europe/Sarajevo", "Europe/Saratov", "Europe/Simferopol",
    "Europe/Skopje", "Europe/Sofia", "Europe/Stockholm", "Europe/Tallinn", "Europe/Tirane",
    "Europe/Ulyanovsk", "Europe/Uzhgorod", "Europe/Vaduz", "Europe/Vatican", "Europe/Vienna",
    "Europe/Vilnius", "Europe/Volgograd", "Europe/Warsaw", "Europe/Zagreb", "Europe/Zaporozhye",
    "Europe/Zurich",
    // Pacific
    "Pacific/Auckland", "Pacific/Chatham", "Pacific/Easter", "Pacific/Fakaofo", "Pacific/Fiji",
    "Pacific/Funafuti", "Pacific/Galapagos", "Pacific/Gambier", "Pacific/Guadalcanal", "Pacific/Guam",
    "Pacific/Honolulu", "Pacific/Johnston", "Pacific/Kiritimati", "Pacific/Kosrae", "Pacific/Kwajalein",
    "Pacific/Majuro", "Pacific/Marquesas", "Pacific/Midway", "Pacific/Nauru", "Pacific/Niue",
    "Pacific/Norfolk", "Pacific/Noumea", "Pacific/Pago_Pago", "Pacific/Palau", "Pacific/Pitcairn",
    "Pacific/Port_Moresby", "Pacific/Rarotonga", "Pacific/Tahiti", "Pacific/Tarawa", "Pacific/Wake",
    "Pacific/Wallis",
};

// One row of the fallback table, matched on the whole name, upper and lower case told apart.
struct Exact {
    const char *name;
    // Negative west of UTC: 20700 is 5 h 45 min ahead, -18000 is 5 h behind. One figure serves the
    // whole year, so an offset taken from the table does not follow summer time.
    int seconds;
};
// Zones the system's data may lack get these; two of them (Etc/UTC, Australia/Sydney) serve
// names that come from the API host rather than from the list.
const Exact kExact[] = {
    {"UTC", 0},
    {"Etc/UTC", 0},
    {"Europe/London", 0},
    {"Europe/Dublin", 0},
    {"Europe/Paris", 3600},
    {"Europe/Berlin", 3600},
    {"Europe/Madrid", 3600},
    {"Europe/Rome", 3600},
    {"Europe/Amsterdam", 3600},
    {"Europe/Warsaw", 3600},
    {"Europe/Vienna", 3600},
    {"Europe/Prague", 3600},
    {"Europe/Brussels", 3600},
    {"Europe/Helsinki", 7200},
    {"Europe/Athens", 7200},
    {"Europe/Moscow", 10800},
    {"America/Los_Angeles", -28800},
    {"America/Denver", -25200},
    {"America/Chicago", -21600},
    {"America/New_York", -18000},
    {"America/Toronto", -18000},
    {"America/Vancouver", -28800},
    {"America/Anchorage", -32400},
    {"Pacific/Honolulu", -36000},
    {"America/Mexico_City", -21600},
    {"America/Sao_Paulo", -10800},
    {"America/Argentina/Buenos_Aires", -10800},
    {"America/Santiago", -14400},
    {"Asia/Dubai", 14400},
    {"Asia/Kolkata", 19800},
    {"Asia/Kathmandu", 20700},
    {"Asia/Dhaka", 21600},
    {"Asia/Yangon", 23400},
    {"Asia/Bangkok", 25200},
    {"Asia/Shanghai", 28800},
    {"Asia/Singapore", 28800},
    {"Asia/Tokyo", 32400},
    {"Asia/Seoul", 32400},
    {"Australia/Sydney", 36000},
    {"Pacific/Auckland", 43200},
    {"Pacific/Chatham", 45900},
    {"Africa/Cairo", 7200},
    {"Africa/Johannesburg", 7200},
    {"Africa/Nairobi", 10800},
    {"Africa/Lagos", 3600},
    {"Africa/Algiers", 3600},
};

// The guesses are whole multiples of this (-8 * kHour is -28800), so a guess cannot land on a half
// or quarter hour; zones that need one, such as Asia/Kolkata at 19800, depend on the system's data
// or on kExact.
constexpr int kHour = 3600;

// The system's offset for a name it knows; nothing otherwise.
std::optional<int> systemOffset(const QString &name, const QDateTime &at)
{
    const QByteArray id = name.toUtf8();
    // An empty result means that the next source should be asked, which is different from an
    // offset of 0. Names the system does not list leave here, before a zone is built from them.
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    const QTimeZone zone(id);
    if (!zone.isValid())
        return std::nullopt;
    // The offset in force at that moment, summer time included: Europe/Paris gives 3600 in January
    // and 7200 in July.
    return zone.offsetFromUtc(at);
}

// A known offset for the name: the system's, else the table's.
std::optional<int> knownOffset(const QString &name, const QDateTime &at)
{
    // The test asks whether there is an offset, not whether it differs from zero, so the system's
    // 0 for UTC is returned here and does not fall through to the table.
    if (const auto real = systemOffset(name, at))
        return real;
    return exactOffset(name);
}

} // namespace

// The list is built by the first call and shared by all later ones. The reference stays good until
// the program ends, so callers may hold it without copying.
const QStringList &zoneList()
{
    static const QStringList zones = [] {
        QStringList list;
        for (const char *zone : kZones)
            list << QLatin1String(zone);
        return list;
    }();
    return zones;
}

// Scans the table from the top and compares exactly: "Asia/Tokyo" gives 32400, while "asia/tokyo"
// gives nothing here. The moment plays no part, unlike in systemOffset.
std::optional<int> exactOffset(const QString &name)
{
    for (const Exact &e : kExact)
        if (name == QLatin1String(e.name))
            return e.seconds;
    return std::nullopt;
}

// Needs neither the system's data nor the table, and gives an answer for every name, which is why
// it can stand last in estimateOffsetForZone. The region prefix decides on its own, except for
// America, where words in the rest of the name choose the hour.
int heuristicOffset(const QString &name)
{
    // Both the prefixes and the words below are written in lower case, so the name has to be
    // lowered first or none of them would match "Europe/Oslo".
    const QString n = name.toLower();
    const auto startsWith = [&](const char *prefix) { return n.startsWith(QLatin1String(prefix)); };
    // True when at least one of the words occurs anywhere in the lowered name, so a city is found
    // behind a middle part too: "buenos_aires" matches "america/argentina/buenos_aires".
    const auto contains = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (n.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (startsWith("europe/"))
        return 1 * kHour;
    if (startsWith("africa/"))
        return 2 * kHour;
    if (startsWith("asia/"))
        return 8 * kHour;
    // zoneList offers no Australia names; this prefix is for names that reach the function from
    // elsewhere.
    if (startsWith("australia/") || startsWith("antarctica/"))
        return 10 * kHour;
    if (startsWith("pacific/"))
        return 12 * kHour;
    // Only America names go on from here, as their zones spread over too many hours for one
    // figure. Other regions, such as Atlantic, and names without a region, such as "UTC", leave
    // with 0.
    if (!startsWith("america/"))
        return 0;
    if (contains({"los_angeles", "vancouver", "anchorage"}))
        return -8 * kHour;
    if (contains({"denver", "edmonton"}))
        return -7 * kHour;
    if (contains({"chicago", "mexico_city", "regina"}))
        return -6 * kHour;
    if (contains({"new_york", "toronto", "montreal"}))
        return -5 * kHour;
    if (contains({"caracas", "santiago", "goose_bay"}))
        return -4 * kHour;
    if (contains({"buenos_aires", "sao_paulo"}))
        return -3 * kHour;
    // The fallback for America names without a listed word: America/Lima gets -18000.
    return -5 * kHour;
}

// Tries the most exact source first. A result does not tell which source it came from, so a guess
// looks the same to the caller as a real offset.
int estimateOffsetForZone(const QString &name, const QDateTime &at)
{
    if (name.isEmpty())
        return 0;
    if (const auto known = knownOffset(name, at))
        return *known;
    // "Europe/Any/Paris" reads as "Europe/Paris".
    const QStringList parts = name.split(u'/');
    // Only names of three parts or more are worth a second lookup: with two parts, joining the
    // first and the last would rebuild the name that has just failed. When the shortened name is
    // unknown as well, the guess below still works from the full name.
    if (parts.size() > 2) {
        if (const auto formed = knownOffset(parts.first() + u'/' + parts.last(), at))
            return *formed;
    }
    return heuristicOffset(name);
}

// Works on whole minutes, dropping leftover seconds: 19800 is 330 minutes, which gives 5 and 30,
// padded to "UTC+05:30".
QString formatOffset(int seconds)
{
    // The sign is taken off before dividing and written from `seconds` itself. Otherwise -34200
    // would put a minus on both the hours and the minutes, and -1800, whose hour part is 0, has to
    // keep its sign to read "UTC-00:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(seconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString displayTimezoneLabel(const QString &name, const QDateTime &at)
{
    // Without this, an empty name would come out as a bare " (UTC+00:00)", since its offset is 0.
    if (name.isEmpty())
        return {};
    return name + QStringLiteral(" (") + formatOffset(estimateOffsetForZone(name, at)) + u')';
}

// Looks for the text anywhere in the name, region included, so "asia" finds the whole Asia block.
// Underscores count as written: "new_york" finds America/New_York, "new york" finds nothing. Empty
// text is contained in every name and gives the full list.
QStringList search(const QString &text)
{
    const QString query = text.toLower();
    QStringList found;
    for (const QString &zone : zoneList())
        if (zone.toLower().contains(query))
            found << zone;
    return found;
}

} // namespace timezones
