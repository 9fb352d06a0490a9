/*
 * Shows a record set as a table that can be sorted, filtered and grouped, with a footer of counts
 * and summaries. Rows pass from the set's model through a filter and sort proxy and, when grouping
 * or details are on, through a grouping model to the view; toSource and toView translate indexes
 * along that path. The current rows of set and view follow each other through followView and
 * followSet, with m_syncing stopping the echo. Sorting, filtering and reporting first have a
 * partly read set load its remaining rows. Layouts are kept in the settings store, one key per
 * grid.
 */
#include "forms/DataGrid.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/SharedStyles.h"

#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// storeLayout writes and restoreLayout reads under these names. Renaming one makes layouts already
// stored lose that part, and without the column entry the whole layout is ignored.
const QString valColumns = QStringLiteral("Spalten");
const QString valSortField = QStringLiteral("Sortierung");
const QString valSortDescending = QStringLiteral("SortierungAbsteigend");
const QString valGrouping = QStringLiteral("Gruppierung");
const QString valFilter = QStringLiteral("Filter");
const QString valSummaries = QStringLiteral("Summen");
} // namespace

namespace {
// The rows' heads: the plus or minus of a row with details, no row numbers (the record set's
// numbers of the rows mean nothing to a person, and sorted they are out of order).
class RowHeads : public QHeaderView {
public:
    RowHeads() : QHeaderView(Qt::Vertical)
    {
        // As the table's own row heads: a click on one chooses its row (or opens its details).
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    // The base class fills in the header text first; blanking it afterwards changes what is
    // painted and leaves the model's header data alone.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (option->text != QLatin1String("+") && option->text != QLatin1String("-"))
            option->text.clear();
    }
};

// The fields whose width came from a stored layout, kept on the view: those widths are the
// person's and stay as they are.
const char* const propStoredWidths = "nuvikStoredWidths";

// Every head readable in full, with room for the sort mark, once the set is open and the heads
// carry their captions.
void fitHeads(QTableView* view, const RecordTableModel* model, bool captionsKnown)
{
    if (!captionsKnown)
        return;
    QHeaderView* h = view->horizontalHeader();
    const QStringList stored = view->property(propStoredWidths).toStringList();
    // This only widens: a head 80 wide with a hint of 95 goes to 95, one at 120 stays at 120.
    // Columns named in the stored property are passed over even when their caption does not fit.
    for (int c = 0; c < h->count(); ++c) {
        if (!stored.contains(model->fieldName(c)) && h->sectionSize(c) < h->sectionSizeHint(c))
            h->resizeSection(c, h->sectionSizeHint(c));
    }
}
} // namespace

// The view starts directly on the proxy; the grouping model is created here but is put in between
// by chooseModel when it is needed. View and footer have no parent until the layout takes them,
// which makes this widget their owner.
DataGrid::DataGrid(RecordSet* set, const QString& viewName, QWidget* parent)
    : QWidget(parent), m_set(set), m_model(new RecordTableModel(set, this)),
      m_proxy(new GridFilterProxy(RecordTableModel::FieldNameRole, this)),
      m_groups(new GroupedRowsModel(RecordTableModel::FieldNameRole, this)), m_view(new QTableView),
      m_footer(new QLabel)
{
    setObjectName(QStringLiteral("grd"));
    m_view->setObjectName(viewName);
    m_view->setVerticalHeader(new RowHeads);
    m_proxy->setSourceModel(m_model);
    // With dynamic sorting off the proxy does not sort again whenever a value changes, so a row
    // does not jump away while it is being edited. The resort step below does the sorting at
    // chosen moments instead.
    m_proxy->setDynamicSortFilter(false);
    // The row being inserted stays in sight whatever the filters say, so it can be typed in.
    m_proxy->setAlwaysShown(
        [this](int row) { return m_set->state() == RecordSet::State::Insert && row == m_set->recNo(); });
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 stands for no sorted column, so the rows keep the set's own order until a head is
    // clicked or sortBy is called.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    SharedStyles::instance().ApplyOddRows(m_view);

    QFont bold = m_footer->font();
    bold.setBold(true);
    bold.setPointSize(8);
    m_footer->setFont(bold);
    m_footer->setObjectName(QStringLiteral("lblFooter"));
    m_footer->setAutoFillBackground(true);
    m_footer->setBackgroundRole(QPalette::Button);
    m_footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_footer->setVisible(false);
    m_footer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_footer, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu;
        addLayoutActions(&menu);
        menu.exec(m_footer->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    connectSelection();
    connect(set, &RecordSet::currentChanged, this, &DataGrid::followSet);
    // Applies the marked sorting again after the rows were read anew. Without a marked head just
    // the footer and the current row are brought up to date.
    auto resort = [this] {
        if (m_view->horizontalHeader()->sortIndicatorSection() >= 0)
            m_proxy->sort(m_view->horizontalHeader()->sortIndicatorSection(),
                          m_view->horizontalHeader()->sortIndicatorOrder());
        updateFooter();
        followSet(m_set->recNo());
    };
    // The proxy was connected to the model earlier, by setSourceModel, so it has already dealt
    // with the reset when resort asks it to sort.
    connect(m_model, &QAbstractItemModel::modelReset, this, resort);
    const auto fit = [this] { fitHeads(m_view, m_model, m_set->isOpen()); };
    connect(m_model, &QAbstractItemModel::modelReset, this, fit);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, fit);
    connect(m_model, &RecordTableModel::rowsReread, this, resort);
    // These are the proxy's signals, not the model's, because the footer counts the rows that pass
    // the filters.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_proxy, signal, this, &DataGrid::updateFooter);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::updateFooter);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::updateFooter);
    connect(m_model, &RecordTableModel::editRefused, this, [](const QString& message) {
        if (!message.isEmpty())
            ShowError(message);
    });
    m_view->installEventFilter(this);
    // Mouse and wheel input goes to the viewports and scroll bars themselves, not to the view
    // around them, so each needs the filter for eventFilter to see the input before it takes
    // effect.
    for (QWidget* w :
         {m_view->viewport(), m_view->horizontalHeader()->viewport(), m_view->verticalHeader()->viewport(),
          static_cast<QWidget*>(m_view->verticalScrollBar()),
          static_cast<QWidget*>(m_view->horizontalScrollBar()), static_cast<QWidget*>(m_footer)})
        w->installEventFilter(this);
    connect(m_view->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { toggleDetails(row); });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on a group row folds or unfolds it. Such a row has no source index, so
        // cellDoubleClicked is not emitted for it.
        if (m_view->model() == m_groups && m_groups->isGroupRow(index.row()))
            toggleGroup(index.row());
        const QModelIndex src = toSource(index);
        if (src.isValid())
            emit cellDoubleClicked(src.row(), m_model->fieldName(src.column()));
    });
    updateFooter();
}

QString DataGrid::viewName() const
{
    return m_view->objectName();
}

void DataGrid::setColumns(const QStringList& fieldNames)
{
    m_model->setColumns(fieldNames);
    fitHeads(m_view, m_model, m_set->isOpen());
}

// Walks the heads in visual order, so columns the user has dragged come out in the order seen on
// the screen, without the hidden ones.
QStringList DataGrid::visibleFields() const
{
    QStringList out;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            out << m_model->fieldName(logical);
    }
    return out;
}

// Gives at most one pair, the head that carries the sort mark; the further fields handed to the
// list form of sortBy are not part of it.
QList<QPair<QString, bool>> DataGrid::sortedFields() const
{
    const QHeaderView* h = m_view->horizontalHeader();
    const int section = h->sortIndicatorSection();
    if (section < 0 || section >= m_model->columnCount())
        return {};
    return {{m_model->fieldName(section), h->sortIndicatorOrder() == Qt::DescendingOrder}};
}

// The remaining rows are read before sorting, as otherwise only the first part of the list would
// be put in order. followSet then selects the set's row at its new place.
void DataGrid::sortBy(const QString& fieldName, bool descending)
{
    m_set->completeRows();
    const int c = m_model->columnOf(fieldName);
    m_view->sortByColumn(c, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    followSet(m_set->recNo());
}

// The first name is the sort column and the others decide between equal rows, in the order given;
// names without a column are left out of these. The tie-break must be set before the sorting that
// uses it.
void DataGrid::sortBy(const QStringList& fieldNames)
{
    if (fieldNames.isEmpty())
        return;
    QList<int> ties;
    for (qsizetype i = 1; i < fieldNames.size(); ++i) {
        if (const int c = m_model->columnOf(fieldNames[i]); c >= 0)
            ties << c;
    }
    m_proxy->setTieBreak(m_model->columnOf(fieldNames.first()), ties);
    sortBy(fieldNames.first());
}

QString DataGrid::RowCountText(int rows)
{
    return GridRowCountText(rows);
}

// Each setModel gives the view a new selection model, and a connection to the former one would no
// longer report anything. This therefore has to run again after every change of the view's model,
// as chooseModel does.
void DataGrid::connectSelection()
{
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followView(current); });
}

// With grouping the way back takes two steps, from the grouping model to the proxy and from there
// to the set's model; otherwise the view index already is one of the proxy's. The result is
// invalid for a group row, so callers have to test it.
QModelIndex DataGrid::toSource(const QModelIndex& viewIndex) const
{
    const QModelIndex filtered = m_view->model() == m_groups ? m_groups->mapToSource(viewIndex) : viewIndex;
    return m_proxy->mapToSource(filtered);
}

// A row hidden by a filter has no proxy index and comes out invalid, which followSet takes as a
// reason to clear the selection.
QModelIndex DataGrid::toView(const QModelIndex& modelIndex) const
{
    const QModelIndex filtered = m_proxy->mapFromSource(modelIndex);
    return m_view->model() == m_groups ? m_groups->mapFromSource(filtered) : filtered;
}

// Gives -1 for a view row with no record behind it; reportData skips rows by this.
int DataGrid::sourceRowOf(int viewRow) const
{
    const QModelIndex src = toSource(m_view->model()->index(viewRow, 0));
    return src.isValid() ? src.row() : -1;
}

// Reading the remaining rows first lets the filter find matches beyond the part already loaded.
// Afterwards the set may stand on a row that is now hidden; followSet then clears the selection
// and the set itself does not move.
void DataGrid::setFilter(const QString& fieldName, const QString& value)
{
    m_set->completeRows();
    m_proxy->setFilter(fieldName, value);
    updateFooter();
    followSet(m_set->recNo());
}

void DataGrid::clearFilters()
{
    m_set->completeRows();
    m_proxy->clearFilters();
    updateFooter();
    followSet(m_set->recNo());
}

QMap<QString, QString> DataGrid::filters() const
{
    return m_proxy->filters();
}

// The fields must be in the grouping model before chooseModel runs, since it reads them there to
// decide which model the view gets.
void DataGrid::setGroupFields(const QStringList& fieldNames)
{
    m_set->completeRows();
    m_groups->setGroupFields(fieldNames);
    chooseModel();
}

// Translates the row numbers that the grouping model hands to its callbacks into row numbers of
// the set; an invalid proxy row gives -1.
int DataGrid::setRowOfProxy(int proxyRow) const
{
    return m_proxy->mapToSource(m_proxy->index(proxyRow, 0)).row();
}

int DataGrid::columnOf(const QString& fieldName) const
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->fieldName(c) == fieldName)
            return c;
    return -1;
}

void DataGrid::setGroupFooter(GroupFooter footer)
{
    if (!footer) {
        m_groups->setGroupFooter({});
        return;
    }
    // The grouping model works with column numbers and proxy rows, the caller's function with
    // field names and set rows. The translation happens at each call, so the numbers fit the
    // sorting and filters of that moment.
    m_groups->setGroupFooter([this, footer](int column, const QList<int>& proxyRows) {
        QList<int> rows;
        rows.reserve(proxyRows.size());
        for (int r : proxyRows)
            rows << setRowOfProxy(r);
        return footer(m_model->fieldName(column), rows);
    });
}

void DataGrid::setRowDetails(RowDetails details)
{
    if (!details) {
        m_groups->setDetails({}, {});
    }
    else {
        // The first function supplies the detail rows of a record, the second a text that
        // identifies the record. Both receive proxy rows and translate them when called.
        m_groups->setDetails(
            [this, details](int proxyRow) {
                QList<QMap<int, QVariant>> rows;
                for (const QMap<QString, QVariant>& byName : details(setRowOfProxy(proxyRow))) {
                    QMap<int, QVariant> byColumn;
                    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
                        // Values are placed by column, so a detail field that the grid has no
                        // column for is dropped.
                        const int c = columnOf(it.key());
                        if (c >= 0)
                            byColumn.insert(c, it.value());
                    }
                    rows << byColumn;
                }
                return rows;
            },
            [this](int proxyRow) {
                const int row = setRowOfProxy(proxyRow);
                // The key is built from the values of the key fields, not from the row number,
                // which changes with sorting and filters. Key values 12 and 3 give "12.3".
                QStringList key;
                for (const QString& f : m_set->keyFields())
                    key << m_set->valueAt(row, m_set->fieldIndex(f)).toString();
                return key.join(QLatin1Char('.'));
            });
        // Room for the plus sign in the rows' headers.
        m_view->verticalHeader()->setMinimumWidth(m_view->fontMetrics().horizontalAdvance(QLatin1Char('+')) *
                                                  3);
        m_view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    }
    chooseModel();
}

// Clicks on the row heads arrive here in an ungrouped grid as well; the first test then makes this
// do nothing and return false.
bool DataGrid::toggleDetails(int viewRow)
{
    return m_view->model() == m_groups && m_groups->toggleDetails(viewRow);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever the user does in the grid (keys, clicks, scrolling, sorting by a head) concerns
    // the whole list: while the set holds only its first rows, the rest is read first.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        if (m_set->isPartial()) {
            // completeRows goes to the database and may throw. The exception is caught here
            // because it must not travel through Qt's event handling.
            try {
                m_set->completeRows();
            }
            catch (const DatabaseError& e) {
                // Shown; the input is dropped, as it would have acted on a part of the list.
                FormsHost::current().FBFehlerBehandlung(e, false);
                return true;
            }
        }
        break;
    default:
        break;
    }
    if (watched == m_view && event->type() == QEvent::KeyPress && m_groups->hasDetailProvider()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Plus only opens and minus only closes: with the details open, minus gives true == true
        // and toggles, while plus gives true == false and does not. Both keys are consumed in
        // either case; otherwise the AnyKeyPressed trigger could start editing the cell.
        if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
            const int row = m_view->currentIndex().row();
            if (m_groups->detailsOpen(row) == (key == Qt::Key_Minus))
                toggleDetails(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::chooseModel()
{
    // Row details need the grouping model too, even with no group fields set.
    const bool grouped = !m_groups->groupFields().isEmpty() || m_groups->hasDetailProvider();
    // The right model is already in place. A change of the group fields alone is then picked up by
    // the modelReset handler connected further down.
    if (grouped == (m_view->model() == m_groups))
        return;
    // The view takes the other model; the header keeps the user's columns and sorting.
    const QByteArray header = m_view->horizontalHeader()->saveState();
    m_groups->setSourceModel(grouped ? m_proxy : nullptr);
    // setModel replaces the view's selection model without deleting the old one, so the pointer is
    // taken beforehand. deleteLater puts the deletion off until the event loop runs, as one of its
    // signals may still be in progress.
    QItemSelectionModel* oldSelection = m_view->selectionModel();
    m_view->setModel(grouped ? static_cast<QAbstractItemModel*>(m_groups) : m_proxy);
    oldSelection->deleteLater();
    // After the view's own handler, which drops the current row on a regrouping.
    disconnect(m_regrouped);
    // Receivers are called in the order in which they were connected, and setModel has just
    // connected the view. Dropping the connection and making it anew keeps this handler behind the
    // view's and keeps it from running twice.
    m_regrouped = connect(m_groups, &QAbstractItemModel::modelReset, this, [this] {
        showGroupRows();
        followSet(m_set->recNo());
    });
    // Taking another model sets up the header's sections afresh, so the saved state can only be
    // put back after setModel.
    m_view->horizontalHeader()->restoreState(header);
    connectSelection();
    showGroupRows();
    followSet(m_set->recNo());
}

// Folding hides rows in the view and leaves the models alone, so folded rows still count in the
// footer and appear in the report.
void DataGrid::toggleGroup(int viewRow)
{
    if (m_view->model() != m_groups || !m_groups->isGroupRow(viewRow))
        return;
    // The end is exclusive: for a group row at 4 with its end at 8, rows 5, 6 and 7 are folded. An
    // end of 5 means there is nothing below it to fold.
    const int end = m_groups->groupEnd(viewRow);
    if (end <= viewRow + 1)
        return;
    // The first row below the group row decides for the whole group, so all its rows end up in the
    // same state.
    const bool fold = !m_view->isRowHidden(viewRow + 1);
    for (int r = viewRow + 1; r < end; ++r)
        m_view->setRowHidden(r, fold);
}

QStringList DataGrid::groupFields() const
{
    return m_groups->groupFields();
}

// Spans and hidden rows are kept by row number, and after a regrouping the same numbers stand for
// other rows. Everything is therefore cleared first, which also unfolds groups that were folded,
// and then each group row is stretched across all columns.
void DataGrid::showGroupRows()
{
    m_view->clearSpans();
    for (int r = 0; r < m_view->model()->rowCount(); ++r)
        m_view->setRowHidden(r, false);
    if (m_view->model() != m_groups)
        return;
    for (int r = 0; r < m_groups->rowCount(); ++r) {
        if (m_groups->isGroupRow(r))
            m_view->setSpan(r, 0, 1, m_groups->columnCount());
    }
}

void DataGrid::addLayoutActions(QMenu* menu)
{
    const QModelIndex current = toSource(m_view->currentIndex());
    // With no current cell the entries apply to the first column in visual order.
    const int column = current.isValid() ? current.column() : m_view->horizontalHeader()->logicalIndex(0);
    const QString field = m_model->fieldName(column);
    if (!field.isEmpty()) {
        const QString caption = m_model->headerData(column, Qt::Horizontal).toString();
        if (current.isValid()) {
            // The filter takes the text as displayed. The actions hold copies of the field and the
            // value because this function has returned by the time one is chosen.
            const QString value = current.data(Qt::DisplayRole).toString();
            menu->addAction(QStringLiteral("Nur \"%1\" zeigen").arg(value), this,
                            [this, field, value] { setFilter(field, value); });
        }
        if (filters().contains(field))
            menu->addAction(QStringLiteral("Filter für \"%1\" aufheben").arg(caption), this,
                            [this, field] { setFilter(field, QString()); });
        // The new field goes behind the present group fields, and a field already grouped by is
        // not offered again.
        if (!groupFields().contains(field))
            menu->addAction(QStringLiteral("Nach \"%1\" gruppieren").arg(caption), this,
                            [this, field] { setGroupFields(groupFields() << field); });
        QMenu* sums = menu->addMenu(QStringLiteral("Zusammenfassung \"%1\"").arg(caption));
        const GridSummary::Kind chosen = summaryKind(field);
        for (GridSummary::Kind kind :
             {GridSummary::Kind::None, GridSummary::Kind::Count, GridSummary::Kind::Sum,
              GridSummary::Kind::Min, GridSummary::Kind::Max, GridSummary::Kind::Average}) {
            const QString name =
                kind == GridSummary::Kind::None ? QStringLiteral("Keine") : GridSummary::name(kind);
            QAction* a = sums->addAction(name, this, [this, field, kind] { setSummary(field, kind); });
            a->setCheckable(true);
            a->setChecked(kind == chosen);
        }
    }
    menu->addSeparator();
    if (!filters().isEmpty())
        menu->addAction(QStringLiteral("Alle Filter aufheben"), this, &DataGrid::clearFilters);
    if (!groupFields().isEmpty())
        menu->addAction(QStringLiteral("Gruppierung aufheben"), this, [this] { setGroupFields({}); });
}

// Each field has at most one summary: another kind replaces the entry at its place, None removes
// it. The order of the entries is their order in the footer.
void DataGrid::setSummary(const QString& fieldName, GridSummary::Kind kind)
{
    m_set->completeRows();
    auto it = std::find_if(m_summaries.begin(), m_summaries.end(),
                           [&fieldName](const auto& s) { return s.first == fieldName; });
    if (kind == GridSummary::Kind::None) {
        if (it != m_summaries.end())
            m_summaries.erase(it);
    }
    else if (it != m_summaries.end()) {
        it->second = kind;
    }
    else {
        m_summaries << qMakePair(fieldName, kind);
    }
    updateFooter();
}

GridSummary::Kind DataGrid::summaryKind(const QString& fieldName) const
{
    for (const auto& [name, kind] : m_summaries) {
        if (name == fieldName)
            return kind;
    }
    return GridSummary::Kind::None;
}

QString DataGrid::summaryText(const QString& fieldName) const
{
    const GridSummary::Kind kind = summaryKind(fieldName);
    const int f = m_set->fieldIndex(fieldName);
    if (kind == GridSummary::Kind::None || f < 0)
        return {};
    QVariantList values;
    // Going through the proxy takes in just the rows that pass the filters, and leaves out group
    // rows, which exist only in the grouping model.
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        values << m_set->valueAt(m_proxy->mapToSource(m_proxy->index(r, 0)).row(), f);
    const QVariant result = GridSummary::compute(kind, values);
    if (result.isNull())
        return {};
    // A count is a plain number whatever the field holds; in the format of an amount field, 12
    // rows could read "12,00".
    if (kind == GridSummary::Kind::Count)
        return result.toString();
    // Sums and means in the field's format, as a number even on a whole-number field.
    Field field = m_set->fields()[f];
    // The type is changed on a local copy, so the set's field keeps its own. The mean of 1 and 2
    // is 1.5, which a whole-number type could not show.
    if (kind == GridSummary::Kind::Average)
        field.setType(QMetaType::Double);
    return field.displayText(result);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

QString DataGrid::footerText() const
{
    return m_footer->text();
}

void DataGrid::updateFooter()
{
    // While the set holds only the list's first rows, the footer counts the whole list.
    const bool partial = m_set->isPartial() && m_proxy->filters().isEmpty();
    // With 200 of 5000 rows read and no filter set, the text counts 5000. Once a filter is set,
    // the rows that pass it are counted.
    QStringList parts{RowCountText(partial ? m_set->wholeRowCount() : m_proxy->rowCount())};
    for (const auto& [fieldName, kind] : m_summaries) {
        const int f = m_set->fieldIndex(fieldName);
        // A summary whose field the set lacks is labelled with the bare field name and gets no
        // value, as summaryText returns an empty text for it.
        const QString label = f >= 0 ? m_set->fields()[f].displayLabel() : fieldName;
        parts << GridSummary::name(kind) + QLatin1Char(' ') + label + QStringLiteral(": ") +
                     summaryText(fieldName);
    }
    m_footer->setText(parts.join(QStringLiteral("   ")));
}

void DataGrid::followView(const QModelIndex& current)
{
    // While the rows change the set announces its own row when they are in place.
    if (m_syncing || !current.isValid() || !m_set->isOpen() || m_model->changingRows())
        return;
    const QModelIndex src = toSource(current);
    if (!src.isValid())
        return; // a group row
    const int row = src.row();
    if (row == m_set->recNo())
        return;
    // The count before the move is kept to notice a row that vanishes with it: leaving a new,
    // dropped row in a list of 6 leaves 5.
    const int rows = m_set->rowCount();
    // Moving leaves the row being edited, which can be refused or fail, so each kind of exception
    // is handled here and none gets back into the view's selection signal.
    try {
        m_set->moveTo(row);
        // Leaving the row dropped a new row: the click that is still being handled selects by
        // the place it was made, where another row now stands; the view follows the set again
        // once it is done.
        if (m_set->rowCount() != rows)
            QTimer::singleShot(0, this, [this] {
                // Clearing the current index first makes followSet select anew, even where the
                // index would otherwise compare equal to its target. m_syncing keeps followView
                // out of it meanwhile.
                m_syncing = true;
                m_view->selectionModel()->clearCurrentIndex();
                m_syncing = false;
                followSet(m_set->recNo());
            });
    }
    catch (const AbortOperation&) {
        // The set stays on its row (its handler told the user why); so does the view.
    }
    catch (const FieldError& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
    }
    // This runs after success and failure alike. After a refused move it takes the selection back
    // from the clicked row to the one the set is on.
    followSet(m_set->recNo());
}

void DataGrid::followSet(int row)
{
    if (m_syncing)
        return;
    // Selecting a row below makes the view report a change; while this is true followView ignores
    // it and does not move the set in turn.
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->selectionModel()->clearCurrentIndex();
    }
    else {
        const QModelIndex current = m_view->currentIndex();
        // The user's column is kept when the row changes; without a current cell the first one is
        // taken.
        const int column = current.isValid() ? current.column() : 0;
        const QModelIndex target = toView(m_model->index(row, std::max(0, column)));
        if (!target.isValid())
            m_view->selectionModel()->clearCurrentIndex(); // filtered out
        else if (target != current)
            m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void DataGrid::storeLayout(const QString& key) const
{
    const QHeaderView* h = m_view->horizontalHeader();
    QStringList columns;
    // Each column becomes name, width and visibility in visual order: a shown column "Name" 120
    // wide gives "Name,120,1". Qt reports a hidden section's size as 0, so its former width is not
    // stored.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        columns << QStringLiteral("%1,%2,%3")
                       .arg(m_model->fieldName(logical))
                       .arg(h->sectionSize(logical))
                       .arg(h->isSectionHidden(logical) ? 0 : 1);
    }
    // Replace what was there: a layout is one unit.
    SettingsStore::remove(key);
    SettingsStore::writeString(key, valColumns, columns.join(QLatin1Char(';')));
    const auto sorted = sortedFields();
    SettingsStore::writeString(key, valSortField, sorted.isEmpty() ? QString() : sorted.first().first);
    SettingsStore::writeString(key, valSortDescending,
                               !sorted.isEmpty() && sorted.first().second ? QStringLiteral("1")
                                                                          : QStringLiteral("0"));
    SettingsStore::writeString(key, valGrouping, groupFields().join(QLatin1Char(';')));
    // Filter values are free text and may contain the separators used by the other entries, so
    // they are stored as JSON.
    QJsonObject filterValues;
    const QMap<QString, QString> filterMap = filters();
    for (auto it = filterMap.cbegin(); it != filterMap.cend(); ++it)
        filterValues.insert(it.key(), it.value());
    SettingsStore::writeString(key, valFilter,
                               QString::fromUtf8(QJsonDocument(filterValues).toJson(QJsonDocument::Compact)));
    QStringList sums;
    for (const auto& [fieldName, kind] : m_summaries)
        sums << fieldName + QLatin1Char('=') + GridSummary::name(kind);
    SettingsStore::writeString(key, valSummaries, sums.join(QLatin1Char(';')));
}

bool DataGrid::restoreLayout(const QString& key)
{
    // The column entry marks a stored layout. Without it the grid is left as it stands and the
    // caller gets false.
    if (!SettingsStore::contains(key, valColumns))
        return false;
    QHeaderView* h = m_view->horizontalHeader();
    int visual = 0;
    for (const QString& entry :
         SettingsStore::readString(key, valColumns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() != 3)
            continue;
        const int logical = m_model->columnOf(parts[0]);
        if (logical < 0)
            continue; // a column the window no longer has
        // Noting the field here keeps fitHeads from widening the column at the next reset of the
        // model.
        m_view->setProperty(propStoredWidths, m_view->property(propStoredWidths).toStringList() << parts[0]);
        // The target position counts only the columns found, so there are no gaps: from stored A,
        // B, C with B gone, A goes to 0 and C to 1. Columns the layout does not know end up behind
        // these.
        h->moveSection(h->visualIndex(logical), visual++);
        const int width = parts[1].toInt();
        // A column stored while hidden has width 0; it keeps its present width, so it can be seen
        // if it is shown again.
        if (width > 0)
            h->resizeSection(logical, width);
        h->setSectionHidden(logical, parts[2] == QLatin1String("0"));
    }
    const QString sortField = SettingsStore::readString(key, valSortField);
    if (!sortField.isEmpty() && m_model->columnOf(sortField) >= 0)
        sortBy(sortField, SettingsStore::readString(key, valSortDescending) == QLatin1String("1"));
    // Layouts stored before grids had filters, groups and summaries keep the grid's own.
    if (SettingsStore::contains(key, valFilter)) {
        m_proxy->clearFilters();
        const QJsonObject filterValues =
            QJsonDocument::fromJson(SettingsStore::readString(key, valFilter).toUtf8()).object();
        for (auto it = filterValues.constBegin(); it != filterValues.constEnd(); ++it)
            m_proxy->setFilter(it.key(), it.value().toString());
        updateFooter();
    }
    if (SettingsStore::contains(key, valSummaries)) {
        // The stored summaries replace the grid's own and are not added to them. Entries without
        // exactly one equals sign, or with a field the set lacks, are passed over.
        m_summaries.clear();
        for (const QString& entry :
             SettingsStore::readString(key, valSummaries).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char('='));
            if (parts.size() == 2 && m_set->fieldIndex(parts[0]) >= 0)
                setSummary(parts[0], GridSummary::fromName(parts[1]));
        }
        updateFooter();
    }
    if (SettingsStore::contains(key, valGrouping)) {
        QStringList fields;
        for (const QString& name :
             SettingsStore::readString(key, valGrouping).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (m_model->columnOf(name) >= 0)
                fields << name;
        }
        // An empty stored list ends any present grouping. If the view changes its model here,
        // chooseModel carries over the columns and sorting restored above.
        setGroupFields(fields);
    }
    followSet(m_set->recNo());
    return true;
}

ReportData DataGrid::reportData() const
{
    m_set->completeRows();
    ReportData d;
    const auto& fields = m_set->fields();
    // All fields of the set go into the report, including those without a visible column; the
    // texts of each row below follow the same order.
    for (const Field& f : fields)
        d.fields << f.name();
    // Reading through the view's model gives the report the filters and row order that the grid
    // shows.
    for (int r = 0; r < m_view->model()->rowCount(); ++r) {
        const int row = sourceRowOf(r);
        if (row < 0)
            continue; // a group row
        QStringList texts;
        for (qsizetype f = 0; f < fields.size(); ++f)
            texts << fields[f].displayText(m_set->valueAt(row, static_cast<int>(f)));
        d.rows << texts;
    }
    return d;
}

void DataGrid::StoreLayouts(const QWidget* owner, const QString& key)
{
    for (DataGrid* grid : owner->findChildren<DataGrid*>()) {
        // Key "X" and view "grdA" give "X/grdA". View names must differ within a window, since
        // storeLayout removes what its key held before and the later grid would replace the
        // earlier one.
        if (grid->layoutStored())
            grid->storeLayout(key + QLatin1Char('/') + grid->viewName());
    }
}

void DataGrid::RestoreLayouts(const QWidget* owner, const QString& key)
{
    for (DataGrid* grid : owner->findChildren<DataGrid*>()) {
        if (!grid->layoutStored())
            continue;
        grid->restoreLayout(key + QLatin1Char('/') + grid->viewName());
        // The result of restoreLayout is not looked at, so the table options are applied to a grid
        // with no stored layout too.
        ApplyTableOptions(grid->view());
    }
}
