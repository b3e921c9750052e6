/*
 * Holds the row data and the builders of report definitions. RowColumns maps upper-cased column
 * names to positions, and ReportRow keeps its values in those positions, sharing one RowColumns
 * among rows read together and copying it only when a single row gains a column of its own.
 * rowsFromQuery and rowsFromMaps fill such rows, and heldRows wraps a list in a feed whose every
 * call opens a new reader at the first row. The rest build definitions: paper presets,
 * ReportElement's fluent setters, BandInstance's edits by element name, ReportBand's element
 * factories and ReportDefinition::addGroup.
 */
#include "platform/print/reportdefinition.h"

#include "data/numbers.h"

#include <QSqlQuery>
#include <QSqlRecord>

RowColumns::RowColumns(const QStringList& names)
{
    for (const QString& name : names)
        add(name);
}

int RowColumns::indexOf(const QString& column) const
{
    // Upper-casing the lookup lets "cust_name" and "CUST_NAME" find the same position.
    return indexes_.value(column.toUpper(), -1);
}

int RowColumns::add(const QString& column)
{
    // Adding "Total" and then "TOTAL" returns 0 both times and keeps one entry; a new name takes
    // the next position, so names_ and indexes_ stay in step.
    const QString name = column.toUpper();
    const auto found = indexes_.constFind(name);
    if (found != indexes_.constEnd())
        return *found;
    names_.append(name);
    indexes_.insert(name, int(names_.size()) - 1);
    return int(names_.size()) - 1;
}

ReportRow::ReportRow(const QVariantMap& values)
{
    auto columns = std::make_shared<RowColumns>();
    values_.reserve(values.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        // add returns the position already held by a key seen in another case, otherwise the next
        // one, which equals values_.size(), so the append below keeps values in column order.
        const int i = columns->add(it.key());
        if (i < values_.size())
            values_[i] = it.value(); // keys differing only in case: the last wins
        else
            values_.append(it.value());
    }
    // The columns are filled while still writable and only then stored as shared and const.
    columns_ = std::move(columns);
}

ReportRow::ReportRow(std::shared_ptr<const RowColumns> columns, QVariantList values)
    : columns_(std::move(columns)), values_(std::move(values))
{
    // Without columns no value can ever be found, so the values are dropped; a short list is
    // padded with null values, so 3 columns with 2 values leave the third null and every column
    // position stays in range.
    if (!columns_)
        values_.clear();
    else if (values_.size() < columns_->count())
        values_.resize(columns_->count());
}

QVariant ReportRow::value(const QString& column) const
{
    const int i = columns_ ? columns_->indexOf(column) : -1;
    // An unknown column, or a row made by the default constructor, gives an invalid QVariant.
    return i < 0 ? QVariant() : values_.at(i);
}

bool ReportRow::contains(const QString& column) const
{
    return columns_ && columns_->indexOf(column) >= 0;
}

void ReportRow::setValue(const QString& column, const QVariant& value)
{
    int i = columns_ ? columns_->indexOf(column) : -1;
    // Other rows that shared the old RowColumns keep it unchanged; values_ is padded to the new
    // count so the new position is in range before the assignment below.
    if (i < 0) {
        // A column of this row alone: its own copy of the names.
        auto columns = columns_ ? std::make_shared<RowColumns>(*columns_) : std::make_shared<RowColumns>();
        i = columns->add(column);
        columns_ = std::move(columns);
        values_.resize(columns_->count());
    }
    values_[i] = value;
}

ReportRows rowsFromQuery(QSqlQuery& query)
{
    ReportRows rows;
    // An inactive or non-SELECT query gives no rows.
    if (!query.isActive() || !query.isSelect())
        return rows;
    const QSqlRecord header = query.record();
    QStringList names;
    for (int i = 0; i < header.count(); ++i)
        names.append(header.fieldName(i));
    // Made once from the header, so every row of this query shares the same RowColumns.
    const auto columns = std::make_shared<const RowColumns>(names);
    auto take = [&] {
        QVariantList values;
        values.reserve(header.count());
        for (int i = 0; i < header.count(); ++i)
            values.append(query.value(i));
        rows.append(ReportRow(columns, values));
    };
    // A scrollable query is rewound with first(), so all its rows are taken wherever it stood; a
    // forward-only query cannot go back and is read with next() from where it is.
    if (!query.isForwardOnly()) {
        if (query.first()) {
            do
                take();
            while (query.next());
        }
        return rows;
    }
    while (query.next())
        take();
    return rows;
}

namespace {

class HeldRowReader : public ReportRowReader {
public:
    explicit HeldRowReader(ReportRows rows) : rows_(std::move(rows)) {}
    bool next(ReportRow& row) override
    {
        // at_ moves one row per call; past the end it keeps returning false, and failure() stays
        // empty.
        if (at_ >= rows_.size())
            return false;
        row = rows_.at(at_++);
        return true;
    }

private:
    ReportRows rows_;
    qsizetype at_ = 0;
};

} // namespace

ReportRowFeed heldRows(const ReportRows& rows)
{
    // The lambda holds its own copy of the list, so the feed outlives the caller's rows, and each
    // call starts a reader at row 0, so every pass reads all rows again.
    return [rows] { return std::make_unique<HeldRowReader>(rows); };
}

ReportRows rowsFromMaps(const QList<QVariantMap>& maps)
{
    ReportRows rows;
    rows.reserve(maps.size());
    for (const QVariantMap& map : maps)
        rows.append(ReportRow(map));
    return rows;
}

ReportPaper ReportPaper::letter()
{
    return {QPageSize(QPageSize::Letter)};
}

ReportPaper ReportPaper::a4()
{
    return {QPageSize(QPageSize::A4)};
}

ReportPaper ReportPaper::halfLetter()
{
    // Letter width with half its height (279.4 / 2 = 139.7), as an exact custom size.
    return custom(215.9, 139.7);
}

ReportPaper ReportPaper::custom(double widthMm, double heightMm)
{
    return {QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch)};
}

ReportElement& ReportElement::font(const QString& family, double pointSize)
{
    textFont.family = family;
    textFont.pointSize = pointSize;
    return *this;
}

ReportElement& ReportElement::pattern(const QString& numberPattern)
{
    // A null or blank value prints nothing; a value that converts to a number goes through
    // FormatNumber with the pattern, and any other value prints as its trimmed text.
    formatter = [numberPattern](const QVariant& value) {
        if (value.isNull())
            return QString();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QString();
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? FormatNumber(number, numberPattern) : text;
    };
    return *this;
}

ReportElement& ReportElement::rightAt(double x)
{
    // moveRight keeps the width: a box 30 mm wide moved to 192.8 starts at 162.8.
    box.moveRight(x);
    return horizontal(Qt::AlignRight);
}

ReportElement& ReportElement::horizontal(Qt::Alignment h)
{
    // Only the horizontal bits change: AlignLeft | AlignTop followed by right() gives AlignRight |
    // AlignTop.
    alignment = (alignment & Qt::AlignVertical_Mask) | h;
    return *this;
}

ReportElement* BandInstance::element(const QString& name)
{
    // The first element with that name; hide, show and setText change every element sharing it.
    for (ReportElement& e : elements) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

void BandInstance::hide(const QString& name)
{
    for (ReportElement& e : elements) {
        if (e.name == name)
            e.visible = false;
    }
}

void BandInstance::show(const QString& name)
{
    for (ReportElement& e : elements) {
        if (e.name == name)
            e.visible = true;
    }
}

void BandInstance::setText(const QString& name, const QString& text)
{
    for (ReportElement& e : elements) {
        if (e.name == name) {
            // Turning the element into a label makes the text print in place of the field, sum or
            // other value it showed.
            e.kind = ReportElement::Kind::Label;
            e.text = text;
        }
    }
}

namespace {

ReportElement makeElement(ReportElement::Kind kind, double x, double y, double w, double h)
{
    ReportElement e;
    e.kind = kind;
    e.box = QRectF(x, y, w, h);
    return e;
}

} // namespace

ReportElement& ReportBand::add(ReportElement element)
{
    // Appending to a deque keeps references to earlier elements valid, so the returned reference
    // can be chained while more elements are added.
    elements.push_back(std::move(element));
    return elements.back();
}

ReportElement& ReportBand::label(double x, double y, const QString& text, double width)
{
    // Height 0 gives one line of text, and width 0 the text's own width.
    ReportElement e = makeElement(ReportElement::Kind::Label, x, y, width, 0);
    e.text = text;
    return add(std::move(e));
}

ReportElement& ReportBand::field(double x, double y, double width, const QString& column)
{
    ReportElement e = makeElement(ReportElement::Kind::Field, x, y, width, 0);
    e.column = column;
    // Named after its column, so BandInstance can find it by that name.
    e.name = column;
    return add(std::move(e));
}

ReportElement& ReportBand::sum(double x, double y, double width, const QString& column, SumScope scope)
{
    ReportElement e = makeElement(ReportElement::Kind::Sum, x, y, width, 0);
    e.column = column;
    e.scope = scope;
    return add(std::move(e));
}

ReportElement& ReportBand::special(double x, double y, double width, SpecialField what)
{
    ReportElement e = makeElement(ReportElement::Kind::Special, x, y, width, 0);
    e.special = what;
    return add(std::move(e));
}

ReportElement& ReportBand::hline(double x, double y, double length, double penWidth)
{
    // A horizontal line is a box of height 0 and a vertical one (vline) a box of width 0;
    // Kind::Line serves both.
    ReportElement e = makeElement(ReportElement::Kind::Line, x, y, length, 0);
    e.penWidth = penWidth;
    return add(std::move(e));
}

ReportElement& ReportBand::vline(double x, double y, double length, double penWidth)
{
    ReportElement e = makeElement(ReportElement::Kind::Line, x, y, 0, length);
    e.penWidth = penWidth;
    return add(std::move(e));
}

ReportElement& ReportBand::frame(double x, double y, double width, double height, double penWidth)
{
    ReportElement e = makeElement(ReportElement::Kind::Frame, x, y, width, height);
    e.penWidth = penWidth;
    return add(std::move(e));
}

ReportElement& ReportBand::picture(double x, double y, double width, double height, const QString& file)
{
    ReportElement e = makeElement(ReportElement::Kind::Picture, x, y, width, height);
    e.file = file;
    return add(std::move(e));
}

ReportElement& ReportBand::picture(double x, double y, double width, double height, const QImage& image)
{
    ReportElement e = makeElement(ReportElement::Kind::Picture, x, y, width, height);
    e.image = image;
    return add(std::move(e));
}

ReportElement& ReportBand::barcode(double x, double y, double width, double height, Symbology s,
                                   const QString& code)
{
    ReportElement e = makeElement(ReportElement::Kind::Barcode, x, y, width, height);
    e.symbology = s;
    e.text = code;
    return add(std::move(e));
}

ReportElement& ReportBand::barcodeField(double x, double y, double width, double height, Symbology s,
                                        const QString& column)
{
    ReportElement e = makeElement(ReportElement::Kind::Barcode, x, y, width, height);
    e.symbology = s;
    e.column = column;
    e.name = column;
    return add(std::move(e));
}

ReportGroup& ReportDefinition::addGroup(const QString& column)
{
    // The column is captured by value; rows without it all give an invalid QVariant and so share
    // one key.
    return addGroup(column, [column](const ReportRow& row) { return row.value(column); });
}

ReportGroup& ReportDefinition::addGroup(const QString& name, std::function<QVariant(const ReportRow&)> key)
{
    // groups is a deque, so references returned for earlier groups stay valid as more are added.
    groups.push_back(ReportGroup{name, std::move(key), ReportBand(BandKind::GroupHeader),
                                 ReportBand(BandKind::GroupFooter)});
    return groups.back();
}
