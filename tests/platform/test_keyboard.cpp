// Enter on the focused push button, in every kind of window, and the frame
// that shows which button has the focus.

#include "platform/ui/widgets.h"

#include <QApplication>
#include <QAbstractProxyModel>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A window holding a field, the button under test and a second button
// (in a dialog: the default button, which Enter must leave alone).
struct Window {
    std::unique_ptr<QWidget> top;
    QWidget* content = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QPushButton* other = nullptr;
};

Window makeWindow(const QString& kind)
{
    Window w;
    if (kind == QLatin1String("dialog")) {
        w.top = std::make_unique<QDialog>();
        w.content = w.top.get();
    } else if (kind == QLatin1String("child window")) {
        auto* area = new QMdiArea;
        w.top.reset(area);
        w.content = new QWidget;
        w.content->setAttribute(Qt::WA_DeleteOnClose);
        area->addSubWindow(w.content)->show();
    } else {
        w.top = std::make_unique<QWidget>();
        w.content = w.top.get();
    }
    auto* row = new QHBoxLayout(w.content);
    w.field = new QLineEdit(w.content);
    w.button = new QPushButton(QStringLiteral("บันทึก"), w.content);
    w.other = new QPushButton(QStringLiteral("ตกลง"), w.content);
    row->addWidget(w.field);
    row->addWidget(w.button);
    row->addWidget(w.other);
    if (auto* dialog = qobject_cast<QDialog*>(w.top.get())) {
        w.other->setDefault(true);
        // Enter reaching the dialog would press its default button and close it.
        QObject::connect(w.other, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    return w;
}

bool showActive(QWidget* top)
{
    top->resize(400, 120);
    top->show();
    top->activateWindow();
    return QTest::qWaitForWindowActive(top);
}

// How far a pixel is from a colour.
int distance(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) + qAbs(qGreen(a) - b.green()) + qAbs(qBlue(a) - b.blue());
}

// The pixels of a button's image on its left edge, half way down, that are the frame's blue.
int bluePixelsOnLeftEdge(QPushButton* b)
{
    const QImage image = b->grab().toImage();
    const QColor blue(0x15, 0x65, 0xc0);
    int count = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < qMin(4, image.width()); ++x)
        if (distance(image.pixel(x, y), blue) < 40) ++count;
    return count;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void enterClicksTheFocusedButtonOnce_data();
    void enterClicksTheFocusedButtonOnce();
    void enterKeepsItsUseElsewhere_data();
    void enterKeepsItsUseElsewhere();
    void enterInAWindowOpenedByAClick();
    void focusedButtonIsFramed();
    void fileDialogSpeaksThai_data();
    void fileDialogSpeaksThai();
};

void TestKeyboard::initTestCase()
{
    setUpButtonKeys(qApp);
    setUpButtonKeys(qApp); // a second call changes nothing: still one click
}

void TestKeyboard::enterClicksTheFocusedButtonOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("autoDefault"); // -1: as Qt sets it (on in a dialog)
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    for (const char* window : {"widget", "dialog", "child window"}) {
        for (int autoDefault : {-1, 0, 1}) {
            const QByteArray name = QByteArray(window) + (autoDefault < 0 ? "" : autoDefault ? ", auto-default" : ", not auto-default");
            QTest::newRow(name + ", Return") << window << autoDefault << true << int(Qt::Key_Return) << 1;
            QTest::newRow(name + ", Enter") << window << autoDefault << true << int(Qt::Key_Enter) << 1;
        }
        QTest::newRow(QByteArray(window) + ", disabled") << window << 0 << false << int(Qt::Key_Return) << 0;
    }
}

void TestKeyboard::enterClicksTheFocusedButtonOnce()
{
    QFETCH(QString, window);
    QFETCH(int, autoDefault);
    QFETCH(bool, enabled);
    QFETCH(int, key);
    QFETCH(int, clicks);
    Window w = makeWindow(window);
    if (autoDefault >= 0) w.button->setAutoDefault(autoDefault == 1);
    QVERIFY(showActive(w.top.get()));
    w.button->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w.button);
    w.button->setEnabled(enabled);
    QSignalSpy clicked(w.button, &QPushButton::clicked);
    QSignalSpy otherClicked(w.other, &QPushButton::clicked);

    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(w.button, Qt::Key(key), mods);
    QCOMPARE(clicked.count(), clicks);
    if (enabled) {
        QCOMPARE(otherClicked.count(), 0);
        QVERIFY(w.top->isVisible());
    }
    // A key with a modifier is no press of a button that Qt itself leaves alone.
    if (!w.button->autoDefault()) {
        QTest::keyClick(w.button, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(clicked.count(), clicks);
    }
}

// Enter keeps its own use where the focus is not on a button, or where the
// button has a use of its own for it.
void TestKeyboard::enterKeepsItsUseElsewhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("text area") << "text area";
    QTest::newRow("field moving on to the button") << "chain";
    QTest::newRow("button with its own Enter") << "own Enter";
}

void TestKeyboard::enterKeepsItsUseElsewhere()
{
    QFETCH(QString, focus);
    QWidget top;
    auto* row = new QHBoxLayout(&top);
    auto* text = new QPlainTextEdit(&top);
    auto* field = new QLineEdit(&top);
    QPushButton* button = makeButton(&top, "btnSave", QStringLiteral("บันทึก"));
    for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(field), static_cast<QWidget*>(button)})
        row->addWidget(w);
    chainEnter({field}, button);
    int ownEnter = 0;
    if (focus == QLatin1String("own Enter")) onEnter(button, [&ownEnter] { ++ownEnter; });
    QVERIFY(showActive(&top));
    QSignalSpy clicked(button, &QPushButton::clicked);

    if (focus == QLatin1String("text area")) {
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("a"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("b"));
        QCOMPARE(text->toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(QApplication::focusWidget(), text);
    } else if (focus == QLatin1String("chain")) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), button); // moved there, not pressed
        QCOMPARE(clicked.count(), 0);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        return;
    } else {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(ownEnter, 1);
    }
    QCOMPARE(clicked.count(), 0);
}

// A click that opens a modal window: Enter on a button there presses that
// button, once, and the first button was pressed once.
void TestKeyboard::enterInAWindowOpenedByAClick()
{
    QWidget top;
    auto* row = new QHBoxLayout(&top);
    QPushButton* open = makeButton(&top, "btnOpen", QStringLiteral("เปิด"));
    row->addWidget(open);
    int opened = 0;
    int closedByEnter = 0;
    connect(open, &QPushButton::clicked, &top, [&] {
        ++opened;
        QDialog dialog(&top);
        auto* layout = new QHBoxLayout(&dialog);
        QPushButton* close = makeButton(&dialog, "btnClose", QStringLiteral("ปิด"));
        layout->addWidget(close);
        connect(close, &QPushButton::clicked, &dialog, [&] {
            ++closedByEnter;
            dialog.reject();
        });
        QTimer::singleShot(0, close, [close] {
            close->setFocus();
            QTest::keyClick(close, Qt::Key_Return);
        });
        QTimer::singleShot(5000, &dialog, &QDialog::reject); // never hang the tests
        dialog.exec();
    });
    QVERIFY(showActive(&top));
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Return);
    QCOMPARE(opened, 1);
    QCOMPARE(closedByEnter, 1);
    // The keys that come after go on as before.
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Return);
    QCOMPARE(opened, 2);
    QCOMPARE(closedByEnter, 2);
}

void TestKeyboard::focusedButtonIsFramed()
{
    QWidget top;
    auto* row = new QHBoxLayout(&top);
    QPushButton* first = makeButton(&top, "btnFirst", QStringLiteral("บันทึก"));
    QPushButton* second = makeButton(&top, "btnSecond", QStringLiteral("ยกเลิก"));
    row->addWidget(first);
    row->addWidget(second);
    QVERIFY(showActive(&top));
    first->setFocus();
    QVERIFY(first->hasFocus());
    QVERIFY(bluePixelsOnLeftEdge(first) >= 2);
    QCOMPARE(bluePixelsOnLeftEdge(second), 0);
    second->setFocus();
    QCOMPARE(bluePixelsOnLeftEdge(first), 0);
    QVERIFY(bluePixelsOnLeftEdge(second) >= 2);
    // The caption stays readable: dark text on the light face.
    const QImage image = second->grab().toImage();
    int dark = 0;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    QVERIFY(dark > 10);
    QVERIFY(qGray(image.pixel(image.width() / 2, 3)) > 180); // the face between frame and text
}

void TestKeyboard::fileDialogSpeaksThai_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("accept");
    QTest::newRow("save") << true << "บันทึก";
    QTest::newRow("open") << false << "เปิด";
}

void TestKeyboard::fileDialogSpeaksThai()
{
    QFETCH(bool, save);
    QFETCH(QString, accept);
    const std::unique_ptr<QFileDialog> d(makeFileDialog(nullptr, QStringLiteral("เลือกแฟ้ม"), save));
    QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(d->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(d->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QCOMPARE(d->windowTitle(), QStringLiteral("เลือกแฟ้ม"));
    QCOMPARE(d->labelText(QFileDialog::Accept), accept);
    QCOMPARE(d->labelText(QFileDialog::Reject), QStringLiteral("ยกเลิก"));
    QCOMPARE(d->labelText(QFileDialog::FileName), QStringLiteral("ชื่อแฟ้ม"));
    QCOMPARE(d->labelText(QFileDialog::FileType), QStringLiteral("ชนิดแฟ้ม"));
    QCOMPARE(d->labelText(QFileDialog::LookIn), QStringLiteral("ที่โฟลเดอร์"));
    // What the dialog shows: its buttons, its labels, its column titles and tool tips.
    QStringList shown;
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->isVisibleTo(d.get())) shown << b->text();
    QVERIFY2(shown.contains(accept) && shown.contains(QStringLiteral("ยกเลิก")), qPrintable(shown.join(u',')));
    const QAbstractProxyModel* files = d->proxyModel();
    QVERIFY(files);
    QCOMPARE(files->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ชื่อ"));
    QCOMPARE(files->headerData(3, Qt::Horizontal).toString(), QStringLiteral("วันที่แก้ไข"));
    // A file and a folder as the list shows them: the kind in Thai, the date in the Buddhist era.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("เก่า")));
    QFile file(dir.filePath(QStringLiteral("ผล.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5)), QFileDevice::FileModificationTime));
    file.close();
    d->setDirectory(dir.path());
    auto* source = qobject_cast<QFileSystemModel*>(files->sourceModel());
    QVERIFY(source);
    const auto listed = [&](const QString& name, int column) {
        const QModelIndex i = source->index(dir.filePath(name), column);
        return files->mapFromSource(i).data().toString();
    };
    QTRY_COMPARE(listed(QStringLiteral("ผล.pdf"), 2), QStringLiteral("แฟ้ม PDF"));
    QCOMPARE(listed(QStringLiteral("ผล.pdf"), 3), QStringLiteral("07/03/2567 09:05"));
    QTRY_COMPARE(listed(QStringLiteral("เก่า"), 2), QStringLiteral("โฟลเดอร์"));
    for (auto* b : d->findChildren<QToolButton*>()) {
        if (b->toolTip().isEmpty()) continue;
        QVERIFY2(b->toolTip().front().script() == QChar::Script_Thai, qPrintable(b->toolTip()));
    }
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
