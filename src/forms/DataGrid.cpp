#include "DataGrid.h"

#include "CommonRoutines.h"
#include "FormsHost.h"
#include "FormsRoutines.h"
#include "RecordSet.h"
#include "RecordTableModel.h"
#include "SettingsStore.h"
#include "SharedStyles.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString valColumns = QStringLiteral("Spalten");
const QString valSortField = QStringLiteral("Sortierung");
const QString valSortDescending = QStringLiteral("SortierungAbsteigend");

// Sorts by the raw values, so numbers sort as numbers and formatted text does not matter.
class ValueSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        const QVariant va = a.data(Qt::EditRole);
        const QVariant vb = b.data(Qt::EditRole);
        if (va.isNull() || vb.isNull())
            return va.isNull() && !vb.isNull();
        const QPartialOrdering o = QVariant::compare(va, vb);
        if (o == QPartialOrdering::Unordered)
            return QString::localeAwareCompare(va.toString(), vb.toString()) < 0;
        return o == QPartialOrdering::Less;
    }
};
} // namespace

DataGrid::DataGrid(RecordSet* set, const QString& viewName, QWidget* parent)
    : QWidget(parent), m_set(set), m_model(new RecordTableModel(set, this)),
      m_proxy(new ValueSortProxy(this)), m_view(new QTableView), m_footer(new QLabel)
{
    setObjectName(QStringLiteral("grd"));
    m_view->setObjectName(viewName);
    m_proxy->setSourceModel(m_model);
    m_proxy->setDynamicSortFilter(false);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followView(current); });
    connect(set, &RecordSet::currentChanged, this, &DataGrid::followSet);
    auto resort = [this] {
        if (m_view->horizontalHeader()->sortIndicatorSection() >= 0)
            m_proxy->sort(m_view->horizontalHeader()->sortIndicatorSection(),
                          m_view->horizontalHeader()->sortIndicatorOrder());
        updateFooter();
        followSet(m_set->recNo());
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, resort);
    connect(m_model, &RecordTableModel::rowsReread, this, resort);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);
    connect(m_model, &RecordTableModel::editRefused, this, [](const QString& message) {
        if (!message.isEmpty())
            ShowError(message);
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QModelIndex src = m_proxy->mapToSource(index);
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
}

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

QList<QPair<QString, bool>> DataGrid::sortedFields() const
{
    const QHeaderView* h = m_view->horizontalHeader();
    const int section = h->sortIndicatorSection();
    if (section < 0 || section >= m_model->columnCount())
        return {};
    return {{m_model->fieldName(section), h->sortIndicatorOrder() == Qt::DescendingOrder}};
}

void DataGrid::sortBy(const QString& fieldName, bool descending)
{
    const int c = m_model->columnOf(fieldName);
    m_view->sortByColumn(c, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    followSet(m_set->recNo());
}

QString DataGrid::RowCountText(int rows)
{
    return QString::number(rows) + (rows == 1 ? QStringLiteral(" Eintrag") : QStringLiteral(" Einträge"));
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
    m_footer->setText(RowCountText(m_model->rowCount()));
}

void DataGrid::followView(const QModelIndex& current)
{
    if (m_syncing || !current.isValid() || !m_set->isOpen())
        return;
    const int row = m_proxy->mapToSource(current).row();
    if (row == m_set->recNo())
        return;
    try {
        m_set->moveTo(row);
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
    followSet(m_set->recNo());
}

void DataGrid::followSet(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->selectionModel()->clearCurrentIndex();
    }
    else {
        const QModelIndex current = m_view->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        const QModelIndex target = m_proxy->mapFromSource(m_model->index(row, std::max(0, column)));
        if (target != current)
            m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void DataGrid::storeLayout(const QString& key) const
{
    const QHeaderView* h = m_view->horizontalHeader();
    QStringList columns;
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
}

bool DataGrid::restoreLayout(const QString& key)
{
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
        h->moveSection(h->visualIndex(logical), visual++);
        const int width = parts[1].toInt();
        if (width > 0)
            h->resizeSection(logical, width);
        h->setSectionHidden(logical, parts[2] == QLatin1String("0"));
    }
    const QString sortField = SettingsStore::readString(key, valSortField);
    if (!sortField.isEmpty() && m_model->columnOf(sortField) >= 0)
        sortBy(sortField, SettingsStore::readString(key, valSortDescending) == QLatin1String("1"));
    return true;
}

ReportData DataGrid::reportData() const
{
    ReportData d;
    const auto& fields = m_set->fields();
    for (const Field& f : fields)
        d.fields << f.name();
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const int row = m_proxy->mapToSource(m_proxy->index(r, 0)).row();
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
        ApplyTableOptions(grid->view());
    }
}
