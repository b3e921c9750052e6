#pragma once
// The registry window: a read-only grid over the list query, the commands
// add, edit, delete, refresh, cancel, save and close, a record navigator and
// edit fields that are not bound to the grid. The mode is "normal" (browse),
// "add" or "edit"; it decides what is enabled and what Save does. Every
// registry is the same window with its own RegistryConfig.

#include "data/connection.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/registryconfig.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQuery;
class QTableView;

class RegistryScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegistryScreen(RegistryConfig config, QWidget* parent = nullptr);
    ~RegistryScreen() override;

    const RegistryConfig& config() const { return config_; }
    const Connection& connection() const { return db_; }
    QString mode() const { return mode_; }

    // The list. Row numbers count from 0; -1 is no row.
    QTableView* grid() const { return grid_; }
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    QSqlRecord currentRecord() const;
    QVariant rowValue(const QString& column) const; // of the current row
    QVariant listValue(int row, const QString& column) const;
    // The list read around the row whose key column equals key (letter case
    // aside when no row has it as given); the row, or -1 when there is none.
    int rowOfKey(const QVariant& key);
    // Whether the last read of the list succeeded. A read that fails leaves
    // the list as it was (empty before the first read that succeeds).
    bool listRead() const { return listRead_; }

    // The edit fields, by column.
    QWidget* field(const QString& column) const;
    QVariant value(const QString& column) const;
    void setValue(const QString& column, const QVariant& value);
    QWidget* fieldsArea() const { return fieldsArea_; }
    // A widget of the registry's own to the right of the fields.
    void addBesideFields(QWidget* w);

    // Further pages of the window (pictures, a zoom). An open page takes the
    // place of the fields and disables every command until it is closed;
    // the search panel is such a page.
    void addPage(QWidget* page);
    void openPage(QWidget* page);
    void closePage();
    QWidget* openedPage() const { return openPage_; }
    // The row beside a shown field (its hint, the "?" button), where a
    // registry may put widgets of its own; nullptr for a hidden field.
    QHBoxLayout* besideField(const QString& column) const;

    // A further command button. It is enabled while browsing, or, with
    // whileEditing, while adding or editing.
    QPushButton* addButton(const char* objectName, const QString& caption, bool whileEditing = false);
    // A widget of the registry's own enabled as the commands are: while
    // browsing, or, with whileEditing, while adding or editing.
    void enableWith(QWidget* w, bool whileEditing);

    // The commands the buttons run.
    void add();
    void edit();
    bool save();
    void cancel();
    void remove();
    void refresh();
    void openSearch();

    // Where the configuration does not agree with its fields, its table's
    // declared columns, the list's columns or the window's widgets: a
    // statement parameter that nothing gives, a field or column of no
    // column, a key that is no field. One text per fault; empty when all
    // agree. The list's columns are known once it has been read.
    QStringList configurationFaults() const;

    // Asked before the window closes (its close box, Escape, the frame
    // closing its child windows) while an entry is added or edited.
    static QString closeWhileEnteringText();

protected:
    void showEvent(QShowEvent* e) override;
    // While adding or editing, closing asks first: No keeps the window and
    // the typing as they are.
    void closeEvent(QCloseEvent* e) override;
    // Escape while adding or editing closes the window, asking as above.
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct FieldWidgets {
        const RegistryField* def;
        QWidget* widget;
        QLabel* label;
        QHBoxLayout* beside = nullptr;
    };

    void buildFields(QWidget* area);
    void buildSearchPanel(QWidget* panel);
    void applyState();
    void setFieldsReadOnly(bool readOnly);
    void emptyField(const FieldWidgets& f);
    void showCurrentRow();
    void currentRowChanged();
    KeysetQuery listQuery() const;
    bool reread();
    void moveTo(RegistryRow where, const QVariant& key = {});
    void step(int by); // to the row before (-1) or after (1), reading a page when it is not at hand
    // Runs an insert (insertId given: it takes the new AUTO key), an update
    // or a delete with its parameters bound; an update or delete that
    // changes no row fails as Missing. *unbound tells that it failed before
    // it ran: a parameter had no value.
    DbStatus write(const QString& sql, bool fromRow, QVariant* insertId, bool* unbound);
    std::optional<DbFailure> bindAll(QSqlQuery& q, const QString& sql, bool fromRow) const;
    QVariant parameter(const QString& name, bool fromRow, QString* missing) const;
    // The first column of the first row of a read whose every parameter is text.
    DbResult<std::optional<QVariant>> readFirst(const QString& sql, const QString& text) const;
    void tellSaveFailed(const DbFailure& f, bool unbound);
    void checkDuplicate();
    void focusField(const QString& column);
    void focusFirstField();
    void chooseSearch(int index);
    void locate(const QString& text);
    void searchClicked(int row);
    void closeSearch();

    const RegistryConfig config_; // fields_ point into its field list
    QString lookedAt_; // the row whose look was last recorded
    Connection db_;
    QString mode_ = QStringLiteral("normal");
    bool activated_ = false;
    bool saveBlocked_ = false; // a duplicate key was left while adding, or its check could not read
    QWidget* openPage_ = nullptr;
    bool moving_ = false;
    bool listRead_ = false;
    KeysetModel::Place rememberedPlace_;
    QVariant rememberedKey_;
    QSqlRecord editedRow_; // the row as it was when Edit was pressed
    int sortIndex_ = 0;

    KeysetModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QWidget* fieldsArea_ = nullptr;
    class FittingScrollArea* fieldsScroll_ = nullptr;
    class QGridLayout* fieldsGrid_ = nullptr;
    class QVBoxLayout* pages_ = nullptr;
    QList<FieldWidgets> fields_;
    QHash<QString, int> fieldIndex_; // upper-case column -> fields_
    QWidget* keyField_ = nullptr;

    QList<QPushButton*> browseButtons_;  // enabled while browsing
    QList<QPushButton*> editingButtons_; // enabled while adding or editing
    QList<QWidget*> browseWidgets_;
    QList<QWidget*> editingWidgets_;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QGroupBox* sortBox_ = nullptr;

    QPushButton* searchButton_ = nullptr;
    QWidget* searchPanel_ = nullptr;
    QButtonGroup* searchBy_ = nullptr;
    QLabel* searchLabel_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QTableView* searchGrid_ = nullptr;
};
