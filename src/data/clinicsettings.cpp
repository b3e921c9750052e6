/*
 * Builds one ClinicSettings from the first quorvexsys row and the sevrsys row.
 * ClinicSettingsFromRow maps a row whatever the case of its column names; ReadClinicSettings
 * fetches both rows, then adds F_PER1 and BACKUP_DIR2 from sevrsys.
 */
#include "data/clinicsettings.h"

ClinicSettings ClinicSettingsFromRow(const QVariantMap& row)
{
    ClinicSettings s;
    if (row.isEmpty()) return s;
    QVariantMap upper;
    // Keys are upper-cased once so every lookup below uses upper-case names.
    for (auto it = row.cbegin(); it != row.cend(); ++it) upper.insert(it.key().toUpper(), it.value());
    auto v = [&upper](const QString& column) {
        const QVariant value = upper.value(column);
        // A null or missing column gives a null text, not the text of a null value.
        return value.isNull() ? QString() : value.toString();
    };
    auto t = [&v](const char* column) { return v(QString::fromLatin1(column)); };
    s.stored = true;
    s.officeNo = t("OF_NO");
    s.business = {t("OF_NAME"), t("OF_ADD1"), t("OF_ADD2"), t("OF_ADD4"), t("OF_ZIP"),
                  t("OF_TEL"),  t("OF_FAX"),  t("OF_EMAIL"), t("OF_TAXID")};
    for (int digit = 1; digit <= 9; ++digit) s.prefixes[digit] = v(QStringLiteral("PREFIX") + QString::number(digit));
    s.salesForm = t("LINE5");
    s.pricesIncludeVat = t("TYPE_VAT") == QLatin1String("1");
    // Trimmed, so " 0" also turns the balance off; a missing PACK reads as empty and keeps it on.
    s.stockCardShowsBalance = t("PACK").trimmed() != QLatin1String("0");
    // A missing or non-numeric margin reads as 0.
    s.printTop = upper.value(QStringLiteral("PRN_TOP")).toDouble();
    s.printLeft = upper.value(QStringLiteral("PRN_LEFT")).toDouble();
    return s;
}

DbResult<ClinicSettings> ReadClinicSettings(const Connection& c)
{
    // Every column: a file of an older version may lack the newest ones.
    const DbResult<std::optional<QVariantMap>> system = FetchRow(c, QStringLiteral("select * from sevrsys"));
    if (!system) return system.failure();
    // With several rows, the one with the lowest OF_NO is used.
    const DbResult<std::optional<QVariantMap>> row = FetchRow(c, QStringLiteral("select * from quorvexsys order by OF_NO"));
    if (!row) return row.failure();
    // No row gives an empty map, hence the defaults with stored false.
    ClinicSettings s = ClinicSettingsFromRow(row->value_or(QVariantMap()));
    const QVariantMap sys = system->value_or(QVariantMap());
    for (auto it = sys.cbegin(); it != sys.cend(); ++it) {
        if (it.key().compare(QLatin1String("F_PER1"), Qt::CaseInsensitive) == 0)
            s.vatRegistered = it.value().toString() == QLatin1String("1");
        else if (it.key().compare(QLatin1String("BACKUP_DIR2"), Qt::CaseInsensitive) == 0)
            s.secondBackupFolder = it.value().toString().trimmed();
    }
    return s;
}
