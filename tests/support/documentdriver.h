#pragma once
// Driving a document screen (a visit, a trade document, a product set)
// through its widgets, as its tests share it.

#include "platform/ui/messageservice.h"
#include "support/fixture.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// A document screen over a fresh data folder, made in the order its tests
// need: the folder and the scripted messages first; then, once the test has
// put in the folder what the screen reads as it opens and scripted what it
// asks, open() makes the screen and shows it. The screen goes first at the
// end. open() returns the whole, for the test to name its parts:
//   auto& [f, msgs, w] = opening.open();
template <typename Screen>
struct OpenDocumentScreen {
    DataFolderFixture folder;
    ScriptedMessageService messages;
    std::unique_ptr<Screen> screen;

    OpenDocumentScreen& open()
    {
        screen = std::make_unique<Screen>();
        screen->show();
        return *this;
    }
};

// The open line panel filled as a user does: the item code typed in the
// search and Enter, then the quantity, the price (when given) and the
// discount (when the panel has one) typed; the panel's save is not pressed.
void FillLinePanel(QWidget* screen, const QString& code, const QString& quantity, const QString& price = QString(),
                   const QString& discount = QStringLiteral("0"));

// The names among those of the buttons that are enabled, in their order,
// one blank between two.
QString EnabledCommands(const QWidget* screen, const QStringList& names);

// The texts of a column of a grid (a QTableView or QTableWidget).
QStringList GridColumn(const QWidget* screen, const char* grid, int column = 0);
