#include "data/audit.h"

#include "data/connection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

QString& auditUser()
{
    static QString user;
    return user;
}

} // namespace

QString AuditKindLabel(const QString& kind)
{
    static const QHash<QString, QString> labels = {
        {QString::fromLatin1(AuditKinds::Insert), QStringLiteral("เพิ่ม")},
        {QString::fromLatin1(AuditKinds::Update), QStringLiteral("แก้ไข")},
        {QString::fromLatin1(AuditKinds::Delete), QStringLiteral("ลบ")},
        {QString::fromLatin1(AuditKinds::Open), QStringLiteral("เปิดดู")},
        {QString::fromLatin1(AuditKinds::Print), QStringLiteral("พิมพ์")},
        {QString::fromLatin1(AuditKinds::Export), QStringLiteral("ส่งออก")},
        {QString::fromLatin1(AuditKinds::LoginFailed), QStringLiteral("เข้าระบบไม่สำเร็จ")},
    };
    return labels.value(kind, kind);
}

void SetAuditUser(const QString& user) { auditUser() = user.trimmed(); }

QString AuditUser() { return auditUser(); }

QString AuditComputer()
{
    static const QString name = QSysInfo::machineHostName().left(64);
    return name;
}

QStringList AuditedTables()
{
    return {QStringLiteral("customer"),   QStringLiteral("supply"),     QStringLiteral("maker"),
            QStringLiteral("sale"),       QStringLiteral("market"),     QStringLiteral("product"),
            QStringLiteral("suit"),       QStringLiteral("suit1"),      QStringLiteral("service"),
            QStringLiteral("service1"),   QStringLiteral("lap"),        QStringLiteral("quo_serv"),
            QStringLiteral("quo_serv1"),  QStringLiteral("invoice"),    QStringLiteral("invoice1"),
            QStringLiteral("order0"),     QStringLiteral("order1"),     QStringLiteral("tmpord"),
            QStringLiteral("tmpord1"),    QStringLiteral("quotation"),  QStringLiteral("quotation1"),
            QStringLiteral("quorvexsys"), QStringLiteral("sevrsys"),    QStringLiteral("scale"),
            QStringLiteral("bill_pay"),   QStringLiteral("payment_qr")};
}

DbStatus RecordEvent(const Connection& c, const AuditEvent& e)
{
    const QString sql = QStringLiteral(
        "insert into audit_trail (AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES)"
        " values (:pat, :puser, :pcomputer, :pkind, :ptbl, :pkey, :pcustomer, null, :pnew)");
    const QString detail = e.detail.isEmpty() ? QString()
                                              : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(e.detail))
                                                                      .toJson(QJsonDocument::Compact));
    auto insert = [&] {
        return Execute(c, sql,
                       {{"pat", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {"puser", AuditUser()},
                        {"pcomputer", AuditComputer()},
                        {"pkind", e.kind},
                        {"ptbl", e.table},
                        {"pkey", e.key.left(40)},
                        {"pcustomer", e.customer.isEmpty() ? QVariant() : QVariant(e.customer)},
                        {"pnew", detail.isEmpty() ? QVariant() : QVariant(detail)}});
    };
    if (c.inWriteTransaction()) {
        const DbResult<int> done = insert();
        if (!done) return done.failure();
        return Succeeded();
    }
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    const DbResult<int> done = insert();
    if (!done) return done.failure();
    return tx.commitStatus();
}
