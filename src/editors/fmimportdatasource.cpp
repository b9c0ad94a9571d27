/*
 * Builds a dialog that lists the ODBC data sources TOdbcDataSources reads for the setup data. Each
 * source takes one row with name and driver columns. Each row keeps its index into m_sources, so
 * Selected maps the chosen row back to the full entry. A label below the list names the prefix it
 * read, or says no registry was found there. OK starts disabled and follows the selection through
 * canAccept, and a double click tries to accept.
 */
#include "fmimportdatasource.h"

#include "project/dictionary.h"
#include "project/setupdata.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmImportDataSource::TfmImportDataSource(TSetupData& data, QWidget* parent)
    : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmImportDataSource"));
    setWindowTitle(QStringLiteral("导入数据源"));
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);

    m_list = new QTreeWidget(body());
    m_list->setObjectName(QStringLiteral("ListViewSources"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({text(QStringLiteral("Name"), QStringLiteral("名称")),
                             text(QStringLiteral("Driver"), QStringLiteral("驱动程序"))});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAllColumnsShowFocus(true);
    m_list->setMinimumSize(420, 220);
    // Widens only the name column; the driver column takes the rest.
    m_list->header()->resizeSection(0, 160);
    box->addWidget(m_list);

    m_source = new QLabel(body());
    m_source->setObjectName(QStringLiteral("LabelSource"));
    m_source->setWordWrap(true);
    box->addWidget(m_source);

    // The reader lives only in the constructor; its list is kept in m_sources.
    const TOdbcDataSources machine(data);
    const QString prefix = QDir::toNativeSeparators(machine.prefix());
    // With no registry, m_sources stays empty, so the list has no rows and OK can never be
    // enabled.
    if (!machine.registryFound()) {
        // Every <PREFIX> token in the message is replaced by the native-separator form of the
        // prefix.
        m_source->setText(TDictionary::replaceTokens(
            text(QStringLiteral("NoRegistryFound"),
                 QStringLiteral(u"在 <PREFIX> 中没有找到 Wine 注册表，没有可导入的数据源。")),
            {{u"<PREFIX>", prefix}}));
    } else {
        m_sources = machine.list();
        m_source->setText(
            TDictionary::replaceTokens(text(QStringLiteral("DataSourcesFrom"),
                                            QStringLiteral(u"数据源来自 <PREFIX> 的注册表。")),
                                       {{u"<PREFIX>", prefix}}));
    }
    for (int i = 0; i < m_sources.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, m_sources.at(i).name);
        item->setText(1, m_sources.at(i).driver);
        // The row keeps its index in m_sources under UserRole in column 0, so the row order need
        // not match m_sources.
        item->setData(0, Qt::UserRole, i);
    }

    // Nothing is selected yet, so OK starts disabled.
    btnOk()->setEnabled(false);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnOk()->setEnabled(canAccept()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { tryAccept(); });
    finishCreate();
}

TOdbcDataSource TfmImportDataSource::Selected() const {
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    // With nothing chosen a default-constructed entry is returned.
    if (chosen.isEmpty())
        return {};
    // QList::value gives a default entry for an index outside the list instead of failing.
    return m_sources.value(chosen.first()->data(0, Qt::UserRole).toInt());
}

QString TfmImportDataSource::SourceText() const {
    return m_source->text();
}

bool TfmImportDataSource::canAccept() const {
    return !m_list->selectedItems().isEmpty();
}
