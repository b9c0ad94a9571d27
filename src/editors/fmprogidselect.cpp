/*
 * Lists ProgIDs in sorted order and returns the selected one. A double-click hands over to
 * tryAccept, and checkInput refuses OK when nothing is selected. MachineProgIDs supplies the list
 * from the registry under the configured Wine prefix.
 */
#include "fmprogidselect.h"

#include "base/errors.h"
#include "platform/comclasses.h"
#include "platform/registry.h"
#include "project/settings.h"
#include "project/setupdata.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TfmProgIDSelect::TfmProgIDSelect(TSetupData& data, const QStringList& progIds, QWidget* parent)
    : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmProgIDSelect"));
    setWindowTitle(QStringLiteral("对象选择"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(body());
    m_list->setObjectName(QStringLiteral("ListBoxProgID"));
    m_list->setMinimumSize(300, 260);
    // Sorting is turned on before the items go in, so the list shows them sorted whatever order
    // progIds has.
    m_list->setSortingEnabled(true);
    m_list->addItems(progIds);
    layout->addWidget(m_list);
    // The count comes from the list widget, so an empty progIds shows a note that no classes are
    // registered.
    if (m_list->count() == 0) {
        auto* none = new QLabel(QStringLiteral("此机器上没有注册的COM类"), body());
        none->setObjectName(QStringLiteral("LabelNoClasses"));
        layout->addWidget(none);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { tryAccept(); });
    finishCreate();
}

QStringList TfmProgIDSelect::MachineProgIDs(const TSetupData& data) {
    TRegistry registry(data.Settings().winePrefix());
    return ComClasses::progIds(registry);
}

void TfmProgIDSelect::SetProgID(const QString& progId) {
    // MatchFixedString ignores case, so "my.class" selects "My.Class", and ProgID then returns the
    // list's spelling.
    const auto found = m_list->findItems(progId, Qt::MatchFixedString);
    m_list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

QString TfmProgIDSelect::ProgID() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TfmProgIDSelect::checkInput() {
    if (ProgID().isEmpty())
        throw EVexorError(QStringLiteral("请选择对象"));
}
