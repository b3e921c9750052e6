// The one rule that gives every command of a document screen its state,
// and the controller that holds the states and the windows working on the
// current document.

#include "platform/ui/documentstate.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The commands enabled in a situation, by name, in a fixed order.
QString enabled(const DocumentSituation& s)
{
    // The table fixes both the names and the order, so one string per situation checks the whole
    // set of enabled commands at once; a command left out of this table is never checked.
    const std::pair<DocCommand, const char*> all[] = {
        {DocCommand::Navigate, "navigate"}, {DocCommand::Search, "search"},     {DocCommand::Add, "add"},
        {DocCommand::Edit, "edit"},         {DocCommand::Delete, "delete"},     {DocCommand::Save, "save"},
        {DocCommand::Cancel, "cancel"},     {DocCommand::HeaderTools, "tools"}, {DocCommand::Close, "close"},
        {DocCommand::DocumentTool, "doc"},  {DocCommand::LineAdd, "lineAdd"},   {DocCommand::LineChange, "lineChange"},
        {DocCommand::LineSave, "lineSave"}, {DocCommand::LineCancel, "lineCancel"}, {DocCommand::LinesGrid, "grid"}};
    QStringList on;
    for (const auto& [command, name] : all)
        if (CommandStateOf(command, s).enabled) on << QString::fromLatin1(name);
    // Names are joined by single spaces, so a situation with nothing enabled, such as deleting,
    // gives an empty string.
    return on.join(QLatin1Char(' '));
}

} // namespace

class TestDocumentState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsOfEachState_data();
    void commandsOfEachState();
    void deleteIsHiddenForUsersWhoMayNotChange();
    void aHolderLocksTheDocumentUntilItGoes();
    void lineSessionKeepsItsDocument();
};

// Each row gives the header state, the line state, whether there is a document, whether something
// holds it, and the commands expected to be enabled. The states go in as ints because the columns
// are typed int.
void TestDocumentState::commandsOfEachState_data()
{
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("hasDocument");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("on");
    const int B = int(HeaderState::Browse), A = int(HeaderState::Adding), E = int(HeaderState::Editing),
              D = int(HeaderState::Deleting);
    const int LB = int(LineState::Browse), LA = int(LineState::Adding), LC = int(LineState::Changing);
    QTest::newRow("browse, a document") << B << LB << true << false
                                        << "navigate search add edit delete close doc lineAdd lineChange grid";
    QTest::newRow("browse, none") << B << LB << false << false << "navigate search add close";
    QTest::newRow("adding") << A << LB << false << false << "save cancel tools";
    QTest::newRow("editing") << E << LB << true << false << "save cancel tools";
    QTest::newRow("deleting") << D << LB << true << false << "";
    QTest::newRow("adding a line") << B << LA << true << false << "lineSave lineCancel";
    QTest::newRow("changing a line") << B << LC << true << false << "lineSave lineCancel";
    // A window or page works on the document: nothing may change which
    // document is shown, the grid still answers clicks (the label panel).
    QTest::newRow("held") << B << LB << true << true << "grid";
    // While the document is held, an open line session still keeps its save and cancel commands,
    // but the grid is no longer enabled.
    QTest::newRow("held with a line") << B << LA << true << true << "lineSave lineCancel";
}

void TestDocumentState::commandsOfEachState()
{
    QFETCH(int, header);
    QFETCH(int, line);
    QFETCH(bool, hasDocument);
    QFETCH(bool, held);
    QFETCH(QString, on);
    // Fields this test does not set keep their DocumentSituation defaults, which the other test
    // relies on too.
    DocumentSituation s;
    s.header = HeaderState(header);
    s.line = LineState(line);
    s.hasDocument = hasDocument;
    s.held = held;
    QCOMPARE(enabled(s), on);
}

void TestDocumentState::deleteIsHiddenForUsersWhoMayNotChange()
{
    DocumentSituation s;
    s.hasDocument = true;
    // Without the right to change, both edit and delete leave the enabled list, but only delete is
    // hidden; edit stays visible and disabled.
    s.mayChange = false;
    QCOMPARE(enabled(s), QStringLiteral("navigate search add close doc lineAdd lineChange grid"));
    QVERIFY(!CommandStateOf(DocCommand::Delete, s).visible);
    QVERIFY(CommandStateOf(DocCommand::Edit, s).visible);
    // Screens that need a selected line and a chosen item say so.
    s.mayChange = true;
    // Each flag is cleared on its own, so each check shows the one command that flag turns off. A
    // missing item blocks LineSave, while LineCancel stays available.
    s.lineSelected = false;
    QVERIFY(!CommandStateOf(DocCommand::LineChange, s).enabled);
    s.line = LineState::Adding;
    s.lineItemChosen = false;
    QVERIFY(!CommandStateOf(DocCommand::LineSave, s).enabled);
    QVERIFY(CommandStateOf(DocCommand::LineCancel, s).enabled);
}

void TestDocumentState::aHolderLocksTheDocumentUntilItGoes()
{
    // The controller pushes each state change to the buttons bound to it, so the test reads the
    // state from the buttons themselves.
    DocumentController doc;
    QPushButton next;
    QPushButton grid;
    doc.bind(DocCommand::Navigate, &next);
    doc.bind(DocCommand::LinesGrid, &grid);
    doc.setHasDocument(true);
    QVERIFY(next.isEnabled());
    // The holders have no parent and are deleted by hand. Deleting one counts as releasing it.
    auto* window = new QObject;
    auto* page = new QObject;
    doc.hold(window);
    doc.hold(page);
    // A second hold by the same object adds nothing, so one release of page is enough to free it.
    doc.hold(page); // twice is once
    QVERIFY(!next.isEnabled());
    QVERIFY(grid.isEnabled());
    doc.release(page);
    // The window still holds the document, so navigation stays off.
    QVERIFY(!next.isEnabled());
    delete window; // a window that closes releases the document
    QVERIFY(next.isEnabled());
    QVERIFY(doc.isBrowsing());
    // The page was already released, so deleting it only frees the object.
    delete page;
}

void TestDocumentState::lineSessionKeepsItsDocument()
{
    DocumentController doc;
    doc.setHasDocument(true);
    doc.beginLine(LineState::Changing, QStringLiteral("SV011000001"), 7, {{QStringLiteral("QTY"), 2}});
    // StateWord maps the changing line state to "edit", the browsing line state to "normal" and
    // the deleting header state to "Delete".
    QCOMPARE(StateWord(doc.line()), QStringLiteral("edit"));
    QCOMPARE(doc.lineSession().document, QStringLiteral("SV011000001"));
    QCOMPARE(doc.lineSession().lineKey.toInt(), 7);
    // An open line session blocks navigation, so the shown document cannot change under it.
    QVERIFY(!doc.allows(DocCommand::Navigate));
    doc.endLine();
    QCOMPARE(doc.lineSession().document, QString());
    QCOMPARE(StateWord(doc.line()), QStringLiteral("normal"));
    QCOMPARE(StateWord(HeaderState::Deleting), QStringLiteral("Delete"));
}

// The Q_OBJECT class is declared in this .cpp file, so the generated moc file must be included
// here.
QTEST_MAIN(TestDocumentState)
#include "test_documentstate.moc"
