/*
 * Routes every message through one process-wide MessageService. messages() gives the installed
 * service, or a real one made on first use. The real service shows modal boxes with Thai button
 * captions, parented to the active modal widget or else the active window. The scripted service
 * installs itself when made and records each call as an Entry. It answers questions and input
 * boxes by taking the front of its answer queues.
 */
#include "platform/ui/messageservice.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// Not owned; null means the real service is used.
MessageService* installed = nullptr;

QWidget* parentWindow()
{
    // A modal widget is preferred so the box sits over an open dialog. With no active window the
    // box has no parent.
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}
} // namespace

QString DiscardEntryQuestion()
{
    return QStringLiteral("ข้อมูลที่กำลังเพิ่ม / แก้ไข ยังไม่ได้บันทึก ต้องการปิดหน้าจอนี้ ?");
}

MessageService& messages()
{
    // Made on the first call, it lasts until the program exits.
    static QtMessageService real;
    return installed ? *installed : real;
}

void setMessageService(MessageService* service) { installed = service; }

void QtMessageService::information(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Velinka"), text, QMessageBox::Ok, parentWindow());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("ตกลง"));
    box.exec();
}

void QtMessageService::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Velinka"), text, QMessageBox::Ok, parentWindow());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("ตกลง"));
    box.exec();
}

namespace {
// The preset becomes the default button, the one Enter picks. Any result other than Yes, closing
// the box included, counts as No.
bool ask(const QString& text, QMessageBox::StandardButton preset)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velinka"), text,
                    QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.setButtonText(QMessageBox::Yes, QStringLiteral("ใช่"));
    box.setButtonText(QMessageBox::No, QStringLiteral("ไม่ใช่"));
    box.setDefaultButton(preset);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

bool QtMessageService::question(const QString& text) { return ask(text, QMessageBox::No); }

bool QtMessageService::questionDefaultYes(const QString& text) { return ask(text, QMessageBox::Yes); }

QString QtMessageService::inputBox(const QString& title, const QString& prompt, const QString& preset)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(preset);
    dialog.setOkButtonText(QStringLiteral("ตกลง"));
    dialog.setCancelButtonText(QStringLiteral("ยกเลิก"));
    // A cancelled dialog gives the preset back, not an empty text.
    if (dialog.exec() != QDialog::Accepted) return preset;
    return dialog.textValue();
}

ScriptedMessageService::ScriptedMessageService() { setMessageService(this); }

ScriptedMessageService::~ScriptedMessageService()
{
    // The real service is restored only while this one is still installed, so a service installed
    // later stays in place.
    if (&messages() == this) setMessageService(nullptr);
}

void ScriptedMessageService::information(const QString& text) { entries.append({Entry::Information, text, {}}); }

void ScriptedMessageService::error(const QString& text) { entries.append({Entry::Error, text, {}}); }

bool ScriptedMessageService::question(const QString& text)
{
    entries.append({Entry::Question, text, {}});
    // Answers are used first in, first out; with none left the answer is No.
    return answers.isEmpty() ? false : answers.takeFirst();
}

bool ScriptedMessageService::questionDefaultYes(const QString& text)
{
    entries.append({Entry::Question, text, {}, true});
    return answers.isEmpty() ? false : answers.takeFirst();
}

QString ScriptedMessageService::inputBox(const QString& title, const QString& prompt, const QString& preset)
{
    entries.append({Entry::Input, prompt, title});
    if (inputs.isEmpty()) return preset;
    // A cancelInput() entry (nullopt) gives the preset, as a cancelled box would.
    return inputs.takeFirst().value_or(preset);
}

QStringList ScriptedMessageService::texts() const
{
    QStringList out;
    for (const Entry& e : entries) out << e.text;
    return out;
}

QStringList ScriptedMessageService::texts(Entry::Kind kind) const
{
    QStringList out;
    for (const Entry& e : entries)
        if (e.kind == kind) out << e.text;
    return out;
}
