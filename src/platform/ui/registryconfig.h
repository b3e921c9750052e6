#pragma once
// What a registry window is made of: its table and key, its fields, its list
// and statements, its checks and messages. One RegistryScreen shows any of
// them; each registry is a RegistryConfig plus, where it needs them, a few
// small hooks.
//
// Statements are SQL texts with named parameters. The screen binds each
// parameter it finds in a text by its name, ignoring letter case:
//   :pid          the AUTO key (of the row being edited, or of the current row on delete)
//   :po<key>      the key the row had when Edit was pressed (a code that may change)
//   :p<column>    the field of that column (on delete: the current row's value)
// Every parameter of the duplicate check is the key field's text as typed.
// A parameter that none of these gives refuses the statement (it is never
// bound as nothing); RegistryScreen::configurationFaults() finds such
// parameters. A hidden field writes back what the row holds unless the
// window changed it. An update or delete that changes no row fails.
//
// The list is read a page at a time by key (KeysetModel): a hundred
// thousand patients open as fast as ten drug types. Each page's statement is
// read to its end at once, so no read lock is left with other workstations
// while the user works. Searches are statements over the table too, each an
// index range where the column has an index.

#include "data/connection.h"
#include "platform/ui/gridlayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

#include <functional>

class QWidget;
class RegistryScreen;

struct RegistryField {
    enum class Kind {
        Line,   // a line edit; the value is its text as typed
        Number, // a line edit whose text is saved as a floating-point number
        Combo,  // a drop-down list of `items`
        Custom, // a widget of the registry's own (create / get / set)
    };

    QString column{}; // upper case, as declared; the widget is named "ed_" + column
    QString label{};
    Kind kind = Kind::Line;
    int maxLength = 0; // 0: the declared width of the column
    QString hint{};    // a note beside the field, such as "( 1 หลัก )"
    QString toolTip{};
    bool noteBelow = false; // a read-only label under the field (objectName "note_" + column) for a hook to fill
    bool hidden = false; // not shown and not editable, still read and written

    QStringList items{};    // Combo: the entries
    bool editable = false;  // Combo: a text off the list can be typed
    QString notListedText{}; // Combo: Save refuses a text that is not exactly one of `items`

    QString addValue{};       // what Add puts in (empty by default)
    bool keptOnAdd = false;   // Add leaves the value shown
    bool keptOnCancel = false; // Cancel leaves the text (lists whose fields stay empty while browsing)

    std::function<QWidget*(QWidget* parent)> create{};
    std::function<QVariant(QWidget*)> get{};
    std::function<void(QWidget*, const QVariant&)> set{};
};

struct RegistryColumn {
    QString column{}; // of the list query
    QString title{};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // How the grid sizes it (gridlayout.h): the name takes the spare width
    // (Stretch), a price is shown whole (Money), a 0 / 1 stays narrow (Flag).
    ColumnFit fit = ColumnFit::Content;
};

struct RegistrySort {
    QString title{};   // the entry of the choice
    QString lead{};    // the list's leading order column, e.g. "Sickness"
};

struct RegistrySearch {
    enum class Match {
        WholeIgnoringCase, // the row whose value equals the text, letter case aside
        Prefix,            // the first row whose value begins with the text (case counts)
        NamePrefix,        // as Prefix; a person's name is also found typed without its title
    };
    QString title{}; // the entry of the choice, e.g. "ชื่อ"
    QString label{}; // the label of the search text for this entry
    QString column{};
    Match match = Match::Prefix;
};

// Where the cursor goes after a command.
enum class RegistryRow {
    First,
    Last,
    Remembered, // the position remembered when Add or Edit was pressed
    Key,        // the row of the remembered key (the new key after an add), ignoring case
    Unchanged,  // where it is (after a re-read: the first row)
};

struct RegistryConfig {
    QString objectName{}; // the window's class name
    QString title{};
    QString table{};
    QString key = QStringLiteral("AUTO"); // AUTO, or the column of a code field

    QList<RegistryField> fields{};
    QList<RegistryColumn> columns{}; // grid columns; empty: every column of the list
    bool rowSelection = false;
    bool listGrid = true;      // false: the list is seen in the search panel only
    bool placeTopLeft = false; // the window moves to the top left of the frame when it first shows

    // The list: these columns of the table, ordered by a leading column (this
    // one, or the sort choice's) and then by listKey, unique (empty: the key).
    QString listColumns = QStringLiteral("*");
    QString listLead{};
    QString listKey{};
    int listPageRows = 200;
    QString sortLabel{};
    QList<RegistrySort> sorts{};
    int sortPreset = 0;
    QString insertSql{};
    QString updateSql{};
    QString deleteSql{};

    bool showRow = false; // the fields show the current row while browsing; otherwise they stay empty
    // Each row whose fields are shown is a look at a person's record, kept
    // in the audit trail (the patient registry; the key is the patient's number).
    bool recordsLooks = false;
    bool keepFieldsAfterEdit = false; // a saved edit leaves its text in the fields
    // Enter in each entry moves the focus to the entry after it; the last entry
    // of a list is only a target. Entries are field columns or widget names
    // ("btnSave"). Enter in a field of no list does nothing.
    QList<QStringList> enterChains{};

    QString requiredColumn{}; // Save refuses an empty field of this column
    QString requiredText = QStringLiteral("ยังไม่มีข้อมูล...");
    // A failed statement or number. Empty: a refused entry (a field that is
    // no number, a rule of the table) stops quietly; a lock, a row deleted
    // meanwhile or a file that cannot be read tell the platform's message.
    QString saveFailedText = SaveFailedText();
    QString cancelText{};                      // shown by Cancel; empty: no message

    RegistryRow atOpen = RegistryRow::First;
    RegistryRow afterAdd = RegistryRow::Last;
    RegistryRow afterEdit = RegistryRow::Remembered;
    RegistryRow afterDelete = RegistryRow::Last;
    RegistryRow afterCancel = RegistryRow::Unchanged;

    // Leaving the key field while adding runs this query; a row found shows
    // duplicateText, returns the focus and disables Save until a free key is
    // left. A query that fails is told and keeps Save disabled likewise.
    QString duplicateSql{};
    QString duplicateText{};
    // When set, leaving the key field while editing with a key that differs
    // from the one at Edit runs the same query and shows this text (Save stays).
    QString duplicateEditText{};

    // The search panel, opened by "?" beside the field of `searchBeside`.
    QList<RegistrySearch> search{};
    int searchPreset = 0;
    QList<RegistryColumn> searchColumns{};
    QString searchBeside{};
    int searchMaxLength = 0;
    bool searchClickCloses = false; // a click on a row also closes the panel
    bool searchAsTyped = false;     // every change of the text moves the list

    // Hooks.
    std::function<void(RegistryScreen&)> setup{};      // at the end of construction
    std::function<void(RegistryScreen&)> onFirstShow{}; // the list has been read for the first time
    std::function<void(RegistryScreen&)> onRowShown{}; // the current row changed while browsing
    std::function<void(RegistryScreen&)> onAdd{};      // Add has emptied the fields and put the defaults in
    std::function<bool(RegistryScreen&)> check{};      // the registry's own save checks; false stays
    std::function<void(RegistryScreen&)> onSaved{};    // after a successful save and the re-read
    // An edit saved the row under another key (before the re-read).
    std::function<void(RegistryScreen&, const QVariant& former, const QVariant& now)> onKeyChanged{};
};
